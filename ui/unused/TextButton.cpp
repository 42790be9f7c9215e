#include "unused/TextButton.h"

TextButton::TextButton(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
{
    setMouseTracking(true);
}

// The stub's handlers are empty on purpose: the button was never finished.
void TextButton::paintEvent(QPaintEvent *)
{
}

void TextButton::mousePressEvent(QMouseEvent *)
{
}

void TextButton::enterEvent(QEvent *)
{
}

void TextButton::leaveEvent(QEvent *)
{
}
