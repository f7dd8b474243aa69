// Reads and writes single values of a settings file the way the program does, so that the
// end-to-end runs can prepare a file and look into it.
//
//   vantiro-e2e-ini write-string <file> <section> <key> <value>
//   vantiro-e2e-ini write-bool   <file> <section> <key> 0|1
//   vantiro-e2e-ini read-string  <file> <section> <key>     (prints the decoded text)

#include "settings/IniFileError.h"
#include "settings/IniSettings.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {

int usage() {
    std::fputs("usage: vantiro-e2e-ini write-string|write-bool <file> <section> <key> <value>\n"
               "       vantiro-e2e-ini read-string <file> <section> <key>\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 5)
        return usage();
    const QString &command = args.at(1);
    IniSettings settings;
    settings.setIniFile(args.at(2));
    const QString &section = args.at(3);
    const QString &key = args.at(4);
    try {
        if (command == QLatin1String("write-string") && args.size() == 6) {
            settings.WriteString(section, key, args.at(5));
        } else if (command == QLatin1String("write-bool") && args.size() == 6) {
            settings.WriteBool(section, key, args.at(5) == QLatin1String("1"));
        } else if (command == QLatin1String("read-string") && args.size() == 5) {
            std::printf("%s\n", settings.ReadString(section, key, {}).toUtf8().constData());
        } else {
            return usage();
        }
    } catch (const IniFileError &error) {
        std::fprintf(stderr, "vantiro-e2e-ini: %s\n", error.what());
        return 1;
    }
    return 0;
}
