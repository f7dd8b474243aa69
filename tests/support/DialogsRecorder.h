#pragma once

#include "core/Dialogs.h"

#include <QList>
#include <QString>
#include <functional>

// Records every box the program shows instead of showing it; questions get scripted answers.
class DialogsRecorder : public Dialogs {
public:
    struct Box {
        QString kind; // "warning", "information", "question", "error", "page" or "save"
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
    void pageNotOpened(const QString &address) override {
        record({"page", "Vantiro Viewer", address});
    }
    // Records the question as a "save" box whose text is folder + "/" + suggestedName, and
    // answers with the next of saveAnswers (empty, as a cancel, when none is left).
    QString saveFileName(const QString &caption, const QString &folder,
                         const QString &suggestedName, const QString &) override {
        record({"save", caption, folder + QLatin1Char('/') + suggestedName});
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }

    QStringList texts() const {
        QStringList out;
        for (const Box &b : boxes)
            out << b.text;
        return out;
    }

    QList<Box> boxes;
    QList<bool> answers;
    QStringList saveAnswers;
    // Runs while a box is "open", to let a test act inside a modal box.
    std::function<void(const Box &)> onShow;

private:
    void record(const Box &box) {
        boxes << box;
        if (onShow)
            onShow(box);
    }
};
