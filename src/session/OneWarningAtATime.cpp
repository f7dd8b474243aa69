#include "session/OneWarningAtATime.h"

#include "session/SessionLog.h"

#include <utility>

void OneWarningAtATime::warning(const QString &text) {
    if (m_warningOpen) {
        qCInfo(lcSession).noquote() << "failure not shown, another is open:" << text;
        return;
    }
    m_warningOpen = true;
    struct Closed {
        bool &open;
        ~Closed() { open = false; }
    } closed{m_warningOpen};
    m_boxes.warning(text);
}
