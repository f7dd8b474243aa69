// Exits with 0 when a tray host serves the display, with 1 otherwise: the same question the
// program asks at start-up, so that a run starts the program only once the tray is there.

#include <QApplication>
#include <QSystemTrayIcon>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    return QSystemTrayIcon::isSystemTrayAvailable() ? 0 : 1;
}
