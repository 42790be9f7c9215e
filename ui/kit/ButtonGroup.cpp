#include "kit/ButtonGroup.h"

#include "kit/RadioButton.h"

ButtonGroup::ButtonGroup(QObject *parent)
    : QObject(parent)
{
}

void ButtonGroup::addButton(RadioButton *button)
{
    m_buttons.append(button);
    connect(button, &RadioButton::clicked, this, &ButtonGroup::refresh);
}

void ButtonGroup::refresh()
{
    for (const QPointer<RadioButton> &button : qAsConst(m_buttons)) {
        if (button && button.data() != sender())
            button->deselect();
    }
}
