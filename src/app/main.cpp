#include "service/TCommunicatorForm.h"
#include "session/TMainForm.h"
#include "settings/KeychainCredentialStore.h"
#include "settings/SettingsLocation.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantiro Viewer"));
    return 0;
}
