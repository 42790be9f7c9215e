/*
 * Collects check boxes and, when exclusive, answers one's selected signal by unchecking the
 * others.
 */
#include "unused/CheckBoxGroup.h"

#include "kit/CheckBox.h"

CheckBoxGroup::CheckBoxGroup(QWidget *parent)
    : CheckBoxGroup(false, parent)
{
}

CheckBoxGroup::CheckBoxGroup(bool exclusive, QWidget *parent)
    : QWidget(parent)
    , m_exclusive(exclusive)
{
}

void CheckBoxGroup::addItem(CheckBox *item)
{
    m_items.append(item);
    connect(item, &CheckBox::selected, this, &CheckBoxGroup::itemSelected);
}

void CheckBoxGroup::itemSelected()
{
    if (!m_exclusive)
        return;
    for (const QPointer<CheckBox> &item : qAsConst(m_items)) {
        // A deleted box leaves a null QPointer; sender() is the box just selected, which keeps its
        // check.
        if (item && item.data() != sender())
            item->setChecked(false);
    }
}
