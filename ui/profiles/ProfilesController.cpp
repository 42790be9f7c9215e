#include "profiles/ProfilesController.h"

#include "profiles/ContactProfile.h"
#include "shell/PopupManager.h"

ProfilesController *ProfilesController::instance()
{
    static ProfilesController *controller = new ProfilesController;
    return controller;
}

ProfilesController::ProfilesController() = default;

ContactProfile *ProfilesController::contactProfile() const
{
    return m_contactProfile;
}

void ProfilesController::showContactProfile(const Contact &contact)
{
    if (!m_contactProfile) {
        m_contactProfile = new ContactProfile;
        connect(m_contactProfile, &ContactProfile::startMessaging, this, &ProfilesController::startMessaging);
        connect(m_contactProfile, &ContactProfile::command, this, &ProfilesController::command);
    }
    m_contactProfile->setContact(contact);
    PopupManager::showPopUp(m_contactProfile, true);
}

void ProfilesController::processResponse(Command command, QVariant response)
{
    Q_UNUSED(command);
    Q_UNUSED(response);
}
