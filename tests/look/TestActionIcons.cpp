#include "Looks.h"
#include "ScopedIconTheme.h"
#include "TestClass.h"

#include "look/ActionIcon.h"

#include <QApplication>
#include <QImage>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

// The tool bar's Refresh and Logout pictures: drawn by the program in the caption's colour
// when the desktop names no icon theme, the theme's own when it does. (How they read on the
// main window's buttons is the session's test.)
class TestActionIcons : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void drawnPicture_data();
    void drawnPicture();
    void themeIconsWhereTheDesktopNamesATheme();

private:
    QPalette m_originalPalette;
};

void TestActionIcons::initTestCase() {
    m_originalPalette = QApplication::palette();
    QApplication::setStyle(fusionStyle());
    // The offscreen platform names no icon theme, as a desktop without one does.
    QVERIFY(!ActionIcon::desktopHasIconTheme());
}

void TestActionIcons::cleanupTestCase() {
    QApplication::setPalette(m_originalPalette);
}

void TestActionIcons::drawnPicture_data() {
    QTest::addColumn<ActionIcon::Action>("action");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("size");
    for (const auto &[name, action] :
         {std::pair{"refresh", ActionIcon::Refresh}, std::pair{"close", ActionIcon::Close},
          std::pair{"more", ActionIcon::More}, std::pair{"more below", ActionIcon::MoreBelow}}) {
        for (const QColor &colour : {QColor(Qt::black), QColor(0xe0, 0xe0, 0xe0)}) {
            for (const int size : {16, 24, 48})
                QTest::addRow("%s, %s, %d px", name, qPrintable(colour.name()), size)
                    << action << colour << size;
        }
    }
}

void TestActionIcons::drawnPicture() {
    QFETCH(ActionIcon::Action, action);
    QFETCH(QColor, colour);
    QFETCH(int, size);
    const QIcon icon = ActionIcon::drawn(action, colour);
    const QPixmap normal = icon.pixmap(QSize(size, size));
    QCOMPARE(normal.size(), QSize(size, size));
    QCOMPARE(inkOf(normal), colour);
    // Lines of some weight on a transparent ground.
    QVERIFY2(opaquePixels(normal) >= size, qPrintable(QString::number(opaquePixels(normal))));
    QCOMPARE(normal.toImage().pixelColor(0, 0).alpha(), 0);
    // Each size and scale is its own picture, also when asked again.
    const QPixmap sharp = icon.pixmap(QSize(size, size), 2.0);
    QCOMPARE(sharp.size(), QSize(2 * size, 2 * size));
    QCOMPARE(sharp.devicePixelRatio(), 2.0);
    QCOMPARE(icon.pixmap(QSize(size, size)).toImage(), normal.toImage());
    // Disabled, the style's dimmed form of it.
    const QPixmap disabled = icon.pixmap(QSize(size, size), QIcon::Disabled);
    QVERIFY(disabled.toImage() != normal.toImage());
}

void TestActionIcons::themeIconsWhereTheDesktopNamesATheme() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(ScopedIconTheme::write(folder.path()));
    // Themed icons are looked up afresh whenever the theme changes: the desktop's theme stays
    // named until the checks are done.
    const ScopedIconTheme theme(folder.path(), QStringLiteral("vantiro-test"));

    QVERIFY(ActionIcon::desktopHasIconTheme());
    const QIcon refresh = ActionIcon::icon(ActionIcon::Refresh, *QApplication::style(), Qt::black);
    const QIcon close = ActionIcon::icon(ActionIcon::Close, *QApplication::style(), Qt::black);
    QCOMPARE(refresh.name(), QStringLiteral("view-refresh"));
    QCOMPARE(inkOf(refresh.pixmap(24, 24)), QColor(Qt::darkGreen));
    QCOMPARE(inkOf(close.pixmap(24, 24)), QColor(Qt::darkGreen));
}

VANTIRO_TEST_CLASS(TestActionIcons)
#include "TestActionIcons.moc"
