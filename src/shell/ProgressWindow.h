#pragma once

#include "core/ProductName.h"
#include "shell/ProgressWindowFrame.h"
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

class QWidget;

// The progress window shown while a request to the service runs. Every show builds a new tool
// window centred over the main window; while it is shown, onProgress is called every interval
// (500 ms). The window is modeless, has no close box and no Cancel button; only hide() removes it.
//
// onProgress may hide or show the window again from inside the call, also from a nested event
// loop (a modal box). Once hidden that way, the old window delivers no further call and is
// destroyed only after the call has returned; nothing of it is touched afterwards.
class ProgressWindow : public QObject {
    Q_OBJECT

public:
    // continueShowing starts true; setting it to false closes the window after the call.
    using ProgressHandler = std::function<void(bool &continueShowing)>;
    using ShowHandler = std::function<void()>;

    // mainWindow is only used to centre the window over it (its position is used also while
    // it is hidden); it may be null, then the window is centred on the primary screen.
    explicit ProgressWindow(QWidget *mainWindow, QObject *parent = nullptr);
    ~ProgressWindow() override;

    // Called by show() after the new window was created and before the settings are applied.
    void setOnShow(ShowHandler handler) { m_onShow = std::move(handler); }
    // Called every interval while the window is shown. Must not throw.
    void setOnProgress(ProgressHandler handler) { m_onProgress = std::move(handler); }

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QString text() const { return m_text; }
    void setText(const QString &text);
    int position() const { return m_position; }
    void setPosition(int position);
    int interval() const { return m_interval; }
    // Milliseconds between two calls of onProgress; 0 closes the window at the next tick.
    void setInterval(int milliseconds);

    // Discards a window still on screen and shows a new one; see the class comment.
    void show();
    // Closes and destroys the window if it is shown; no further onProgress call follows.
    void hide();
    bool isShown() const { return m_frame != nullptr; }
    // The timer of the periodic calls.
    const QTimer &tickTimer() const { return m_timer; }

    // The window on screen, or null while hidden.
    ProgressWindowFrame *window() const { return m_frame; }

private:
    void tick();
    void apply();
    void placeOverMainWindow();
    void discard(ProgressWindowFrame *frame);
    void destroyDiscarded();

    QPointer<QWidget> m_mainWindow;
    QPointer<ProgressWindowFrame> m_frame;
    QTimer m_timer;
    ShowHandler m_onShow;
    ProgressHandler m_onProgress;
    QString m_caption = productName();
    QString m_text;
    int m_position = 0;
    int m_interval = 500;
    // Counts every show and hide, so that a tick can tell whether its window is still current.
    quint64 m_generation = 0;
    // Nesting depth of onProgress calls; windows hidden meanwhile wait in m_discarded.
    int m_progressDepth = 0;
    QList<QPointer<ProgressWindowFrame>> m_discarded;
};
