#include "kit/LineEditWithEmoji.h"

#include "kit/CustomLineEdit.h"
#include "kit/LineEditHint.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextDocument>

LineEditWithEmoji::LineEditWithEmoji(const QString &hint, QWidget *parent)
    : FlatTextArea(parent, false)
{
    connect(this, &FlatTextArea::changed, this, &LineEditWithEmoji::onTextChanged);
    connect(this, &QTextEdit::cursorPositionChanged, this, &LineEditWithEmoji::onCursorPositionChanged);
    document()->setMaximumBlockCount(1);
    setWordWrapMode(QTextOption::NoWrap);
    m_hint = hint;
    m_hintShown = !hint.isEmpty();
    setPlaceholderText(QString());
    setPlainContent(hint);
    setFocusPolicy(Qt::StrongFocus);
}

bool LineEditWithEmoji::isEmpty() const
{
    return m_hint.isEmpty() ? getText(0, -1).isEmpty() : m_hintShown;
}

void LineEditWithEmoji::clearText()
{
    onTextChanged(QString());
}

void LineEditWithEmoji::setState(const QString &state)
{
    applyState(this, state);
}

QString LineEditWithEmoji::state() const
{
    return readState(this);
}

void LineEditWithEmoji::onTextChanged(const QString &text)
{
    if (m_hintShown && text == m_hint) {
        setPlainContent(m_hint);
        setState(CustomLineEdit::kNormal);
        moveCaret(QTextCursor::Start);
        return;
    }
    if (m_hintShown && !text.isEmpty()) {
        m_hintShown = false;
        setState(CustomLineEdit::kChanged);
        setPlainContent(LineEditHint::typedText(text, m_hint));
        moveCaret(QTextCursor::End);
        return;
    }
    if (!text.isEmpty()) {
        emit stringChanged(text);
        return;
    }
    if (!m_hint.isEmpty()) {
        m_hintShown = true;
        setPlainContent(m_hint);
    }
    setState(CustomLineEdit::kNormal);
    emit stringChanged(QString());
}

void LineEditWithEmoji::onCursorPositionChanged()
{
    if (m_hintShown && textCursor().position() != 0)
        moveCaret(QTextCursor::Start);
}

void LineEditWithEmoji::keyPressEvent(QKeyEvent *event)
{
    // A second paragraph would push the first out of the one-paragraph document, and the
    // typed text with it: line breaks are left to the screen around the input.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    if (m_hintShown && LineEditHint::isDeletion(event->key())) {
        event->accept();
        return;
    }
    FlatTextArea::keyPressEvent(event);
}

void LineEditWithEmoji::insertFromMimeData(const QMimeData *source)
{
    QString text = source->text();
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    QTextCursor cursor = textCursor();
    cursor.insertText(text);
    setTextCursor(cursor);
}

void LineEditWithEmoji::moveCaret(QTextCursor::MoveOperation where)
{
    QTextCursor cursor = textCursor();
    cursor.movePosition(where);
    setTextCursor(cursor);
}
