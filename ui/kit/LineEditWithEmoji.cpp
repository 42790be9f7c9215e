#include "kit/LineEditWithEmoji.h"

#include "kit/CustomLineEdit.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextDocument>

LineEditWithEmoji::LineEditWithEmoji(const QString &hint, QWidget *parent)
    : FlatTextArea(parent, false), m_hint(hint)
{
    connect(this, &FlatTextArea::changed, this, &LineEditWithEmoji::onTextChanged);
    connect(this, &QTextEdit::cursorPositionChanged, this, &LineEditWithEmoji::onCursorPositionChanged);
    document()->setMaximumBlockCount(1);
    setWordWrapMode(QTextOption::NoWrap);
    setPlaceholderText(QString());
    setPlainContent(hint);
    setFocusPolicy(Qt::StrongFocus);
    // A one-line field: Tab moves on to the next field, as in a line edit.
    setTabChangesFocus(true);
}

bool LineEditWithEmoji::isEmpty() const
{
    return m_hint.isEmpty(getText(0, -1));
}

void LineEditWithEmoji::clearText()
{
    // Without a hint the rule leaves the shown text alone (a user who emptied the field
    // already sees nothing), so a field told to clear must empty itself.
    if (m_hint.hint().isEmpty())
        setPlainContent(QString());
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
    const LineEditHint::Change change = m_hint.textChanged(text);
    switch (change.step) {
    case LineEditHint::Step::RestoreHint:
        setPlainContent(change.text);
        setState(CustomLineEdit::kNormal);
        moveCaret(QTextCursor::Start);
        return;
    case LineEditHint::Step::StartTyping:
        setState(CustomLineEdit::kChanged);
        setPlainContent(change.text);
        moveCaret(QTextCursor::End);
        return;
    case LineEditHint::Step::Report:
        emit stringChanged(change.text);
        return;
    case LineEditHint::Step::Emptied:
        if (m_hint.isShown())
            setPlainContent(change.text);
        setState(CustomLineEdit::kNormal);
        emit stringChanged(QString());
        return;
    }
}

void LineEditWithEmoji::onCursorPositionChanged()
{
    if (m_hint.isShown() && textCursor().position() != 0)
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
    if (m_hint.isShown() && LineEditHint::isDeletion(event->key())) {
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
