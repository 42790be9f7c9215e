#include "kit/CustomLineEdit.h"

#include "kit/LineEditHint.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOption>

const QString CustomLineEdit::kNormal = QStringLiteral("Normal");
const QString CustomLineEdit::kChanged = QStringLiteral("Changed");
const QString CustomLineEdit::kError = QStringLiteral("Error");

CustomLineEdit::CustomLineEdit(const QString &hint, QWidget *parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &CustomLineEdit::onTextChanged);
    connect(this, &QLineEdit::cursorPositionChanged, this, &CustomLineEdit::onCursorPositionChanged);
    setEchoMode(QLineEdit::Normal);
    m_typedEchoMode = echoMode();
    m_hint = hint;
    m_hintShown = true;
    setPlaceholderText(QString());
    setEchoMode(QLineEdit::Normal);
    QLineEdit::setText(hint);
}

void CustomLineEdit::setTextEchoMode(QLineEdit::EchoMode mode)
{
    m_typedEchoMode = mode;
}

void CustomLineEdit::clearText()
{
    onTextChanged(QString());
}

void CustomLineEdit::setState(const QString &state)
{
    applyState(this, state);
}

QString CustomLineEdit::state() const
{
    return readState(this);
}

void CustomLineEdit::onTextChanged(const QString &text)
{
    if (m_hintShown && text == m_hint) {
        setEchoMode(QLineEdit::Normal);
        QLineEdit::setText(m_hint);
        setState(kNormal);
        setCursorPosition(0);
        return;
    }
    if (m_hintShown && !text.isEmpty()) {
        m_hintShown = false;
        setState(kChanged);
        setEchoMode(m_typedEchoMode);
        QLineEdit::setText(LineEditHint::typedText(text, m_hint));
        return;
    }
    if (!text.isEmpty()) {
        emit stringChanged(text);
        return;
    }
    m_hintShown = true;
    setState(kNormal);
    setEchoMode(QLineEdit::Normal);
    QLineEdit::setText(m_hint);
    emit stringChanged(QString());
}

void CustomLineEdit::onCursorPositionChanged(int oldPos, int newPos)
{
    Q_UNUSED(oldPos)
    if (m_hintShown && newPos != 0)
        setCursorPosition(0);
}

void CustomLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (m_hintShown && LineEditHint::isDeletion(event->key())) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CustomLineEdit::paintEvent(QPaintEvent *event)
{
    {
        QStyleOption option;
        option.initFrom(this);
        QPainter painter(this);
        style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    }
    QLineEdit::paintEvent(event);
}
