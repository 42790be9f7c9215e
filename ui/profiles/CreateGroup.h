#pragma once

#include "model/command/Command.h"
#include "model/entity/GroupInfoMembers.h"
#include "shell/AbstractPopUp.h"

#include <QVariant>

// The group creation popup, opened from the drawer. For now it asks for the contacts a
// group can be made with; the member picker and the naming page grow on it and end in
// sendCreateGroupCommand. A hidden child of the main window; GUI thread.
class CreateGroup : public AbstractPopUp
{
    Q_OBJECT
public:
    explicit CreateGroup(QWidget *parent = nullptr);

    // Asks for the selectable contacts and returns to the first page.
    void reset();

signals:
    void command(Command command, QVariant request);
    void sendCreateGroupCommand(GroupInfoMembers group);

protected:
    void paintEvent(QPaintEvent *event) override;
};
