/*
 * Emits clicked() on the press, not the release; other buttons cause no signal.
 */
#include "kit/Label.h"

#include <QMouseEvent>

Label::Label(QWidget *parent)
    : QLabel(parent)
{
}

Label::Label(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
}

void Label::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
}
