#include "MainFormFixture.h"

#include <QFile>
#include <QLabel>

MainFormFixture::MainFormFixture() = default;

QByteArray MainFormFixture::iniText() const {
    QFile file(iniPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

IniSettings MainFormFixture::settings() const {
    IniSettings settings;
    settings.setIniFile(iniPath());
    return settings;
}

TMainForm &MainFormFixture::create(bool startHidden) {
    TMainForm::Parts parts{dialogs, browser, credentials, http, iniPath(), QIcon(), startHidden};
    window = std::make_unique<TMainForm>(parts);
    return *window;
}

QString MainFormFixture::statusPanel(int panel) const {
    return control<QLabel>(QStringLiteral("StatusPanel%1").arg(panel).toLatin1().constData())
        ->text();
}

QByteArray MainFormFixture::lastBody() const {
    return http.requests.isEmpty() ? QByteArray() : http.requests.last().postData;
}
