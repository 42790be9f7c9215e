#pragma once

#include "model/entity/UserLookup.h"
#include "profiles/LookupViewer.h"

// The found user: "@" and the user name, the nickname and the motto; its action opens a chat
// with the user through the main window.
class UserLookupViewer : public LookupViewer
{
    Q_OBJECT
public:
    explicit UserLookupViewer(QWidget *parent = nullptr);

    void setUserLookup(const UserLookup &lookup);

signals:
    void sendUserMessage(UserLookup userlookup);

protected:
    void act() override;

private:
    UserLookup m_lookup;
};
