#include "shell/AboutBox.h"

#include "BuildConfig.h"
#include "core/ProductName.h"
#include "shell/ProgramIcon.h"

#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>
#include <QThread>
#include <QVBoxLayout>

namespace {
QByteArray readProcFile(const char *path) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll(); // files under /proc report size 0; readAll reads to the end
}

QLabel *plainLabel(const QString &text, const char *name, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}
} // namespace

AboutBox::AboutBox(QWidget *parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("About %1").arg(productName()));
    setWindowIcon(ProgramIcon::icon());

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Icon"));
    icon->setPixmap(ProgramIcon::pixmap(48));
    icon->setAlignment(Qt::AlignTop);

    auto *appName = plainLabel(productName(), "AppName", this);
    QFont nameFont = appName->font();
    nameFont.setPointSize(16);
    nameFont.setBold(true);
    appName->setFont(nameFont);

    auto *version = plainLabel(versionLine(BuildConfig::VersionMajor, BuildConfig::VersionMinor,
                                           BuildConfig::VersionRelease, BuildConfig::VersionBuild),
                               "VersionLine", this);

    auto *description = plainLabel(descriptionText(), "Description", this);
    description->setWordWrap(true);
    auto *notice = plainLabel(noticeText(), "Notice", this);

    auto *system = plainLabel(systemInformation(), "SystemInfo", this);
    system->setFrameShape(QFrame::StyledPanel);
    system->setMargin(6);
    system->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *companyInfo = new QPushButton(QStringLiteral("Company Info"), this);
    companyInfo->setObjectName(QStringLiteral("CompanyInfoButton"));
    companyInfo->setAutoDefault(false);
    connect(companyInfo, &QPushButton::clicked, this, &AboutBox::companyInfoClicked);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *titles = new QVBoxLayout;
    titles->addWidget(appName);
    titles->addWidget(version);
    titles->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(8);
    top->addLayout(titles, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(companyInfo);
    buttons->addStretch();
    buttons->addWidget(ok);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addWidget(description);
    layout->addWidget(notice);
    layout->addSpacing(8);
    layout->addWidget(system);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    description->setFixedWidth(380);
}

QString AboutBox::versionLine(int major, int minor, int release, int build) {
    return QStringLiteral("Version %1.%2 (Build %3.%4)")
        .arg(major)
        .arg(minor)
        .arg(release)
        .arg(build);
}

QString AboutBox::descriptionText() {
    return QStringLiteral(
        "The Vantiro Viewer allows you to view your General Summary report from a "
        "simple interface.  More reports and features will be added in future "
        "releases.\n"
        "\n"
        "It is still in development, so please let us know of any bugs or if you "
        "have suggestions. \n");
}

QString AboutBox::noticeText() {
    return QStringLiteral("%1 is made and published by Vantiro.").arg(productName());
}

QString AboutBox::memoryLine(const QByteArray &meminfo) {
    for (const QByteArray &line : meminfo.split('\n')) {
        if (!line.startsWith("MemAvailable:"))
            continue;
        const QList<QByteArray> fields = line.mid(13).simplified().split(' ');
        bool ok = false;
        const qint64 kilobytes = fields.value(0).toLongLong(&ok);
        if (ok)
            return QStringLiteral("Available memory: %1 MB").arg(kilobytes / 1024);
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
        if (key == "processor")
            ++count;
        else if (model.isEmpty() && key == "model name")
            model = QString::fromUtf8(line.mid(colon + 1).simplified());
    }
    if (count == 0)
        count = fallbackCount;
    if (model.isEmpty())
        model = fallbackModel;
    return QStringLiteral("Processors: %1 x %2").arg(count).arg(model);
}

QString AboutBox::systemInformation() {
    QStringList lines;
    const QString memory = memoryLine(readProcFile("/proc/meminfo"));
    lines << (memory.isEmpty() ? QStringLiteral("Available memory: unknown") : memory);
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
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void AboutBox::centreOnScreen() {
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect bounds = frameGeometry();
    bounds.moveCenter(screen->availableGeometry().center());
    move(bounds.topLeft());
}
