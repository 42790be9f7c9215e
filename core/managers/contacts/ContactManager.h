#pragma once

#include "managers/StoredManager.h"
#include "managers/contacts/ContactStore.h"
#include "managers/contacts/SyncChangeData.h"
#include "model/conversation/NotificationMessage.h"
#include "model/entity/Contact.h"
#include "model/entity/GroupInfoMembers.h"
#include "model/entity/Members.h"
#include "model/message/Message.h"
#include "model/message/MessageForwardInfo.h"
#include "webapi/handlers/StarterQueue.h"
#include "xmpp/BlockList.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QStringList>

#include <functional>

class ContactApiHandler;

// Knows people: the signed-in user's own profile, the address-book contacts and the
// profiles of other users met in chats, kept in "contactsDB"; keeps the server's copy of
// the address book in step and fetches profiles, one members request and one forward
// sender at a time. Created and owned by the central manager; core thread.
class ContactManager : public StoredManager
{
    Q_OBJECT

public:
    explicit ContactManager(QObject *parent = nullptr);

    // Asks for the own profile and answers the stored one at once when there is one.
    void initUserProfile();
    // Starts the address-book sync and asks for the profiles of chat partners who are not
    // contacts.
    void requestInitialProfiles(const QStringList &recipientIds);
    // Hands every contact to the conversation list (`allContactsData`).
    void respondAllContacts();
    // Reads the server's copy of the address book ("Sync Get").
    void requestSyncGet();

    // The own profile for the own id, else the contact, else the other profile; false,
    // out untouched, when none holds the id.
    bool findContact(const QString &id, Contact *out) const;
    bool isContact(const QString &id) const { return m_contactList.contains(id); }
    // False, number untouched, when the id is no contact.
    bool contactNumber(const QString &id, QString *number) const;
    // The known record of each id, or an empty one carrying only the id.
    QHash<QString, Contact> contactsForIds(const QStringList &ids) const;
    Contact getUserContact() const { return m_userContact; }

    // Asks the server for users' profiles ("Profile").
    void requestProfile(const QString &id);
    void requestProfiles(const QStringList &ids);
    // Notifies of an incoming one-to-one message once its sender's profile is known.
    void sendNotification(const Message &message);
    // Answers a user forward's origin, fetching the sender's profile when needed.
    void requestForwardInfo(const MessageForwardInfo &info);
    // Sets a known user's blocked flag, stores and announces it and answers `CMD_BlockUser`;
    // false, nothing sent, for an id held nowhere.
    bool setBlocked(const QString &id, bool blocked);
    // Applies the control messages that concern profiles (a user's profile change).
    void processControlMessage(const Message &message);
    // Whether this load found the store new (nothing depends on it yet).
    bool isFirstTimeLaunch() const { return m_firstTimeLaunch; }
    // Tells whether a user id is online by the presence this session received; installed by
    // the central manager, which holds the chat connection. Without it only the own user is.
    void setOnlineCheck(std::function<bool(const QString &)> check) { m_onlineCheck = std::move(check); }

signals:
    void notification(NotificationMessage message);
    void simpleChatAdded(Contact contact, Message message);
    // Every announcement of a changed profile.
    void simpleChatContactData(Contact contact);
    void allContactsData(QHash<QString, Contact> contacts);
    void openProfileResponse(Contact contact);
    void contactAdded(Contact contact);
    void contactUpdated(Contact contact);
    // A message to send over the chat connection (a group control message with its text).
    void sendXMPPMessage(Message message);

public slots:
    void processCommand(Command command, QVariant inputs) override;
    // Opens the database and reads the own profile, the contacts and the other profiles.
    void startLoading() override;
    // Forgets every profile and removes the database.
    void knockStart() override;
    void processReply(ApiProcedure::Type procedure, QJsonObject managerInput) override;
    void result(ApiProcedure::Type pro, int resultCode) override;

    // The user chats of the first conversation list: their profiles are fetched.
    void conversationListInitialUserChats(QStringList ids);
    // A new one-to-one chat, by its first message.
    void recipientAdded(Message message);
    void openUserProfile(QString userId);
    void openProfileContactReceived(Contact contact);
    // Shows group members who are contacts under their address-book names.
    void groupMembersInfoUpdate(GroupInfoMembers info);
    // Makes the blocked flags of the contacts and other profiles follow the server's list.
    void receivedBlockList(BlockList list);
    // Gives a group control message the text that names the user (joined by link, edited
    // the group, left it) and hands it on to be sent.
    void groupFillControlMessageBody(Message message);

private:
    // Loading
    void loadUserProfile();
    void loadContacts();
    void loadAllOtherProfiles();

    // Storing and announcing
    bool updateProfile(Contact contact, bool keepLocal);
    void setUserContact(const Contact &contact);
    void updateContactEntry(Contact contact, bool keepLocal);
    void storeOtherProfile(Contact contact, bool keepLocal);
    void insertIntoContactList(const Contact &contact);
    void addContactToDB(const Contact &contact);
    void announceContactAdded(const Contact &contact);
    void announceContactUpdated(const Contact &contact);
    void announceProfileChanged(const Contact &contact);
    void respondUserContact();

    // The block list and profile changes
    QSet<QString> blockedIds() const;
    QSet<QString> unblockedIds() const;
    void respondBlockState(const QString &id, bool blocked);
    void processUserProfileChangeMessage(const Message &message);
    void applyProfileChange(const QString &memberId, const Profile &profile);

    // The address book
    void addInitialContact(const QString &memberId, const QString &number, const QString &firstName,
                           const QString &lastName, bool sync);
    void addInitialNumber(const QString &number, const QString &firstName, const QString &lastName);
    void updateContact(const QString &memberId, const QString &number, const QString &firstName,
                       const QString &lastName);
    void deleteContact(const QString &id);
    void removeAllContacts();

    // Own profile and account
    void requestUserProfile();
    void requestSetProfile(const Contact &contact);
    // The outcome of the oldest "Set Profile" in flight: an accepted profile becomes the own.
    void applySentProfile(const Contact &sent, bool accepted);
    void processKelvaniId(const QJsonObject &reply);

    // Address-book sync
    void queueSyncChange(SyncChangeData::Action action, const QString &number,
                         const QString &firstName = QString(), const QString &lastName = QString());
    void addSyncChange(const SyncChangeData &change);
    void startSyncChange(const SyncChangeData &change);
    void finishCurrentSyncChange();
    void processSyncChange(const QJsonObject &reply);
    void addContactToContactList(Contact contact, const SyncChangeData &change);
    void updateSyncedContact(Contact contact, const SyncChangeData &change);
    void processSyncGet(const QJsonObject &reply);

    // Members and profile requests
    QList<Contact> processMembers(ApiProcedure::Type procedure, const QJsonObject &reply);
    void addMembersRequest(Members request);
    void queueMembersRequest(const Members &request);
    void runMembers(const Members &request);
    void proceedToMembersRequest(const QList<Contact> &stored);
    void runNextMembersRequest();
    void respondMembers(const Members &answer);
    bool getChatRecipientProfiles(const QStringList &ids);
    void processProfile(const QJsonObject &reply);
    NotificationMessage makeNotification(const Contact &contact, const Message &message) const;
    void respondSelectableContacts();
    void startUpdateMembersInfo();
    void processForwardProfiles(const QJsonObject &reply);
    bool respondForwardInfo(const MessageForwardInfo &forward, const Contact &contact);
    void requestForwardProfile(const MessageForwardInfo &forward);
    void nextForwardRequest();

    StarterQueue<SyncChangeData> m_syncChanges;
    StarterQueue<MessageForwardInfo> m_forwardRequests;
    ContactApiHandler *m_contactApiHandler = nullptr;
    QHash<QString, Contact> m_contactList;
    Contact m_userContact;
    std::function<bool(const QString &)> m_onlineCheck;
    // The own profiles sent with "Set Profile" and not answered yet, in the order sent.
    QList<Contact> m_pendingProfiles;
    QHash<QString, Contact> m_loadedProfiles;
    ContactStore m_store;
    bool m_firstTimeLaunch = false;
    StarterQueue<Members> m_membersRequests;
    QSet<QString> m_requestedRecipientIds;
    Message m_messageForNotif;
};
