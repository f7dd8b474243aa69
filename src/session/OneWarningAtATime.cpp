/*
 * Shows a failure box unless one is already open, and lets later failures through again even if
 * the box throws.
 */
#include "session/OneWarningAtATime.h"

#include "session/SessionLog.h"

#include <QScopeGuard>

void OneWarningAtATime::warning(const QString &text) {
    if (m_warningOpen) {
        qCInfo(lcSession).noquote() << "failure not shown, another is open:" << text;
        return;
    }
    m_warningOpen = true;
    const auto closed = qScopeGuard([this] { m_warningOpen = false; });
    m_boxes.warning(text);
}
