/*
 * Keeps the Settings page's check boxes, the stored preferences and the objects that act on them
 * in step. The Preferences group takes effect when BtnSavePreferencesClick runs, while a change in
 * the history's group is applied and stored at once. showPreferences has to run after the workflow
 * has its own settings, because it copies four of the boxes from m_workflow's fields.
 * storePreferences writes what the page's fields hold, not what the boxes show at that moment.
 */
#include "session/SettingsPage.h"

#include "history/AlertRule.h"
#include "history/HistoryController.h"
#include "session/ReportPage.h"
#include "session/SessionWorkflow.h"
#include "session/UserCommand.h"
#include "settings/Preferences.h"
#include "shell/AutostartEntry.h"
#include "shell/ReportAnnouncer.h"
#include "ui_MainForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>

SettingsPage::SettingsPage(const Parts &parts, QObject *parent)
    : QObject(parent)
    , m_ui(parts.ui)
    , m_preferences(parts.preferences)
    , m_dialogs(parts.dialogs)
    , m_workflow(parts.workflow)
    , m_announcer(parts.announcer)
    , m_history(parts.history)
    , m_reportPage(parts.reportPage)
    , m_autostartFolder(parts.autostartFolder) {
    bindCommand(m_ui.BtnSavePreferences, &QPushButton::clicked,
                [this] { BtnSavePreferencesClick(); });
    connectHistory();
}

template <typename Sender, typename Signal, typename Handler>
void SettingsPage::bindCommand(Sender *sender, Signal signal, Handler handler) {
    // The handler takes no arguments, so whatever the signal carries is dropped; a handler that
    // needs the value, as ChkKeepHistory's does, is connected by hand. With this as the context,
    // the connection ends with the page.
    connect(sender, signal, this, [this, handler] { runUserCommand(m_dialogs, handler); });
}

void SettingsPage::showPreferences() {
    // Where a notification server runs (and always under Wayland, which does not let the
    // program's own alert place itself) its notifications, until the user chooses.
    UseDesktopNotifications = m_preferences.flag(
        Preferences::Flag::DesktopNotifications,
        m_announcer.desktopNotificationsByDefault(QGuiApplication::platformName()));
    m_ui.ChkAutoLogin->setChecked(m_workflow.AutoLogin);
    m_ui.ChkAutoRefresh->setChecked(m_workflow.AutoRefresh);
    m_ui.ChkSummaryAlert->setChecked(m_workflow.SummaryAlert);
    m_ui.ChkAutoUpdateCheck->setChecked(m_workflow.AutoUpdateCheck);
    m_ui.ChkDesktopNotifications->setChecked(UseDesktopNotifications);
    m_announcer.setUseDesktopNotifications(UseDesktopNotifications);
    m_ui.ChkStartAtLogin->setChecked(AutostartEntry(m_autostartFolder).isEnabled());
    m_alertOnlyOnChange = m_preferences.flag(Preferences::Flag::AlertOnlyOnChange);
    // A stored yes marks the preference as kept in the file, even when the user turns it off
    // later.
    m_alertOnlyOnChangeStored = m_alertOnlyOnChange;
    m_ui.ChkAlertOnlyOnChange->setChecked(m_alertOnlyOnChange);
    m_reportPage.setAlertOnlyOnChange(m_alertOnlyOnChange);
}

void SettingsPage::BtnSavePreferencesClick() {
    UseDesktopNotifications = m_ui.ChkDesktopNotifications->isChecked();
    // Set before savePreferences, so that storePreferences, whenever it runs from here on, writes
    // the notification choice. An exception from savePreferences skips both the autostart entry
    // and the closing message.
    m_notificationsChosen = true;
    m_alertOnlyOnChange = m_ui.ChkAlertOnlyOnChange->isChecked();
    m_reportPage.setAlertOnlyOnChange(m_alertOnlyOnChange);
    m_announcer.setUseDesktopNotifications(UseDesktopNotifications);
    m_workflow.savePreferences(m_ui.ChkAutoLogin->isChecked(), m_ui.ChkAutoRefresh->isChecked(),
                               m_ui.ChkSummaryAlert->isChecked(),
                               m_ui.ChkAutoUpdateCheck->isChecked());
    applyStartAtLogin(m_ui.ChkStartAtLogin->isChecked());
    m_dialogs.information(tr("Preferences Saved."));
}

void SettingsPage::storePreferences() {
    // Written once the user has chosen, by Save: until then the default follows the desktop.
    if (m_notificationsChosen)
        m_preferences.setFlag(Preferences::Flag::DesktopNotifications, UseDesktopNotifications);
    // Left out of the file until the user has switched it on once.
    m_alertOnlyOnChangeStored = m_alertOnlyOnChangeStored || m_alertOnlyOnChange;
    // Stored on, then unticked and saved: the mark is still true, so false is written over the old
    // true. Never switched on: both are false and nothing is written.
    if (m_alertOnlyOnChangeStored)
        m_preferences.setFlag(Preferences::Flag::AlertOnlyOnChange, m_alertOnlyOnChange);
}

void SettingsPage::applyStartAtLogin(bool wanted) {
    const AutostartEntry entry(m_autostartFolder);
    // Compares with the entry itself, not with a remembered value, so saving other preferences
    // does not rewrite it.
    if (wanted == entry.isEnabled())
        return;
    const QString failure =
        wanted ? entry.enable(QCoreApplication::applicationFilePath()) : entry.disable();
    if (failure.isEmpty())
        return;
    // After a failure the box goes back to what the entry reports, not to what was asked for.
    m_ui.ChkStartAtLogin->setChecked(entry.isEnabled());
    const QString text = wanted ? tr("The autostart entry %1 could not be written: %2.")
                                : tr("The autostart entry %1 could not be removed: %2.");
    // Both values go in through one arg call, so a %2 inside the path stays as it is.
    m_dialogs.warning(text.arg(QDir::toNativeSeparators(entry.filePath()), failure));
}

// ---- the history's group ----

void SettingsPage::connectHistory() {
    const bool keep = m_preferences.flag(Preferences::Flag::KeepHistory);
    m_history.setKeepHistory(keep);
    m_ui.ChkKeepHistory->setChecked(keep);
    m_ui.ChkSmartAlerts->setChecked(m_preferences.flag(Preferences::Flag::SmartAlerts));
    m_ui.SpinAlertFactor->setValue(
        m_preferences.number(Preferences::Number::AlertFactor, AlertRule::DefaultFactor));
    // Read back from the widgets, so the history gets the factor as limited by the spin box's
    // range. The signals are connected only below, which keeps this filling from being stored as a
    // user's change.
    m_history.setAlerts(m_ui.ChkSmartAlerts->isChecked(), m_ui.SpinAlertFactor->value());
    connect(m_ui.ChkKeepHistory, &QCheckBox::toggled, this, [this](bool checked) {
        runUserCommand(m_dialogs, [this, checked] { KeepHistoryToggled(checked); });
    });
    bindCommand(m_ui.BtnForgetHistory, &QPushButton::clicked, [this] { BtnForgetHistoryClick(); });
    bindCommand(m_ui.ChkSmartAlerts, &QCheckBox::toggled,
                [this] { historyAlertSettingsChanged(); });
    bindCommand(m_ui.SpinAlertFactor, &QSpinBox::valueChanged,
                [this] { historyAlertSettingsChanged(); });
}

void SettingsPage::KeepHistoryToggled(bool keep) {
    m_history.setKeepHistory(keep);
    m_preferences.setFlag(Preferences::Flag::KeepHistory, keep);
}

void SettingsPage::BtnForgetHistoryClick() {
    if (m_dialogs.question(tr("Forget History"),
                           tr("Delete every report kept in the history? The trends start again "
                              "from the next report.")))
        m_history.forget();
}

// Serves both controls and reads both each time, since setAlerts takes the pair.
void SettingsPage::historyAlertSettingsChanged() {
    m_history.setAlerts(m_ui.ChkSmartAlerts->isChecked(), m_ui.SpinAlertFactor->value());
    m_preferences.setFlag(Preferences::Flag::SmartAlerts, m_ui.ChkSmartAlerts->isChecked());
    m_preferences.setNumber(Preferences::Number::AlertFactor, m_ui.SpinAlertFactor->value());
}
