/*
 * Fills the form with the program's texts and facts about the machine, sizes it by the font, and
 * centres and fades it in when shown. The constructor sets the texts once, so the memory figure
 * dates from the creation of the box, while applyLayout() runs again at each font change.
 * systemInformation() reads the files under /proc and passes their bytes to memoryLine() and
 * processorLine(), which do no reading of their own.
 */
#include "shell/AboutBox.h"

#include "core/ProductName.h"
#include "core/ProgramVersion.h"
#include "look/LayoutScale.h"
#include "shell/ProgramIcon.h"
#include "ui_AboutBox.h"

#include <QFile>
#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>
#include <QThread>

namespace {
constexpr int AppNameSize = 16;

// A file that cannot be opened gives empty bytes, which the parsers treat like a text without
// figures: memory becomes "unknown" and the processor line uses its fallbacks.
QByteArray readProcFile(const char *path) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll(); // files under /proc report size 0; readAll reads to the end
}

} // namespace

AboutBox::AboutBox(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::AboutBox>()) {
    ui->setupUi(this);
    setWindowTitle(tr("About %1").arg(productName()));
    setWindowIcon(ProgramIcon::icon());
    ui->AppName->setText(productName());
    ui->VersionLine->setText(ProgramVersion::ofBuild().aboutLine());
    ui->Description->setText(descriptionText());
    ui->Notice->setText(noticeText());
    ui->SystemInfo->setText(systemInformation());
    connect(ui->CompanyInfoButton, &QPushButton::clicked, this, &AboutBox::companyInfoClicked);
    connect(ui->OkButton, &QPushButton::clicked, this, &QDialog::accept);
    applyLayout();
}

AboutBox::~AboutBox() = default;

// Starts from the dialog's current font each time, not from the sizes set before, so repeated
// calls do not add up. Only the label's font is set here, not the dialog's, so changeEvent() is
// not triggered again.
void AboutBox::applyLayout() {
    const LayoutScale scale(font());
    QFont nameFont = font();
    nameFont.setPointSizeF(LayoutScale::points(AppNameSize, font()));
    nameFont.setBold(true);
    ui->AppName->setFont(nameFont);
    ui->Icon->setPixmap(ProgramIcon::pixmap(scale.pixels(48), this));
    ui->Description->setFixedWidth(scale.pixels(380));
}

void AboutBox::changeEvent(QEvent *event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        applyLayout();
}

QString AboutBox::descriptionText() {
    return tr("The Vantiro Viewer allows you to view your General Summary report from a simple "
              "interface.  More reports and features will be added in future releases.\n"
              "\n"
              "It is still in development, so please let us know of any bugs or if you have "
              "suggestions. \n");
}

QString AboutBox::noticeText() {
    return tr("%1 is made and published by Vantiro.").arg(productName());
}

QString AboutBox::memoryLine(const QByteArray &meminfo) {
    for (const QByteArray &line : meminfo.split('\n')) {
        if (!line.startsWith("MemAvailable:"))
            continue;
        // 13 is the length of "MemAvailable:". For "MemAvailable:   2048000 kB" the fields are
        // "2048000" and "kB", and the division gives 2000 MB, rounded down.
        const QList<QByteArray> fields = line.mid(13).simplified().split(' ');
        bool ok = false;
        const qint64 kilobytes = fields.value(0).toLongLong(&ok);
        if (ok)
            return tr("Available memory: %1 MB").arg(kilobytes / 1024);
    }
    return {};
}

QString AboutBox::processorLine(const QByteArray &cpuinfo, int fallbackCount,
                                const QString &fallbackModel) {
    int count = 0;
    QString model;
    for (const QByteArray &line : cpuinfo.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray key = line.left(colon).trimmed();
        // The key is compared whole, after the padding before the colon is trimmed. Each
        // "processor" line adds one to the count, while the model comes from the first "model
        // name" that is not empty.
        if (key == "processor")
            ++count;
        else if (model.isEmpty() && key == "model name")
            model = QString::fromUtf8(line.mid(colon + 1).simplified());
    }
    // The two fallbacks work independently: a text with four "processor" lines but no "model name"
    // keeps the count 4 and takes only the fallback model.
    if (count == 0)
        count = fallbackCount;
    if (model.isEmpty())
        model = fallbackModel;
    return tr("Processors: %1 x %2").arg(count).arg(model);
}

QString AboutBox::systemInformation() {
    QStringList lines;
    const QString memory = memoryLine(readProcFile("/proc/meminfo"));
    lines << (memory.isEmpty() ? tr("Available memory: unknown") : memory);
    lines << processorLine(readProcFile("/proc/cpuinfo"), QThread::idealThreadCount(),
                           QSysInfo::currentCpuArchitecture());
    lines << QSysInfo::prettyProductName();
    return lines.join(QLatin1Char('\n'));
}

void AboutBox::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    centreOnScreen();
    // A short fade as the opening animation.
    auto *fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(200);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // Each show event makes a new animation, which deletes itself when it ends; the dialog is its
    // parent, so it also goes if the box is destroyed during the fade.
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void AboutBox::centreOnScreen() {
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame's rectangle is used because move() places a window by the top left corner of its
    // frame, not of its contents.
    QRect bounds = frameGeometry();
    bounds.moveCenter(screen->availableGeometry().center());
    move(bounds.topLeft());
}
