#pragma once

#include "model/command/Command.h"
#include "model/entity/Contact.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

class ContactProfile;

// Opens the profile pages over the main window and routes the core's answers about them.
// For now it holds the contact profile page; the group, channel and bot pages grow on it.
// One process-wide instance, created on first use; GUI thread.
class ProfilesController : public QObject
{
    Q_OBJECT
public:
    static ProfilesController *instance();

    // The contact's page, filled and shown through the popup overlay.
    void showContactProfile(const Contact &contact);
    ContactProfile *contactProfile() const;

signals:
    void startMessaging(Contact contact);
    void command(Command command, QVariant request);

public slots:
    // The answers that open or update a profile page; the pages that take them grow here,
    // every other value is ignored.
    void processResponse(Command command, QVariant response);

private:
    ProfilesController();

    QPointer<ContactProfile> m_contactProfile;
};
