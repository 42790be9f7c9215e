#pragma once

#include "model/entity/Contact.h"
#include "webapi/handlers/ApiStarterBase.h"

class OpenProfileApiHandler;

// The contact manager's way to the web API for other users' profiles. Owned by
// `ContactManager`, which relays `start` and hands it the outcomes of its procedures.
// Core thread.
class ContactApiHandler : public ApiStarterBase
{
    Q_OBJECT

public:
    explicit ContactApiHandler(QObject *parent = nullptr);

    void startUserOpenProfile(const QString &userId);
    // The profile child, for callers that set its clock.
    OpenProfileApiHandler *openProfileApiHandler() const { return m_openProfileApiHandler; }

signals:
    void openProfileContactReceived(Contact contact);

private:
    OpenProfileApiHandler *m_openProfileApiHandler;
};
