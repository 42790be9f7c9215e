#pragma once

#include "model/command/Command.h"
#include "model/entity/Contact.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QVariant>

class AbstractPopUp;
class BotProfile;
class ChannelInfo;
class ChannelProfileAdmin;
class ChannelProfileNormal;
class ContactProfile;
class GroupProfile;

// Owns the profile pages (one per kind, refilled for every profile of that kind, hidden
// rather than destroyed), shows the one that fits when the core answers an open-profile
// request, hands every later answer about a profile to its page (each page decides by the
// id it holds whether the answer concerns it) and relays the pages' commands. Pages appear
// as the active popup of the window's popup overlay; a page the overlay took down with an
// earlier window is made again on its next use. One process-wide instance, created on
// first use; GUI thread.
class ProfilesController : public QObject
{
    Q_OBJECT
public:
    static ProfilesController *instance();

    // The contact's page, filled and shown through the popup overlay.
    void showContactProfile(const Contact &contact);
    // The admin page for the owner and admins, the follower page for everybody else; a
    // role outside the known ones opens nothing.
    void showChannelProfile(const ChannelInfo &channel);

    // The largest sizes of the pages: the contact, group and follower pages; the bot page;
    // the admin page.
    QSize pageSize() const { return m_pageSize; }
    QSize botPageSize() const { return m_botPageSize; }
    QSize adminPageSize() const { return m_adminPageSize; }

    ContactProfile *contactProfile();
    GroupProfile *groupProfile();
    ChannelProfileNormal *channelProfileNormal();
    ChannelProfileAdmin *channelProfileAdmin();
    BotProfile *botProfile();

signals:
    void startMessaging(Contact contact);
    void command(Command command, QVariant request);

public slots:
    // Routes an answer by its value; values outside the routing table, and payloads that do
    // not hold the record the value carries, change nothing.
    void processResponse(Command command, QVariant response);

private:
    ProfilesController();

    // Shows page as the active popup unless it already is (then it was refilled in place).
    static void showPage(AbstractPopUp *page);
    template<typename Page>
    Page *page(QPointer<Page> &slot, const QSize &maximum);

    // The routing table's actions, one per kind of answer.
    void contactUpdated(const QVariant &response);
    void lastSeen(const QVariant &response);
    void channelMemberRemoved(const QVariant &response);
    void channelMemberRoleChanged(const QVariant &response);
    void channelMembers(const QVariant &response);
    void channelOpened(const QVariant &response);
    void channelDataUpdated(const QVariant &response);
    // An edit of a channel the service accepted: the admin's page that shows the channel
    // takes the edited record at once.
    void channelEdited(const QVariant &response);
    void groupMembers(const QVariant &response);
    void groupMemberRemovalAnswered(const QVariant &response);
    void groupEdited(const QVariant &response);
    void groupOpened(const QVariant &response);
    void groupDataUpdated(const QVariant &response);
    void muteChanged(const QVariant &response);
    void botDataUpdated(const QVariant &response);
    void botOpened(const QVariant &response);

    QSize m_pageSize;
    QSize m_botPageSize;
    QSize m_adminPageSize;
    QPointer<ContactProfile> m_contactProfile;
    QPointer<GroupProfile> m_groupProfile;
    QPointer<ChannelProfileNormal> m_channelProfileNormal;
    QPointer<ChannelProfileAdmin> m_channelProfileAdmin;
    QPointer<BotProfile> m_botProfile;
};
