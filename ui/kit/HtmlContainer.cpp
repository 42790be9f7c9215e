/*
 * Sets up a text area without scroll bars or frame and steers input around it. The constructor
 * disables the vertical scroll bar, and wheelEvent reads that same flag to decide whether the
 * wheel scrolls here or passes on. The copy keys end in copyToClipboard, which takes its text from
 * getText, and other keys go to the base class.
 */
#include "kit/HtmlContainer.h"

#include "kit/Fonts.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace {
// Message bodies use one font size whatever the interface scale.
constexpr int kBodyFontPixels = 20;
} // namespace

HtmlContainer::HtmlContainer(QWidget *parent)
    : FlatTextArea(parent, true)
{
    const QFont font = Fonts::getFont(kBodyFontPixels, false);
    document()->setDefaultFont(font);
    setFont(font);
    setTextInteractionFlags(Qt::TextBrowserInteraction);
    setOpenLinks(false);
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setEnabled(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WordWrap);
    setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContentsOnFirstShow);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    setContextMenuPolicy(Qt::NoContextMenu);
    setFocusPolicy(Qt::StrongFocus);
}

void HtmlContainer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
}

void HtmlContainer::wheelEvent(QWheelEvent *event)
{
    // An ignored wheel event propagates to the parent widget, so a list around the viewer scrolls
    // even with the pointer over a message.
    if (!verticalScrollBar()->isEnabled()) {
        event->ignore();
        return;
    }
    FlatTextArea::wheelEvent(event);
}

void HtmlContainer::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+X copies too and removes nothing. Only Control is tested, so Ctrl+Shift+C also lands
    // here.
    if ((event->key() == Qt::Key_C || event->key() == Qt::Key_X) && event->modifiers().testFlag(Qt::ControlModifier)) {
        event->accept();
        copyToClipboard();
        return;
    }
    FlatTextArea::keyPressEvent(event);
}

void HtmlContainer::copyToClipboard()
{
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        QApplication::clipboard()->setText(getText(cursor.selectionStart(), cursor.selectionEnd()), QClipboard::Clipboard);
        return;
    }
    // select() changes the cursor itself, so this copy is what brings the caret back.
    const QTextCursor before = cursor;
    cursor.select(QTextCursor::Document);
    setTextCursor(cursor);
    QApplication::clipboard()->setText(getText(cursor.selectionStart(), cursor.selectionEnd()), QClipboard::Clipboard);
    setTextCursor(before);
}
