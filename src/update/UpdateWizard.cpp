#include "update/UpdateWizard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QString Preparing = QStringLiteral("Preparing. . .");

// The picture at the wizard's left: a navy band with the program's icon.
QPixmap picture() {
    QPixmap pixmap(118, 218);
    QPainter painter(&pixmap);
    QLinearGradient gradient(0, 0, 0, 218);
    gradient.setColorAt(0, QColor(0x00, 0x00, 0x80));
    gradient.setColorAt(1, QColor(0x30, 0x60, 0xc0));
    painter.fillRect(pixmap.rect(), gradient);
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        painter.drawPixmap(27, 24, icon.pixmap(64, 64));
    return pixmap;
}

QLabel *namedLabel(const QString &name, const QString &text) {
    auto *label = new QLabel(text);
    label->setObjectName(name);
    return label;
}

} // namespace

UpdateWizard::UpdateWizard(const QString &applicationTitle)
    : QDialog(nullptr)
    , m_applicationTitle(applicationTitle) {
    setObjectName(QStringLiteral("UpdateWizard"));
    setWindowTitle(QStringLiteral("Application update wizard"));
    setModal(false);

    auto *pictureLabel = new QLabel;
    pictureLabel->setObjectName(QStringLiteral("Picture"));
    pictureLabel->setPixmap(picture());
    pictureLabel->setFixedSize(118, 218);

    m_heading = namedLabel(QStringLiteral("Heading"), QStringLiteral("Downloading files..."));
    QFont headingFont = m_heading->font();
    headingFont.setBold(true);
    m_heading->setFont(headingFont);

    m_currentGroup = new QGroupBox(QStringLiteral("Current file"));
    m_currentGroup->setObjectName(QStringLiteral("CurrentFileGroup"));
    m_fileSize = namedLabel(QStringLiteral("FileSize"), {});
    m_transferRate = namedLabel(QStringLiteral("TransferRate"), {});
    m_timeLeft = namedLabel(QStringLiteral("TimeLeft"), {});
    m_currentBar = new QProgressBar;
    m_currentBar->setObjectName(QStringLiteral("CurrentFileBar"));
    m_currentBar->setRange(0, 100);
    auto *currentLayout = new QVBoxLayout(m_currentGroup);
    currentLayout->addWidget(m_fileSize);
    currentLayout->addWidget(m_transferRate);
    currentLayout->addWidget(m_timeLeft);
    currentLayout->addWidget(m_currentBar);

    m_allGroup = new QGroupBox(QStringLiteral("All files"));
    m_allGroup->setObjectName(QStringLiteral("AllFilesGroup"));
    m_files = namedLabel(QStringLiteral("Files"), {});
    m_allBar = new QProgressBar;
    m_allBar->setObjectName(QStringLiteral("AllFilesBar"));
    m_allBar->setRange(0, 100);
    auto *allLayout = new QVBoxLayout(m_allGroup);
    allLayout->addWidget(m_files);
    allLayout->addWidget(m_allBar);

    m_note = namedLabel(QStringLiteral("Note"), {});
    m_note->setWordWrap(true);
    m_note->hide();

    m_next = new QPushButton(QStringLiteral("&Next >"));
    m_next->setObjectName(QStringLiteral("NextButton"));
    m_next->setEnabled(false);
    m_next->setAutoDefault(false);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"));
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &UpdateWizard::cancelRequested);
    connect(m_next, &QPushButton::clicked, this, [this] {
        if (m_completed)
            Q_EMIT okClicked();
    });

    auto *page = new QVBoxLayout;
    page->addWidget(m_heading);
    page->addWidget(m_currentGroup);
    page->addWidget(m_allGroup);
    page->addWidget(m_note);
    page->addStretch();
    auto *body = new QHBoxLayout;
    body->addWidget(pictureLabel, 0, Qt::AlignTop);
    body->addLayout(page, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_next);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttons);
    setMinimumWidth(460);

    startFile(0, 0);
}

void UpdateWizard::startFile(int number, int count) {
    m_number = number;
    m_count = count;
    m_fileSize->setText(QString::asprintf("File size: %.1f Kb", 0.0));
    m_transferRate->setText(QString::asprintf("Transfer rate: %.1f Kb/s", 0.0));
    m_timeLeft->setText(Preparing);
    m_currentBar->setValue(0);
    m_files->setText(QString::asprintf("Downloading %d of %d", number, count));
    m_allBar->setValue(count > 0 ? int(std::lround(100.0 * (number - 1) / count)) : 0);
}

void UpdateWizard::showProgress(qint64 dataSize, qint64 bytesRead, qint64 elapsedMs) {
    const double sizeKb = double(dataSize > 0 ? dataSize : bytesRead) / 1024.0;
    const double rateKb =
        elapsedMs > 0 ? double(bytesRead) / 1024.0 / (double(elapsedMs) / 1000.0) : 0.0;
    m_fileSize->setText(QString::asprintf("File size: %.1f Kb", sizeKb));
    m_transferRate->setText(QString::asprintf("Transfer rate: %.1f Kb/s", rateKb));
    if (rateKb > 0 && dataSize > 0) {
        const qint64 left =
            std::llround(double(qMax<qint64>(0, dataSize - bytesRead)) / 1024.0 / rateKb);
        m_timeLeft->setText(QString::asprintf("Estimated time left: %d:%.2d:%.2d", int(left / 3600),
                                              int(left / 60 % 60), int(left % 60)));
    }
    const int percent = dataSize > 0 ? int(qMin<qint64>(100, bytesRead * 100 / dataSize)) : 0;
    m_currentBar->setValue(percent);
    if (m_count > 0)
        m_allBar->setValue(
            qMin(100, int(std::lround(100.0 * (m_number - 1) / m_count)) + percent / m_count));
}

void UpdateWizard::showCompleted() {
    m_completed = true;
    m_heading->setText(QStringLiteral("Upgrade completed!"));
    m_currentGroup->hide();
    m_allGroup->hide();
    m_note->setText(QStringLiteral("The update of %1 has been successfully completed.\n\nPress "
                                   "the OK button to restart program.")
                        .arg(m_applicationTitle));
    m_note->show();
    m_cancel->setEnabled(false);
    m_next->setText(QStringLiteral("&OK"));
    m_next->setEnabled(true);
    m_next->setDefault(true);
    m_next->setFocus();
}

void UpdateWizard::closeForGood() {
    m_closing = true;
    hide();
}

void UpdateWizard::reject() {
    if (!m_closing)
        Q_EMIT cancelRequested();
}

void UpdateWizard::closeEvent(QCloseEvent *event) {
    if (m_closing) {
        event->accept();
        return;
    }
    event->ignore();
    Q_EMIT cancelRequested();
}
