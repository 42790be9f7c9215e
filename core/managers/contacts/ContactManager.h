#pragma once

#include "managers/StoredManager.h"
#include "model/entity/Contact.h"
#include "model/message/MessageForwardInfo.h"

// Keeps the user's own profile, the contacts and the profiles of others in "contactsDB".
// Created and owned by the central manager; core thread. For now it takes part in
// loading, reset and logout and starts the profile and sync procedures; the address
// book itself arrives with the contact store.
class ContactManager : public StoredManager
{
    Q_OBJECT

public:
    explicit ContactManager(QObject *parent = nullptr);

    // Asks for the user's own profile ("User Profile").
    void initUserProfile();
    // Looks the id up among the stored profiles; false when none holds it.
    bool findContact(const QString &id, Contact *out) const;
    // Asks the server for one user's profile ("Profile").
    void requestProfile(const QString &id);
    // Starts the address-book synchronisation ("Sync Get") without inputs.
    void requestSyncGet();
    void setBlocked(const Contact &contact);
    void requestForwardInfo(const MessageForwardInfo &info);
};
