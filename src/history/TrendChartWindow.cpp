/*
 * Shows the history of one row as four charts, or as a table of the same samples, and saves it as
 * CSV. showSeries and setSpan change what is asked for and then call reload, which fills m_series
 * from the history store and passes it to the charts and, if shown, the table. The table and the
 * export use m_series as last loaded. The span box and the table button lead to setSpan and
 * setTableShown, which also set those controls, so both must stand being re-entered.
 */
#include "history/TrendChartWindow.h"

#include "history/HistoryStore.h"
#include "history/TrendChartView.h"
#include "look/ServiceText.h"
#include "settings/FileReplacement.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The index is the counter's number throughout: in a sample's numbers and texts, in m_charts and,
// plus 2, in the table's columns. The macro only marks the texts; tr() looks them up later under
// the class's name, so the context must match it.
const std::array<const char *, 4> CounterNames{
    QT_TRANSLATE_NOOP("TrendChartWindow", "Page Views"),
    QT_TRANSLATE_NOOP("TrendChartWindow", "Unique Visitors"),
    QT_TRANSLATE_NOOP("TrendChartWindow", "Return Visitors"),
    QT_TRANSLATE_NOOP("TrendChartWindow", "Total Visitors")};

// The samples' values of one counter as points from the span's start. A sample holds until the
// next one (samples are written on change), so the last value runs on to the span's end.
std::vector<QPointF> lineOf(const std::vector<HistorySample> &samples, int counter, qint64 start,
                            qint64 span) {
    std::vector<QPointF> points;
    for (const HistorySample &sample : samples) {
        const std::optional<qint64> value = sample.numbers[size_t(counter)];
        if (!value)
            continue;
        // A sample from before the span moves to its left edge. With start 1000 and span 100,
        // samples at 950 and 1040 give x 0 and 40, and the closing point below lies at 100.
        points.emplace_back(double(qBound<qint64>(0, sample.time - start, span)), double(*value));
    }
    if (!points.empty() && points.back().x() < double(span))
        points.emplace_back(double(span), points.back().y());
    return points;
}

} // namespace

TrendChartWindow::TrendChartWindow(const QString &historyPath, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_historyPath(historyPath)
    , m_title(new QLabel(this))
    , m_message(new QLabel(this))
    , m_spanBox(new QComboBox(this))
    , m_exportButton(new QPushButton(tr("&Export CSV..."), this))
    , m_tableButton(new QPushButton(tr("Show as &Table"), this))
    , m_chartArea(new QWidget(this))
    , m_table(new QTableWidget(this)) {
    setObjectName(QStringLiteral("TrendChartWindow"));
    setWindowTitle(tr("Trend"));
    m_title->setObjectName(QStringLiteral("TrendTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_message->setObjectName(QStringLiteral("TrendMessage"));
    // Its texts hold file names, which may hold a site's name.
    m_message->setTextFormat(Qt::PlainText);
    m_message->hide();
    m_spanBox->setObjectName(QStringLiteral("SpanBox"));
    m_exportButton->setObjectName(QStringLiteral("ExportCsvButton"));
    m_tableButton->setObjectName(QStringLiteral("ShowTableButton"));
    m_tableButton->setCheckable(true);
    m_table->setObjectName(QStringLiteral("TrendTable"));
    m_table->setAccessibleName(tr("Trend as a table"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->setColumnCount(6);
    m_table->setHorizontalHeaderLabels({tr("Span"), tr("Time"), tr(CounterNames[0]),
                                        tr(CounterNames[1]), tr(CounterNames[2]),
                                        tr(CounterNames[3])});
    // Hidden explicitly, like the message: messageText and reload go by isHidden(), which tells
    // the two states apart even before the window is on screen.
    m_table->hide();
    for (const auto span : {TrendSeries::Span::Day, TrendSeries::Span::Week,
                            TrendSeries::Span::Month, TrendSeries::Span::Year})
        m_spanBox->addItem(TrendSeries::name(span), int(span));

    auto *top = new QHBoxLayout;
    top->addWidget(m_title, 1);
    top->addWidget(m_spanBox);
    top->addWidget(m_exportButton);
    top->addWidget(m_tableButton);
    auto *grid = new QGridLayout(m_chartArea);
    grid->setContentsMargins(0, 0, 0, 0);
    // Two by two: counters 0 and 1 fill the upper row, 2 and 3 the lower.
    for (int counter = 0; counter < 4; ++counter) {
        m_charts[size_t(counter)] =
            new TrendChartView(tr(CounterNames[size_t(counter)]), m_chartArea);
        grid->addWidget(m_charts[size_t(counter)], counter / 2, counter % 2);
    }
    auto *legend = new QLabel(tr("Solid: this span. Dashed: the span before, laid over it. "
                                 "Point at a line, or use the arrow keys, to read its value."),
                              this);
    legend->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_message);
    layout->addWidget(m_chartArea, 1);
    layout->addWidget(m_table, 1);
    layout->addWidget(legend);

    // The keyboard: the span, the export, the table switch, then each chart, whose arrow keys
    // read it out (or the table).
    setTabOrder(m_spanBox, m_exportButton);
    setTabOrder(m_exportButton, m_tableButton);
    QWidget *before = m_tableButton;
    for (TrendChartView *chart : m_charts) {
        setTabOrder(before, chart);
        before = chart;
    }
    setTabOrder(before, m_table);
    m_spanBox->setFocus();
    for (const QKeySequence &keys :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto *closeShortcut = new QShortcut(keys, this);
        connect(closeShortcut, &QShortcut::activated, this, &QWidget::close);
    }

    // Connected only now that the box is filled, since adding its first item already changes the
    // current index.
    connect(m_spanBox, &QComboBox::currentIndexChanged, this,
            [this] { setSpan(TrendSeries::Span(m_spanBox->currentData().toInt())); });
    connect(m_exportButton, &QPushButton::clicked, this, &TrendChartWindow::askAndExport);
    connect(m_tableButton, &QPushButton::toggled, this, &TrendChartWindow::setTableShown);
}

void TrendChartWindow::setTableShown(bool shown) {
    // When code calls this, setChecked emits toggled and so enters this method again; by then the
    // button agrees with shown, which ends the recursion.
    if (m_tableButton->isChecked() != shown)
        m_tableButton->setChecked(shown);
    // Filled while shown only: a year holds a few thousand samples.
    if (shown)
        fillTable();
    m_chartArea->setVisible(!shown);
    m_table->setVisible(shown);
}

void TrendChartWindow::fillTable() {
    m_table->setRowCount(0);
    m_table->setRowCount(int(m_series.current.size() + m_series.previous.size()));
    int row = 0;
    // row is shared by both calls: with 3 current and 2 previous samples, the first fills rows 0
    // to 2 and the second 3 and 4.
    auto addRows = [this, &row](const QString &which, const std::vector<HistorySample> &samples) {
        for (const HistorySample &sample : samples) {
            m_table->setItem(row, 0, new QTableWidgetItem(which));
            const QDateTime time = QDateTime::fromSecsSinceEpoch(sample.time);
            m_table->setItem(row, 1,
                             new QTableWidgetItem(locale().toString(time, QLocale::ShortFormat)));
            for (int counter = 0; counter < 4; ++counter) {
                auto *item = new QTableWidgetItem(ServiceText::line(sample.texts[size_t(counter)]));
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                m_table->setItem(row, counter + 2, item);
            }
            ++row;
        }
    };
    addRows(tr("This span"), m_series.current);
    addRows(tr("Span before"), m_series.previous);
    m_table->resizeColumnsToContents();
}

// Defined here because deleting m_store needs the complete HistoryStore, which the header only
// declares.
TrendChartWindow::~TrendChartWindow() = default;

QString TrendChartWindow::messageText() const {
    // A label in a window not yet shown is not visible, though it may be set to appear;
    // !isHidden() covers that case.
    return m_message->isVisible() || !m_message->isHidden() ? m_message->text() : QString();
}

void TrendChartWindow::showSeries(const QString &account, const HistorySeriesKey &key, qint64 now) {
    m_account = account;
    m_series.key = key;
    // The end stays fixed until the next call, so switching spans compares periods that all end at
    // the same moment.
    m_series.end = now;
    ServiceText::show(m_title, ServiceText::line(key.site) + QStringLiteral(": ") +
                                   ServiceText::line(key.label));
    setWindowTitle(tr("Trend of %1").arg(ServiceText::line(key.site)));
    reload();
}

void TrendChartWindow::setSpan(TrendSeries::Span span) {
    if (m_series.span == span)
        return;
    // Stored before the box is touched: setCurrentIndex calls setSpan again through the signal,
    // and the check above then returns at once instead of loading twice.
    m_series.span = span;
    const int index = m_spanBox->findData(int(span));
    if (m_spanBox->currentIndex() != index)
        m_spanBox->setCurrentIndex(index);
    reload();
}

void TrendChartWindow::reload() {
    QString failure;
    // The store is opened at the first load and kept for later ones. failure stays empty while all
    // goes well, and the steps below use it as their flag.
    if (!m_store) {
        m_store = std::make_unique<HistoryStore>(m_historyPath, 500);
        if (!m_store->open())
            failure = m_store->lastError();
    }
    if (failure.isEmpty() && !m_series.load(*m_store, m_account))
        failure = m_store->lastError();
    if (!failure.isEmpty()) {
        // Dropping the store makes the next reload open it afresh. A failed load leaves the old
        // samples in m_series, so they are cleared lest they appear under the new row's title.
        m_store.reset();
        m_series.current.clear();
        m_series.previous.clear();
        m_message->setText(tr("The history cannot be read: %1").arg(failure));
    }
    // Success also takes away a message left by an earlier failed export.
    m_message->setVisible(!failure.isEmpty());
    m_exportButton->setEnabled(failure.isEmpty());
    const qint64 span = TrendSeries::seconds(m_series.span);
    // Each line is measured from its own span's start, which lays one over the other. With end
    // 1000 and span 100, a current sample at 940 and a previous one at 840 both get x 40.
    for (int counter = 0; counter < 4; ++counter)
        m_charts[size_t(counter)]->setLines(
            lineOf(m_series.current, counter, m_series.end - span, span),
            lineOf(m_series.previous, counter, m_series.end - 2 * span, span), span,
            m_series.end - span);
    if (!m_table->isHidden())
        fillTable();
}

bool TrendChartWindow::exportCsv(const QString &path) {
    if (FileReplacement::replace(QFile::encodeName(path), m_series.csv(),
                                 FileReplacement::newFileMode()) != 0)
        return false;
    // Remembered only after a successful write, so a folder that could not be written to does not
    // become the next suggestion.
    m_exportFolder.used(path);
    return true;
}

QString TrendChartWindow::exportStartPath() const {
    return m_exportFolder.pathFor(ServiceText::line(m_series.key.site) + QStringLiteral(" - ") +
                                  ServiceText::line(m_series.key.label) + QStringLiteral(".csv"));
}

void TrendChartWindow::askAndExport() {
    const QString path = QFileDialog::getSaveFileName(this, tr("Export Trend"), exportStartPath(),
                                                      tr("CSV files (*.csv)"));
    // The dialog returns an empty path when it is cancelled; that is no failure and shows no
    // message.
    if (path.isEmpty())
        return;
    if (!exportCsv(path)) {
        m_message->setText(tr("The trend could not be saved to %1").arg(path));
        m_message->show();
    }
}
