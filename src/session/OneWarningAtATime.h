#pragma once

#include "core/Dialogs.h"

// The window's boxes, with at most one failure box open at a time: a failure that comes while
// a failure box is open (a refresh that failed again while the user has not answered the last
// one) is logged instead of stacking a second box. Failure boxes that belong together are shown
// one after the other, as each is answered before the next is asked for.
class OneWarningAtATime : public Dialogs {
public:
    explicit OneWarningAtATime(Dialogs &boxes)
        : m_boxes(boxes) {}

    void warning(const QString &text) override;
    void information(const QString &text) override { m_boxes.information(text); }
    bool question(const QString &caption, const QString &text) override {
        return m_boxes.question(caption, text);
    }
    void error(const QString &text) override { m_boxes.error(text); }
    void pageNotOpened(const QString &address) override { m_boxes.pageNotOpened(address); }
    QString saveFileName(const QString &caption, const QString &folder,
                         const QString &suggestedName, const QString &filter) override {
        return m_boxes.saveFileName(caption, folder, suggestedName, filter);
    }

private:
    Dialogs &m_boxes;
    bool m_warningOpen = false;
};
