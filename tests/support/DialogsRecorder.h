#pragma once

#include "core/Dialogs.h"

#include <QList>
#include <QString>
#include <functional>

// Records every box the program shows instead of showing it; questions get scripted answers.
class DialogsRecorder : public Dialogs {
public:
    struct Box {
        QString kind; // "warning", "information", "question" or "error"
        QString caption;
        QString text;
        bool operator==(const Box &other) const = default;
    };

    void warning(const QString &text) override { record({"warning", "Warning", text}); }
    void information(const QString &text) override {
        record({"information", "Vantiro Viewer", text});
    }
    bool question(const QString &caption, const QString &text) override {
        record({"question", caption, text});
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    void error(const QString &text) override { record({"error", "Vantiro Viewer", text}); }

    QStringList texts() const {
        QStringList out;
        for (const Box &b : boxes)
            out << b.text;
        return out;
    }

    QList<Box> boxes;
    QList<bool> answers;
    // Runs while a box is "open", to let a test act inside a modal box.
    std::function<void(const Box &)> onShow;

private:
    void record(const Box &box) {
        boxes << box;
        if (onShow)
            onShow(box);
    }
};
