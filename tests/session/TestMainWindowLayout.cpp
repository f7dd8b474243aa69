#include "Looks.h"
#include "MainFormFixture.h"
#include "TestClass.h"
#include "look/LayoutScale.h"
#include "shell/ProgressWindow.h"

#include <QScopeGuard>
#include <QTimer>

#include "core/ProgramVersion.h"
#include "look/ActionIcon.h"
#include "look/ProgramStyle.h"
#include "look/ThemeColors.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>

namespace {

// The application's style is the program's, over the style in use, until the object goes: the
// program makes it so before it makes its window.
class ProgramStyleInUse {
public:
    ProgramStyleInUse()
        : m_baseName(QApplication::style()->name()) {
        QApplication::setStyle(new ProgramStyle(QStyleFactory::create(m_baseName)));
    }
    ~ProgramStyleInUse() { QApplication::setStyle(QStyleFactory::create(m_baseName)); }
    ProgramStyleInUse(const ProgramStyleInUse &) = delete;
    ProgramStyleInUse &operator=(const ProgramStyleInUse &) = delete;

private:
    QString m_baseName;
};

} // namespace

// What the main window shows of itself: its caption, the password field's mask under the
// application's style, the Help menu's items, the tool bar's face and its pictures on it.
class TestMainWindowLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void caption();
    void passwordShowsAStarPerCharacter_data();
    void passwordShowsAStarPerCharacter();
    void helpMenu();
    void settingsRowsKeepTheirHeightAtTheDesignedSize();
    void timersArePrecise();
    void disabledToolButtonsGreyTheirCaption();
    void settingsPageFitsWithoutScrolling_data();
    void settingsPageFitsWithoutScrolling();
    void toolBarFace();
    void toolButtonsReadOnTheirFace_data();
    void toolButtonsReadOnTheirFace();

private:
    QPalette m_originalPalette;
};

void TestMainWindowLayout::initTestCase() {
    m_originalPalette = QApplication::palette();
    // The offscreen platform names no icon theme, as a desktop without one does: the tool bar's
    // pictures are drawn.
    QVERIFY(!ActionIcon::desktopHasIconTheme());
}

void TestMainWindowLayout::cleanup() {
    QApplication::setPalette(m_originalPalette);
}

void TestMainWindowLayout::caption() {
    MainFormFixture f;
    QCOMPARE(f.create().windowTitle(), ProgramVersion::ofBuild().caption());
}

void TestMainWindowLayout::passwordShowsAStarPerCharacter_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("letters") << "secret"
                             << "******";
    QTest::newRow("blank and punctuation") << "a b+&"
                                           << "*****";
    QTest::newRow("accented letter") << QString::fromUtf8("zoë") << "***";
    QTest::newRow("nothing") << ""
                             << "";
}

void TestMainWindowLayout::passwordShowsAStarPerCharacter() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);

    const ProgramStyleInUse programStyle;
    MainFormFixture f;
    f.create();
    auto *password = f.control<QLineEdit>("TxtPassword");
    for (const QChar character : typed)
        QTest::sendKeyEvent(QTest::Click, password, Qt::Key_unknown, QString(character),
                            Qt::NoModifier);
    QCOMPARE(password->text(), typed);
    QCOMPARE(password->displayText(), shown);
}

void TestMainWindowLayout::helpMenu() {
    MainFormFixture f;
    f.create();
    QStringList names;
    QStringList captions;
    for (const QAction *action : f.control<QMenu>("Help1")->actions()) {
        names << action->objectName();
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    QCOMPARE(names, (QStringList{"About1", "Support1", "UserForum1", "N1", "Update1"}));
    QCOMPARE(captions, (QStringList{"&About Vantiro Desktop...", "Online &Support...",
                                    "User &Forum...", "-", "Check for Software &Updates..."}));
}

// At the designed window size the Settings page has more rows than room: it scrolls, and no
// control is squeezed below the height it needs to show its text.
void TestMainWindowLayout::settingsRowsKeepTheirHeightAtTheDesignedSize() {
    MainFormFixture f;
    TMainForm &w = f.create();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.height(), 400);
    const QWidgetList controls = f.control<QWidget>("ConfigureContent")
                                     ->findChildren<QWidget *>(Qt::FindChildrenRecursively);
    int checked = 0;
    for (const QWidget *control : controls) {
        if (!control->inherits("QAbstractButton") && !control->inherits("QAbstractSpinBox") &&
            !control->inherits("QLineEdit"))
            continue;
        if (control->parentWidget()->inherits("QAbstractSpinBox"))
            continue; // the spin box's own editor
        QVERIFY2(control->height() >= control->minimumSizeHint().height(),
                 qPrintable(control->objectName() + QStringLiteral(" is %1 px high, needs %2")
                                                        .arg(control->height())
                                                        .arg(control->minimumSizeHint().height())));
        ++checked;
    }
    QVERIFY(checked >= 12);
    // The whole page fits: no scroll bar.
    QVERIFY(!f.control<QScrollArea>("ConfigureScroll")->verticalScrollBar()->isVisible());
}

void TestMainWindowLayout::toolBarFace() {
    MainFormFixture f;
    TMainForm &w = f.create();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // The light grey face, RGB(242, 243, 243), behind the flat buttons and beside them.
    const QColor face(242, 243, 243);
    auto *bar = f.control<QWidget>("CoolBar");
    const QImage image = bar->grab().toImage();
    QCOMPARE(QColor(image.pixel(bar->width() - 4, bar->height() / 2)), face);
    for (const char *name : {"BtnVantiro", "BtnRefresh", "BtnLogout"}) {
        auto *button = f.control<QToolButton>(name);
        const QPoint corner = button->mapTo(bar, QPoint(3, 3));
        QVERIFY2(QColor(image.pixel(corner)) == face, name);
    }
}

void TestMainWindowLayout::toolButtonsReadOnTheirFace_data() {
    addPaletteRows();
}

// The drawn Refresh and Logout pictures take the caption's colour of the buttons they are on.
void TestMainWindowLayout::toolButtonsReadOnTheirFace() {
    QFETCH(QPalette, palette);
    QFETCH(bool, beforeCreation);
    applyPaletteAtCreation(palette, beforeCreation);
    MainFormFixture fixture;
    TMainForm &window = fixture.create();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    fixture.logIn();
    if (!beforeCreation) {
        QApplication::setPalette(palette);
        QTRY_COMPARE(window.palette().color(QPalette::Text), palette.color(QPalette::Text));
    }
    for (const char *name : {"BtnRefresh", "BtnLogout"}) {
        const QToolButton *button = fixture.control<QToolButton>(name);
        QVERIFY(button->isEnabled());
        const QColor face = button->palette().color(QPalette::Button);
        const QColor ink = inkOf(button->icon().pixmap(button->iconSize()));
        QCOMPARE(ink, button->palette().color(QPalette::ButtonText));
        // The contrast WCAG asks of the parts of a control.
        QVERIFY2(ThemeColors::contrast(ink, face) >= 3.0,
                 qPrintable(name + QStringLiteral(": ") + ink.name() + QStringLiteral(" on ") +
                            face.name()));
    }
}

void TestMainWindowLayout::settingsPageFitsWithoutScrolling_data() {
    QTest::addColumn<qreal>("points");
    for (const qreal points : {8.0, 9.0, 14.0})
        QTest::addRow("%g pt", points) << points;
}

// At the designed window size, at 9 pt and at 14 pt as well, the Settings page shows all its
// groups without a scroll bar, and no control is squeezed below the height its text needs.
void TestMainWindowLayout::settingsPageFitsWithoutScrolling() {
    QFETCH(qreal, points);
    const QFont original = QApplication::font();
    QApplication::setFont(fontOfSize(points));
    const auto restore = qScopeGuard([&original] { QApplication::setFont(original); });
    MainFormFixture f;
    TMainForm &w = f.create();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.height(), LayoutScale(w.font()).pixels(400));
    auto *scroll = f.control<QScrollArea>("ConfigureScroll");
    auto *content = f.control<QWidget>("ConfigureContent");
    QVERIFY2(content->minimumSizeHint().height() <= scroll->viewport()->height(),
             qPrintable(QStringLiteral("the page needs %1 px, the window gives it %2")
                            .arg(content->minimumSizeHint().height())
                            .arg(scroll->viewport()->height())));
    QVERIFY(!scroll->verticalScrollBar()->isVisible());
    for (const char *group : {"AccountInfoGroup", "GroupBox1", "HistoryGroup"}) {
        auto *box = f.control<QWidget>(group);
        const QRect shown = QRect(box->mapTo(scroll->viewport(), QPoint()), box->size());
        QVERIFY2(scroll->viewport()->rect().contains(shown), group);
    }
    for (const QWidget *control : content->findChildren<QWidget *>()) {
        if (!control->inherits("QAbstractButton") && !control->inherits("QAbstractSpinBox") &&
            !control->inherits("QLineEdit"))
            continue;
        if (control->parentWidget()->inherits("QAbstractSpinBox"))
            continue;
        QVERIFY2(control->height() >= control->minimumSizeHint().height(),
                 qPrintable(control->objectName()));
    }
}

// The timers the design gives a time keep it to the millisecond: the follow-up 750 ms after
// a login, the refresh, the progress window's 500 ms ticks of the watchdog.
void TestMainWindowLayout::timersArePrecise() {
    MainFormFixture f;
    TMainForm &w = f.create();
    QCOMPARE(w.LoginTimer().timerType(), Qt::PreciseTimer);
    QCOMPARE(w.JvTimer().timerType(), Qt::PreciseTimer);
    w.Login();
    QVERIFY(w.ProgressDialog().isShown());
    QCOMPARE(w.ProgressDialog().tickTimer().timerType(), Qt::PreciseTimer);
}

// Refresh and Logout before the login: their captions are drawn greyed with their pictures,
// as the desktop draws a disabled control, not in the enabled caption's colour.
void TestMainWindowLayout::disabledToolButtonsGreyTheirCaption() {
    MainFormFixture f;
    f.create();
    for (const char *name : {"BtnRefresh", "BtnLogout"}) {
        auto *button = f.control<QToolButton>(name);
        QVERIFY2(!button->isEnabled(), name);
        const QPalette palette = button->palette();
        const QColor enabled = palette.color(QPalette::Active, QPalette::ButtonText);
        const QColor disabled = palette.color(QPalette::Disabled, QPalette::ButtonText);
        const QColor face = palette.color(QPalette::Button);
        // Closer to the face than the enabled caption is.
        auto distance = [](const QColor &a, const QColor &b) {
            return qAbs(a.lightness() - b.lightness());
        };
        QVERIFY2(distance(disabled, face) < distance(enabled, face), name);
    }
}

VANTIRO_TEST_CLASS(TestMainWindowLayout)

#include "TestMainWindowLayout.moc"
