/*
 * Builds and lays out the small window that ProgressWindow shows. The label and the bar are
 * children of the window, which deletes them, and sit at places that applyLayout() scales by the
 * window's font. The constructor calls it once and changeEvent() again on a font change, so the
 * layout follows the font.
 */
#include "shell/ProgressWindowFrame.h"

#include "look/LayoutScale.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>

ProgressWindowFrame::ProgressWindowFrame(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_text(new QLabel(this))
    , m_bar(new QProgressBar(this)) {
    setObjectName(QStringLiteral("ProgressDialog"));
    // Showing it must not take the keyboard focus from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
    m_text->setObjectName(QStringLiteral("Text"));
    m_text->setTextFormat(Qt::PlainText);
    m_bar->setObjectName(QStringLiteral("Bar"));
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    applyLayout();
}

void ProgressWindowFrame::applyLayout() {
    // Designed for an 8 point font; grows with the window's font.
    const LayoutScale scale(font());
    setFixedSize(scale.size(316, 65));
    m_text->setGeometry(scale.pixels(16), scale.pixels(12), scale.pixels(284), scale.pixels(16));
    m_bar->setGeometry(scale.pixels(16), scale.pixels(33), scale.pixels(284), scale.pixels(16));
}

void ProgressWindowFrame::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        applyLayout();
}

void ProgressWindowFrame::setText(const QString &text) {
    m_text->setText(text);
}

QString ProgressWindowFrame::text() const {
    return m_text->text();
}

void ProgressWindowFrame::setPosition(int position) {
    // QProgressBar ignores a value outside its range, so 130 would leave the bar where it was;
    // bounded, it shows 100.
    m_bar->setValue(qBound(0, position, 100));
}

int ProgressWindowFrame::position() const {
    return m_bar->value();
}

void ProgressWindowFrame::closeEvent(QCloseEvent *event) {
    // Alt+F4, the window manager's close and QWidget::close() are all refused; the owner hides
    // and destroys the window instead.
    event->ignore();
}
