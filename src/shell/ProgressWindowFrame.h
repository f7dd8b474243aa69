#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// The on-screen part of the progress window: a small tool window without a close box holding
// one line of text above a continuous bar (0 to 100). The user cannot close it; only its owner,
// ProgressWindow, hides and destroys it. Its sizes are designed for an 8 point font and grow
// with a larger one.
class ProgressWindowFrame : public QWidget {
    Q_OBJECT

public:
    explicit ProgressWindowFrame(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;
    void setPosition(int position);
    int position() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyLayout();

    QLabel *m_text;
    QProgressBar *m_bar;
};
