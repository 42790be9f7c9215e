#include "profiles/CreateGroup.h"

namespace {

constexpr int kCardRadius = 10;

} // namespace

CreateGroup::CreateGroup(QWidget *parent)
    : AbstractPopUp(parent)
{
}

void CreateGroup::reset()
{
    emit command(CMD_GetSelectableContacts, QVariant());
}

void CreateGroup::paintEvent(QPaintEvent *)
{
    paintCard(kCardRadius);
}
