/*
 * Puts the program's connection state and the window's visibility into a tray picture, a tool tip
 * and a menu. The menu exists from construction on, while Qt's tray icon waits for the first
 * show() or icon() call. setState() therefore stores the state in m_state, updates the menu at
 * once and touches the icon only if it has been made; ensureIcon() catches up from m_state. What
 * the menu offers is asked through callbacks the owner sets, and asked again when the menu opens.
 * Clicks leave as restore and hide requests; nothing here moves the window itself.
 */
#include "shell/TrayIcon.h"

#include "core/ProductName.h"
#include "look/ServiceText.h"
#include "shell/TrayHostWatcher.h"

#include <QAction>
#include <QLocale>
#include <QMenu>
#include <QPainter>

namespace {
const int PictureSizes[] = {16, 22, 24, 32, 48, 64};
const QColor FailureMark(200, 30, 30);

// Works in device-independent units, the ones QPainter uses on a pixmap with a pixel ratio. At
// size 32 the disc fills the lower right quarter from (16, 16), its outline is 2 wide, the bar
// runs from y 19.2 to 25.28 and the dot starts at 26.88. The floors of 1 matter only below 16, as
// when the icon yields a smaller pixmap than was asked for.
QPixmap markedForFailure(QPixmap pixmap) {
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal size = pixmap.width() / pixmap.devicePixelRatio();
    const QRectF mark(size * 0.5, size * 0.5, size * 0.5, size * 0.5);
    painter.setPen(QPen(Qt::white, qMax(1.0, size / 16)));
    painter.setBrush(FailureMark);
    painter.drawEllipse(mark.adjusted(0.5, 0.5, -0.5, -0.5));
    // An exclamation mark: a bar and a dot.
    const qreal stroke = qMax(1.0, size / 12);
    const qreal centre = mark.center().x();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(centre - stroke / 2, mark.top() + mark.height() * 0.2, stroke,
                            mark.height() * 0.38));
    painter.drawRect(
        QRectF(centre - stroke / 2, mark.top() + mark.height() * 0.68, stroke, stroke));
    return pixmap;
}
} // namespace

TrayIcon::TrayIcon(const QIcon &icon, QObject *parent)
    : QObject(parent)
    , m_picture(icon)
    , m_menu(new QMenu) {
    m_menu->setObjectName(QStringLiteral("TrayMenu"));
    auto add = [this](const char *name, const QString &caption) {
        QAction *action = m_menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    StatusLine = add("StatusLine", stateText(m_state));
    StatusLine->setEnabled(false);
    m_menu->addSeparator()->setObjectName(QStringLiteral("N4"));
    Refresh = add("Refresh", tr("Refresh"));
    Refresh->setEnabled(false);
    RetryNow = add("RetryNow", tr("Retry Now"));
    RetryNow->setVisible(false);
    OnlineSupport1 = add("OnlineSupport1", tr("Online Support..."));
    UserForum2 = add("UserForum2", tr("User Forum..."));
    UpdateSoftware1 = add("UpdateSoftware1", tr("Update Software..."));
    m_menu->addSeparator()->setObjectName(QStringLiteral("N3"));
    Maximize1 = add("Maximize1", tr("Restore"));
    Minimize1 = add("Minimize1", tr("Hide"));
    m_menu->addSeparator()->setObjectName(QStringLiteral("N2"));
    Exit2 = add("Exit2", tr("Exit"));

    // No callback is set and no icon exists yet, so this call only sets the status text. Refresh
    // stays disabled and RetryNow hidden until the owner's callbacks say otherwise.
    setState(m_state);
    connect(m_menu, &QMenu::aboutToShow, this, &TrayIcon::updateItems);
}

TrayIcon::~TrayIcon() {
    // The icon goes first because it still points at the menu. setContextMenu() takes no ownership
    // and the menu has no parent, so it is deleted by hand.
    m_icon.reset();
    delete m_menu;
}

QSystemTrayIcon &TrayIcon::ensureIcon() {
    if (!m_icon) {
        m_icon = std::make_unique<QSystemTrayIcon>(statePicture(m_picture, m_state.connection));
        m_icon->setToolTip(toolTipText(m_state));
        m_icon->setContextMenu(m_menu);
        connect(m_icon.get(), &QSystemTrayIcon::activated, this, &TrayIcon::handleActivation);
    }
    return *m_icon;
}

bool TrayIcon::isAvailable() {
    // Not Qt's own question: Qt answers it once per run for its D-Bus tray.
    return TrayHostWatcher::hostPresentNow();
}

void TrayIcon::show() {
    ensureIcon().show();
}

void TrayIcon::hide() {
    if (m_icon)
        m_icon->hide();
}

// A callback that is not set leaves its item as it was. Running this on aboutToShow means the
// owner need not report each change of the window or of a request.
void TrayIcon::updateItems() {
    if (windowShown)
        updateWindowItems(windowShown());
    if (refreshAvailable)
        Refresh->setEnabled(refreshAvailable());
    if (retryAvailable)
        RetryNow->setVisible(retryAvailable());
}

void TrayIcon::updateWindowItems(bool shown) {
    Minimize1->setEnabled(shown);
    Maximize1->setEnabled(!shown);
    m_menu->setDefaultAction(shown ? Minimize1 : Maximize1);
}

void TrayIcon::setState(const State &state) {
    m_state = state;
    // A menu item reads "&" as the mark of its shortcut key.
    StatusLine->setText(stateText(state).replace(u'&', QStringLiteral("&&")));
    if (m_icon) {
        m_icon->setToolTip(toolTipText(state));
        m_icon->setIcon(statePicture(m_picture, state.connection));
    }
    if (refreshAvailable)
        Refresh->setEnabled(refreshAvailable());
    if (retryAvailable)
        RetryNow->setVisible(retryAvailable());
}

QString TrayIcon::stateText(const State &state) {
    switch (state.connection) {
    case Connection::LoggedIn:
        return tr("Logged in");
    case Connection::WaitingForNetwork:
        return tr("Waiting for the network");
    case Connection::Failed:
        return state.failure.isEmpty() ? tr("Failed") : ServiceText::line(state.failure);
    case Connection::LoggedOff:
        break;
    }
    return tr("Logged off");
}

QString TrayIcon::toolTipText(const State &state) {
    QString text = productName() + u'\n' + stateText(state);
    if (state.lastReport.isValid())
        text += u'\n' + tr("Last report: %1")
                            .arg(QLocale().toString(state.lastReport.time(), QLocale::ShortFormat));
    return text;
}

QIcon TrayIcon::statePicture(const QIcon &picture, Connection connection) {
    if (connection == Connection::LoggedIn || connection == Connection::WaitingForNetwork) {
        // The installed theme's picture where there is one, so that a StatusNotifierItem host
        // gets its name and draws it in the panel's own size.
        if (QIcon::hasThemeIcon(desktopEntryId()))
            return QIcon::fromTheme(desktopEntryId());
        return picture;
    }
    // An empty icon yields null pixmaps, on which the failure mark could not be painted.
    if (picture.isNull())
        return picture;
    QIcon painted;
    for (int size : PictureSizes) {
        if (connection == Connection::LoggedOff)
            painted.addPixmap(picture.pixmap(QSize(size, size), QIcon::Disabled));
        else
            painted.addPixmap(markedForFailure(picture.pixmap(QSize(size, size))));
    }
    return painted;
}

// A double click is expected as Trigger, then DoubleClick. With the window shown, Trigger records
// true and DoubleClick asks to hide. With it hidden, Trigger records false and asks for a restore,
// so the DoubleClick that follows does nothing although the window is shown by then.
void TrayIcon::handleActivation(QSystemTrayIcon::ActivationReason reason) {
    // Without the callback the window counts as shown, so a click asks for no restore.
    const bool shown = windowShown ? windowShown() : true;
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        // One click restores a hidden window and leaves a shown one alone.
        m_shownBeforeClick = shown;
        if (!shown)
            Q_EMIT restoreRequested();
        break;
    case QSystemTrayIcon::DoubleClick:
        // A double click acts on the state before its first click: a window that was shown
        // is hidden (the menu's default item); one the first click restored stays shown.
        if (m_shownBeforeClick && shown)
            Q_EMIT hideRequested();
        break;
    default:
        break;
    }
}
