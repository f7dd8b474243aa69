#pragma once

#include "update/UpdateDialogs.h"

#include <QList>
#include <QStringList>
#include <functional>

// Records the update checker's boxes instead of showing them. Questions take their answers
// from `answers` (no when it is empty); modeless boxes keep their dismissal until a test
// calls dismissModeless().
class UpdateDialogsRecorder : public UpdateDialogs {
public:
    bool ask(const UpdateBox &box) override {
        record(box);
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    void tell(const UpdateBox &box) override { record(box); }
    void tellModeless(const UpdateBox &box, std::function<void()> dismissed) override {
        record(box);
        modeless << box;
        m_dismissals << std::move(dismissed);
    }

    // Closes every open modeless box, oldest first.
    void dismissModeless() {
        const auto dismissals = std::exchange(m_dismissals, {});
        for (const auto &dismissed : dismissals)
            if (dismissed)
                dismissed();
    }
    qsizetype openModeless() const { return m_dismissals.size(); }

    // "caption | text" of every box, oldest first.
    QStringList shown() const {
        QStringList out;
        for (const UpdateBox &box : boxes)
            out << box.caption + QStringLiteral(" | ") + box.text;
        return out;
    }

    QList<UpdateBox> boxes;
    QList<UpdateBox> modeless;
    QList<bool> answers;
    // Runs while a box is "open", so that a test can act inside a modal box.
    std::function<void(const UpdateBox &)> onShow;

private:
    void record(const UpdateBox &box) {
        boxes << box;
        if (onShow)
            onShow(box);
    }

    QList<std::function<void()>> m_dismissals;
};
