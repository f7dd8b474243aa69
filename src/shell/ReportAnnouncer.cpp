/*
 * Takes a report text to the user by one of two routes and passes clicks on either one on as
 * openRequested. announce() tries the notification server first and turns to the alert at once if
 * show() returns false. A refusal signalled later shows the text kept in m_text.
 */
#include "shell/ReportAnnouncer.h"

#include "core/ProductName.h"
#include "shell/DesktopAlert.h"
#include "shell/DesktopNotifications.h"
#include "shell/ShellLog.h"

ReportAnnouncer::ReportAnnouncer(DesktopAlert &alert, DesktopNotifications *notifications,
                                 QObject *parent)
    : QObject(parent)
    , m_alert(alert)
    , m_notifications(notifications) {
    connect(&m_alert, &DesktopAlert::messageClicked, this,
            [this] { Q_EMIT openRequested(QString()); });
    if (!m_notifications)
        return;
    connect(m_notifications, &DesktopNotifications::openRequested, this,
            &ReportAnnouncer::openRequested);
    // A server that refuses: the text still reaches the user.
    connect(m_notifications, &DesktopNotifications::failed, this, [this] { showAlert(m_text); });
}

bool ReportAnnouncer::desktopNotificationsByDefault(const QString &platformName) const {
    // Matches by prefix, so "wayland-egl" counts too, and answers true even when m_notifications
    // is null.
    if (platformName.startsWith(QLatin1String("wayland")))
        return true;
    return m_notifications && m_notifications->isAvailable();
}

void ReportAnnouncer::announce(const QString &text) {
    // Stored before show(), because the handler of failed takes its text from here.
    m_text = text;
    if (m_useNotifications && m_notifications &&
        m_notifications->show(productName(), notificationBody(text))) {
        qCDebug(lcShell) << "report announced through the notification server";
        // An alert from an earlier report may still be open.
        m_alert.close();
        return;
    }
    showAlert(text);
}

void ReportAnnouncer::notify(const QString &text) {
    if (m_useNotifications && m_notifications)
        m_notifications->show(productName(), notificationBody(text));
}

void ReportAnnouncer::showAlert(const QString &text) {
    qCDebug(lcShell) << "report announced with the own alert";
    m_alert.setMessageText(text);
    m_alert.show();
}

QString ReportAnnouncer::notificationBody(const QString &text) {
    // "\r\nA\n\rB\n" splits into "", "A", "B", "" and ends as "A\nB"; blank lines between texts
    // stay, and blank text gives an empty string.
    QStringList lines = QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}
