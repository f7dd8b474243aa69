// The yardstick of the start-up benchmark: a bare Qt main window with an empty tree view in it
// and a tray icon, nothing else. With --tray-ready it only says (exit status 0) whether a tray
// host serves the display.

#include <QApplication>
#include <QMainWindow>
#include <QPixmap>
#include <QStandardItemModel>
#include <QSystemTrayIcon>
#include <QTreeView>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--tray-ready") == 0)
        return QSystemTrayIcon::isSystemTrayAvailable() ? 0 : 1;
    QPixmap picture(32, 32);
    picture.fill(Qt::darkBlue);
    const QIcon icon(picture);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare Window"));
    QStandardItemModel model(0, 5);
    auto *tree = new QTreeView(&window);
    tree->setModel(&model);
    window.setCentralWidget(tree);
    window.resize(650, 450);

    QSystemTrayIcon tray(icon);
    tray.show();
    window.show();
    return app.exec();
}
