#include "Looks.h"
#include "ScopedIconTheme.h"
#include "TestClass.h"

#include "look/ActionIcon.h"
#include "look/ProgramStyle.h"
#include "look/ThemeColors.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// A group box as the login page has them, drawn onto the window's colour.
QImage renderedGroupBox(QStyle &style, const QString &title) {
    QGroupBox box(title);
    box.setStyle(&style);
    auto *layout = new QVBoxLayout(&box);
    layout->addWidget(new QLabel(QStringLiteral("Account")));
    box.resize(160, 90);
    QImage image(box.size(), QImage::Format_ARGB32);
    image.fill(box.palette().color(QPalette::Window));
    box.render(&image);
    return image;
}

// The first pixel, going down the middle column, that is not the window's colour: the top of
// the frame; (-1, -1) when there is none.
QPoint frameTopOf(const QImage &image, const QColor &window) {
    const int x = image.width() / 2;
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixelColor(x, y) != window)
            return {x, y};
    }
    return {-1, -1};
}

} // namespace

// The application's style: the desktop's, with the bars' extension arrows drawn in the
// caption's colour and Fusion's group box frame drawn as a line. (Its '*' for a password's
// characters is checked on the main window's password field.)
class TestProgramStyle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void extensionArrows_data();
    void extensionArrows();
    void menuBarsExtensionButton_data();
    void menuBarsExtensionButton();
    void themedExtensionArrowsAreTheStyles();
    void groupBoxFrame_data();
    void groupBoxFrame();

private:
    QPalette m_originalPalette;
};

void TestProgramStyle::initTestCase() {
    m_originalPalette = QApplication::palette();
    QApplication::setStyle(fusionStyle());
    // The offscreen platform names no icon theme, as a desktop without one does.
    QVERIFY(!ActionIcon::desktopHasIconTheme());
}

void TestProgramStyle::cleanupTestCase() {
    QApplication::setStyle(fusionStyle());
    QApplication::setPalette(m_originalPalette);
}

void TestProgramStyle::extensionArrows_data() {
    QTest::addColumn<QStyle::StandardPixmap>("arrows");
    QTest::addColumn<QPalette>("palette");
    for (const auto &[name, arrows] :
         {std::pair{"horizontal", QStyle::SP_ToolBarHorizontalExtensionButton},
          std::pair{"vertical", QStyle::SP_ToolBarVerticalExtensionButton}}) {
        QTest::addRow("%s, light", name) << arrows << lightPalette();
        QTest::addRow("%s, dark", name) << arrows << darkPalette();
    }
}

void TestProgramStyle::extensionArrows() {
    QFETCH(QStyle::StandardPixmap, arrows);
    QFETCH(QPalette, palette);
    const ProgramStyle style(fusionStyle());
    QStyleOption option;
    option.palette = palette;
    const QPixmap picture = style.standardIcon(arrows, &option).pixmap(QSize(16, 16));
    QCOMPARE(inkOf(picture), palette.color(QPalette::ButtonText));
    QVERIFY2(opaquePixels(picture) >= 8, qPrintable(QString::number(opaquePixels(picture))));
    QCOMPARE(picture.toImage().pixelColor(0, 0).alpha(), 0);
    // Horizontal bars' arrows point on, vertical bars' down: not the same picture.
    const QStyle::StandardPixmap other = arrows == QStyle::SP_ToolBarHorizontalExtensionButton
                                             ? QStyle::SP_ToolBarVerticalExtensionButton
                                             : QStyle::SP_ToolBarHorizontalExtensionButton;
    QVERIFY(style.standardIcon(other, &option).pixmap(QSize(16, 16)).toImage() !=
            picture.toImage());
}

void TestProgramStyle::menuBarsExtensionButton_data() {
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("light") << lightPalette();
    QTest::newRow("dark") << darkPalette();
}

// The button a menu bar shows when its menus do not fit, as the application's style makes it.
void TestProgramStyle::menuBarsExtensionButton() {
    QFETCH(QPalette, palette);
    QApplication::setPalette(palette);
    QApplication::setStyle(new ProgramStyle(fusionStyle()));
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("&File"));
    const auto *more = window.menuBar()->findChild<QToolButton *>();
    QVERIFY(more);
    QCOMPARE(inkOf(more->icon().pixmap(QSize(16, 16))),
             window.menuBar()->palette().color(QPalette::ButtonText));
    QApplication::setStyle(fusionStyle());
}

void TestProgramStyle::themedExtensionArrowsAreTheStyles() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(ScopedIconTheme::write(folder.path()));
    const ScopedIconTheme theme(folder.path(), QStringLiteral("vantiro-test"));
    const std::unique_ptr<QStyle> base(fusionStyle());
    const ProgramStyle style(fusionStyle());
    for (const QStyle::StandardPixmap arrows :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QImage ours = style.standardIcon(arrows).pixmap(QSize(16, 16)).toImage();
        QVERIFY(!ours.isNull());
        QCOMPARE(ours, base->standardIcon(arrows).pixmap(QSize(16, 16)).toImage());
    }
}

void TestProgramStyle::groupBoxFrame_data() {
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<QString>("title");
    for (const auto &[name, title] : {std::pair{"titled", "Login"}, std::pair{"untitled", ""}}) {
        QTest::addRow("%s, light", name) << lightPalette() << QString::fromLatin1(title);
        QTest::addRow("%s, dark", name) << darkPalette() << QString::fromLatin1(title);
    }
}

// The frame lies where Fusion's does, in the frame colour; on the light palette it is Fusion's
// grey, within a step of it.
void TestProgramStyle::groupBoxFrame() {
    QFETCH(QPalette, palette);
    QFETCH(QString, title);
    QApplication::setPalette(palette);
    const QColor window = palette.color(QPalette::Window);
    ProgramStyle programStyle(fusionStyle());
    const std::unique_ptr<QStyle> fusion(fusionStyle());
    const QImage ours = renderedGroupBox(programStyle, title);
    const QImage theirs = renderedGroupBox(*fusion, title);

    const QPoint top = frameTopOf(ours, window);
    QVERIFY(top.y() > 0);
    QCOMPARE(top, frameTopOf(theirs, window));
    const QColor line = ours.pixelColor(top);
    QCOMPARE(line, ProgramStyle::groupBoxFrameColour(palette));
    // The left side, halfway down the frame, in the same place and colour.
    const int middle = (top.y() + ours.height()) / 2;
    QCOMPARE(ours.pixelColor(1, middle), line);
    QVERIFY(theirs.pixelColor(1, middle) != window);
    QCOMPARE(ours.pixelColor(0, middle), window);
    if (palette == lightPalette()) {
        const QColor fusionLine = theirs.pixelColor(1, middle);
        QVERIFY2(qAbs(fusionLine.lightness() - line.lightness()) <= 3,
                 qPrintable(fusionLine.name() + QStringLiteral(" / ") + line.name()));
    }
}

VANTIRO_TEST_CLASS(TestProgramStyle)
#include "TestProgramStyle.moc"
