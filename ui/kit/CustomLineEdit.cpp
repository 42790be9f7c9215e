#include "kit/CustomLineEdit.h"


#include <QKeyEvent>
#include <QPainter>
#include <QStyleOption>

const QString CustomLineEdit::kNormal = QStringLiteral("Normal");
const QString CustomLineEdit::kChanged = QStringLiteral("Changed");
const QString CustomLineEdit::kError = QStringLiteral("Error");

CustomLineEdit::CustomLineEdit(const QString &hint, QWidget *parent)
    : QLineEdit(parent), m_hint(hint)
{
    connect(this, &QLineEdit::textChanged, this, &CustomLineEdit::onTextChanged);
    connect(this, &QLineEdit::cursorPositionChanged, this, &CustomLineEdit::onCursorPositionChanged);
    setEchoMode(QLineEdit::Normal);
    m_typedEchoMode = echoMode();
    setPlaceholderText(QString());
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
    const LineEditHint::Change change = m_hint.textChanged(text);
    switch (change.step) {
    case LineEditHint::Step::RestoreHint:
        setEchoMode(QLineEdit::Normal);
        QLineEdit::setText(change.text);
        setState(kNormal);
        setCursorPosition(0);
        return;
    case LineEditHint::Step::StartTyping:
        setState(kChanged);
        setEchoMode(m_typedEchoMode);
        QLineEdit::setText(change.text);
        return;
    case LineEditHint::Step::Report:
        emit stringChanged(change.text);
        return;
    case LineEditHint::Step::Emptied:
        setState(kNormal);
        setEchoMode(QLineEdit::Normal);
        QLineEdit::setText(change.text);
        emit stringChanged(QString());
        return;
    }
}

void CustomLineEdit::onCursorPositionChanged(int oldPos, int newPos)
{
    Q_UNUSED(oldPos)
    if (m_hint.isShown() && newPos != 0)
        setCursorPosition(0);
}

void CustomLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (m_hint.isShown() && LineEditHint::isDeletion(event->key())) {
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
