/*
 * Keeps the user's own profile, the address book and the profiles of other users in memory and in
 * a store, in step with the web API. Commands become requests, and the replies are sorted by
 * procedure, merged into the held records and announced by signals. A record's id decides where it
 * belongs: own profile, contact or other user. Address-book changes, member requests and forward
 * lookups each wait in a queue with one request in flight, because a reply is matched to its
 * queue's current entry. Success and failure must therefore both finish that entry, or the queue
 * stops.
 */
#include "managers/contacts/ContactManager.h"

#include "model/conversation/ConversationType.h"
#include "model/message/ForwardInfo.h"
#include "model/message/MessageEnums.h"
#include "model/control/CloudContact.h"
#include "model/control/UserProfileChangeMessage.h"
#include "model/entity/Profile.h"
#include "model/message/MessageMinorType.h"
#include "platform/Logger.h"
#include "runtime/Globals.h"
#include "runtime/SettingsStore.h"
#include "webapi/ApiKeys.h"
#include "webapi/ApiResultCode.h"
#include "webapi/ApiTrace.h"
#include "webapi/handlers/ContactApiHandler.h"

#include <QJsonArray>

namespace {

const QString kDatabaseName = QStringLiteral("contactsDB");
// The requester of the profiles that the address-book sync fetches: no conversation has
// this id, and its answer stays inside this manager.
const QString kSyncRequester = QStringLiteral("\u0001contact-sync");

// An empty id is never the own one. Without the first test it would match while no user name is
// set, and a record without an id would pass for the user's profile.
bool isOwnId(const QString &id)
{
    return !id.isEmpty() && id == Globals::userName();
}

QJsonArray idArray(const QStringList &ids)
{
    return QJsonArray::fromStringList(ids);
}

// A phone number as the server writes it: text, or a whole JSON number.
QString numberText(const QJsonValue &value)
{
    // Going through qint64 keeps all the digits: 15550100123 stays "15550100123", while
    // QString::number on the double itself would give "1.55501e+10". A double holds whole numbers
    // exactly up to 2^53, which is more digits than a phone number has.
    if (value.isDouble())
        return QString::number(qint64(value.toDouble()));
    // A value that is neither text nor a number, a missing one included, gives an empty string.
    return value.toString();
}

// The accepted users of a reply's "Members", in reply order; a "PhoneNo" beside a member
// becomes its number when asked for.
QList<Contact> readMembers(ApiProcedure::Type procedure, const QJsonObject &reply, bool withPhone = false)
{
    QList<Contact> members;
    const QJsonValue value = reply.value(ApiKeys::Members);
    if (!value.isArray()) {
        // A reply without the key counts as an empty list and is not traced; only a value of the
        // wrong type is.
        if (!value.isUndefined())
            ApiTrace::wrongType(procedure, ApiKeys::Members);
        return members;
    }
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array) {
        Contact contact;
        // One bad element is traced and skipped, so the rest of the reply still counts.
        if (!element.isObject() || !contact.fromJson(element.toObject())) {
            ApiTrace::rejectedRecord(procedure, "member");
            continue;
        }
        if (withPhone)
            contact.setNumber(numberText(element.toObject().value(ApiKeys::PhoneNo)));
        members.append(contact);
    }
    return members;
}

} // namespace

// The base class is built before the members, so database() can be handed to the store here. The
// API handler's start signal is passed on as this manager's own, so its requests leave the same
// way as those sent from here.
ContactManager::ContactManager(QObject *parent)
    : StoredManager(kDatabaseName, parent)
    , m_contactApiHandler(new ContactApiHandler(this))
    , m_store(database())
{
    connect(m_contactApiHandler, &ApiStarterBase::start, this, &AbstractManager::start);
    connect(m_contactApiHandler, &ContactApiHandler::openProfileContactReceived, this,
            &ContactManager::openProfileContactReceived);
}

// ---- Protocol -------------------------------------------------------------------------

void ContactManager::processCommand(Command command, QVariant inputs)
{
    // A variant that holds another type gives a default Contact. The commands that take a text or
    // a Members record therefore read `inputs` themselves and leave this value alone.
    const Contact contact = qvariant_cast<Contact>(inputs);
    switch (command) {
    case CMD_GetMyProfile:
        respondUserContact();
        break;
    case CMD_UserProfile:
        requestUserProfile();
        break;
    case CMD_SetProfile:
        requestSetProfile(contact);
        break;
    case CMD_SetKelvaniId:
        emit start(ApiProcedure::KelvaniIdSet, {{ApiKeys::KelvaniId, inputs.toString()}});
        break;
    case CMD_GetKelvaniId:
        emit start(ApiProcedure::KelvaniIdGet);
        break;
    case CMD_AddContact:
        // The last argument asks for the change to be sent to the server too. Entries that come
        // from the server are added with false.
        addInitialContact(contact.memberID(), contact.number(), contact.firstName(), contact.lastName(), true);
        break;
    case CMD_EditContact:
        updateContact(contact.memberID(), contact.number(), contact.firstName(), contact.lastName());
        break;
    case CMD_DeleteContact:
        deleteContact(contact.memberID());
        break;
    case CMD_GetContacts:
        respondAllContacts();
        break;
    case CMD_GetMembersInfo:
        addMembersRequest(qvariant_cast<Members>(inputs));
        break;
    case CMD_DeactivateUser:
        emit start(ApiProcedure::DeactivateUser);
        break;
    case CMD_UserOpenProfile:
        openUserProfile(inputs.toString());
        break;
    case CMD_GetSelectableContacts:
        startUpdateMembersInfo();
        break;
    default:
        break;
    }
}

// Fills memory from the device. The database is named before anything is read, the id lists are
// read before the records they name, and the contacts come before the other profiles, because
// loadAllOtherProfiles checks its ids against the contact list.
void ContactManager::startLoading()
{
    m_contactList.clear();
    m_loadedProfiles.clear();
    database().setDBName(databaseName(), true);
    m_store.readIds();
    loadUserProfile();
    loadContacts();
    loadAllOtherProfiles();
    m_firstTimeLaunch = m_store.checkFirstTimeLaunch();
    emit loadingFinished();
}

// Empties the held records before the base class takes its step, then reads the id lists again.
// The records those lists name are not loaded here; startLoading does that.
void ContactManager::knockStart()
{
    m_contactList.clear();
    m_loadedProfiles.clear();
    m_userContact.clear();
    StoredManager::knockStart();
    m_store.readIds();
}

// The procedure tells what a reply is for, not its content: several of them carry the same
// "Members" list, but each has its own audience for the result. Procedures not named here belong
// to the API handler.
void ContactManager::processReply(ApiProcedure::Type procedure, QJsonObject managerInput)
{
    switch (procedure) {
    case ApiProcedure::SetProfile:
        // The new profile is fetched again, so that what is kept is the server's version of it and
        // not only the texts that were sent.
        requestUserProfile();
        break;
    case ApiProcedure::DeactivateUser:
        removeAllContacts();
        break;
    case ApiProcedure::UserProfile:
        processMembers(procedure, managerInput);
        // Answers with the held profile even when the reply had no usable member.
        respondUserContact();
        break;
    case ApiProcedure::Profile:
        processProfile(managerInput);
        break;
    case ApiProcedure::ProfileAsForwardDetail:
        processForwardProfiles(managerInput);
        break;
    case ApiProcedure::ConversationProfile:
        for (const Contact &contact : processMembers(procedure, managerInput))
            emit simpleChatContactData(contact);
        break;
    case ApiProcedure::MembersInfo:
        proceedToMembersRequest(processMembers(procedure, managerInput));
        break;
    case ApiProcedure::UpdateMembersInfo:
        processMembers(procedure, managerInput);
        respondSelectableContacts();
        break;
    case ApiProcedure::SyncGet:
        processSyncGet(managerInput);
        break;
    case ApiProcedure::SyncChanges:
        processSyncChange(managerInput);
        break;
    case ApiProcedure::KelvaniIdGet:
        processKelvaniId(managerInput);
        break;
    default:
        m_contactApiHandler->processReply(procedure, managerInput);
        break;
    }
}

void ContactManager::result(ApiProcedure::Type pro, int resultCode)
{
    const bool failed = resultCode != ApiResultCode::Success;
    switch (pro) {
    case ApiProcedure::SetProfile:
        emit commandResponse(CMD_SetProfile, resultCode);
        // Results are matched to the sent profiles by order: the oldest waiting one belongs to
        // this result. It is taken off on failure too, or the next result would be paired with the
        // wrong profile.
        if (!m_pendingProfiles.isEmpty())
            applySentProfile(m_pendingProfiles.takeFirst(), !failed);
        break;
    case ApiProcedure::ProfileAsForwardDetail:
        // Only a failure moves the queue on here. After a success processForwardProfiles does it,
        // and doing it twice would end a request that has not been answered yet. The same holds
        // for the address-book changes below.
        if (failed)
            nextForwardRequest();
        break;
    case ApiProcedure::SyncChanges:
        if (failed)
            finishCurrentSyncChange();
        break;
    default:
        m_contactApiHandler->result(pro, resultCode);
        // The request in flight ends without an answer; the next one may still succeed.
        if (pro == ApiProcedure::MembersInfo && failed)
            runNextMembersRequest();
        // The waiting message is dropped with its failed request. If it stayed, sendNotification
        // would take the profile as already asked for, and the same sender's next message would
        // not ask again.
        if (pro == ApiProcedure::Profile && failed)
            m_messageForNotif.clear();
        break;
    }
}

// ---- Loading --------------------------------------------------------------------------

void ContactManager::loadUserProfile()
{
    // The stored profile is used as it is; the server is asked only when none can be read.
    Contact contact;
    if (m_store.loadUserProfile(&contact))
        m_userContact = contact;
    else
        requestUserProfile();
}

void ContactManager::loadContacts()
{
    const QStringList ids = m_store.contactIds();
    m_contactList.reserve(ids.size());
    for (const QString &id : ids) {
        Contact contact;
        // An id whose record cannot be read is passed over and stays in the stored list.
        if (m_store.loadContact(id, &contact))
            insertIntoContactList(contact);
    }
}

// Must run after loadContacts. An id found in both lists is a contact: its entry among the other
// profiles is removed from the store, so that a user is not loaded twice.
void ContactManager::loadAllOtherProfiles()
{
    const QStringList ids = m_store.otherProfileIds();
    for (const QString &id : ids) {
        Contact contact;
        if (!m_store.loadContact(id, &contact))
            continue;
        if (m_contactList.contains(contact.memberID())) {
            m_store.removeOtherProfileId(id);
            continue;
        }
        contact.setIsMyContact(false);
        m_loadedProfiles.insert(contact.memberID(), contact);
    }
}

// ---- Looking up -----------------------------------------------------------------------

bool ContactManager::findContact(const QString &id, Contact *out) const
{
    // The own id is looked up first and is found even while the own profile is still empty. For an
    // unknown id the function returns false and leaves *out untouched, so callers can prepare a
    // fallback in it.
    if (isOwnId(id)) {
        *out = m_userContact;
        return true;
    }
    auto found = m_contactList.constFind(id);
    if (found == m_contactList.constEnd()) {
        found = m_loadedProfiles.constFind(id);
        if (found == m_loadedProfiles.constEnd())
            return false;
    }
    *out = *found;
    return true;
}

bool ContactManager::contactNumber(const QString &id, QString *number) const
{
    // Looks in the address book only: the other profiles are stored without a number.
    const auto found = m_contactList.constFind(id);
    if (found == m_contactList.constEnd())
        return false;
    *number = found->number();
    return true;
}

QHash<QString, Contact> ContactManager::contactsForIds(const QStringList &ids) const
{
    QHash<QString, Contact> contacts;
    for (const QString &id : ids) {
        Contact contact;
        // An unknown user still gets an entry, a bare contact with just the id, so the caller
        // finds each id it asked for. An id given twice takes one entry.
        if (!findContact(id, &contact))
            contact.setMemberID(id);
        contacts.insert(id, contact);
    }
    return contacts;
}

void ContactManager::respondAllContacts()
{
    emit allContactsData(m_contactList);
}

// ---- Storing and announcing -----------------------------------------------------------

bool ContactManager::updateProfile(Contact contact, bool keepLocal)
{
    // Sends the record to the one place its id belongs to. The result tells processProfile whether
    // more is to be done: true for the own profile and for contacts, false for another user. With
    // `keepLocal` the data that only this client holds is carried over from the held record;
    // callers that have just changed such data must pass false, or the old values come back.
    if (isOwnId(contact.memberID())) {
        setUserContact(contact);
        return true;
    }
    if (m_contactList.contains(contact.memberID())) {
        updateContactEntry(contact, keepLocal);
        return true;
    }
    storeOtherProfile(contact, keepLocal);
    return false;
}

// The one way by which a changed own profile is kept, saved and announced. The phone number comes
// from the settings when they have one and then replaces whatever number the given record carries.
void ContactManager::setUserContact(const Contact &contact)
{
    m_userContact = contact;
    QString phone;
    if (SettingsStore::instance()->getSetting(ApiKeys::PhoneNo, phone))
        m_userContact.setNumber(phone);
    m_userContact.setIsMyContact(true);
    m_store.saveUserProfile(m_userContact);
    emit simpleChatContactData(contact);
    respondUserContact();
}

void ContactManager::updateContactEntry(Contact contact, bool keepLocal)
{
    const QString id = contact.memberID();
    // `wasHeld` is settled before the insertion below, which puts the id into the list and would
    // make a new contact look like an old one. The held values are also read before they are
    // overwritten.
    const auto held = m_contactList.constFind(id);
    const bool wasHeld = held != m_contactList.constEnd();
    // The server's profile carries none of the address-book data.
    if (keepLocal && wasHeld)
        contact.setDetails(held->number(), held->firstName(), held->lastName(), held->mute(), held->blocked());
    // The announcements read the record back from the list because the insertion marks it as the
    // user's contact, and the local copy lacks that mark.
    insertIntoContactList(contact);
    addContactToDB(contact);
    if (wasHeld)
        announceContactUpdated(m_contactList.value(id));
    else
        announceContactAdded(m_contactList.value(id));
}

// Keeps a user who is not in the address book. Number and names are cleared, and only the mute and
// blocked flags can survive from the held record, since the server's profile does not carry them.
void ContactManager::storeOtherProfile(Contact contact, bool keepLocal)
{
    const QString id = contact.memberID();
    const auto held = m_loadedProfiles.constFind(id);
    if (keepLocal && held != m_loadedProfiles.constEnd()) {
        contact.setMute(held->mute());
        contact.setBlocked(held->blocked());
    }
    contact.clearAddressBookFields();
    contact.setIsMyContact(false);
    m_loadedProfiles.insert(id, contact);
    // The id is listed only once its record is written, so a failed write adds no entry without a
    // record. Memory and views get the new profile either way.
    if (m_store.storeContact(contact))
        m_store.addOtherProfileId(id);
    announceProfileChanged(contact);
}

void ContactManager::insertIntoContactList(const Contact &contact)
{
    // QHash::insert returns an iterator to the stored value, so the mark is set on the copy in the
    // list and the caller's record stays as it was.
    m_contactList.insert(contact.memberID(), contact)->setIsMyContact(true);
}

// The id leaves the list of other profiles before it joins that of the contacts, so one user does
// not stand in both.
void ContactManager::addContactToDB(const Contact &contact)
{
    m_store.removeOtherProfileId(contact.memberID());
    if (m_store.storeContact(contact))
        m_store.addContactId(contact.memberID());
}

// Contact changes go out twice: once for those who follow the address book, once as
// simpleChatContactData for the user's chat. The two functions below follow the same pattern, the
// last with a command response in place of a contact signal.
void ContactManager::announceContactAdded(const Contact &contact)
{
    emit contactAdded(contact);
    emit simpleChatContactData(contact);
}

void ContactManager::announceContactUpdated(const Contact &contact)
{
    emit contactUpdated(contact);
    emit simpleChatContactData(contact);
}

void ContactManager::announceProfileChanged(const Contact &contact)
{
    emit commandResponse(CMD_ContactChanged, QVariant::fromValue(contact));
    emit simpleChatContactData(contact);
}

void ContactManager::respondUserContact()
{
    emit commandResponse(CMD_GetMyProfile, QVariant::fromValue(m_userContact));
}

// ---- The address book -----------------------------------------------------------------

void ContactManager::addInitialContact(const QString &memberId, const QString &number, const QString &firstName,
                                       const QString &lastName, bool sync)
{
    // The user's own number does not become a contact.
    if (number == m_userContact.number())
        return;
    // Without a member id there is no key to hold the contact under. The number goes to the server
    // alone, and the contact appears when the answer names its user.
    if (memberId.isEmpty()) {
        addInitialNumber(number, firstName, lastName);
        return;
    }
    Contact contact;
    const auto held = m_contactList.constFind(memberId);
    if (held == m_contactList.constEnd()) {
        contact = Contact(memberId, number, firstName, lastName);
        if (sync)
            queueSyncChange(SyncChangeData::Add, number, firstName, lastName);
    } else {
        // A contact held already is only renamed: its number, pictures and flags stay as they are,
        // while the change sent to the server names the number that was given.
        contact = *held;
        contact.setName(firstName, lastName);
        if (sync)
            queueSyncChange(SyncChangeData::Update, number, firstName, lastName);
    }
    // False, because the record already has the new names. With true, updateContactEntry would
    // copy the old names from the held record over them.
    updateContactEntry(contact, false);
}

void ContactManager::addInitialNumber(const QString &number, const QString &firstName, const QString &lastName)
{
    // Nothing is shown until the server answers the change with the user behind the number.
    if (number.isEmpty() || (firstName.isEmpty() && lastName.isEmpty()))
        return;
    // The answer comes to processSyncChange, which adds the contact with the names kept in this
    // change.
    queueSyncChange(SyncChangeData::Add, number, firstName, lastName);
}

void ContactManager::updateContact(const QString &memberId, const QString &number, const QString &firstName,
                                   const QString &lastName)
{
    // Changes the held record in place, so only the record has to be written: its id is in the
    // stored list already. A member who is not a contact yet is handed to addInitialContact, which
    // queues an Add instead of an Update.
    const auto held = m_contactList.find(memberId);
    if (held == m_contactList.end()) {
        addInitialContact(memberId, number, firstName, lastName, true);
        return;
    }
    held->setName(firstName, lastName);
    m_store.storeContact(*held);
    // The server matches its answer by phone number, so the change names the number the
    // address book holds for this contact.
    const QString changeNumber = held->number().isEmpty() ? number : held->number();
    queueSyncChange(SyncChangeData::Update, changeNumber, firstName, lastName);
    announceContactUpdated(*held);
}

// Takes the contact off the address book at once, without waiting for the server. The stored id
// goes first, even when no contact is held in memory under it.
void ContactManager::deleteContact(const QString &id)
{
    m_store.removeContactId(id);
    const auto held = m_contactList.constFind(id);
    if (held == m_contactList.constEnd())
        return;
    // A copy is needed: erasing the entry ends the life of the record the iterator points to, and
    // its number and flags are still used below.
    const Contact contact = *held;
    m_contactList.erase(held);
    queueSyncChange(SyncChangeData::Delete, contact.number());
    // The user stays known, as another user's profile with its flags.
    storeOtherProfile(contact, true);
    // The answer carries the record as it is kept now, among the other profiles, with number and
    // names cleared.
    emit commandResponse(CMD_DeleteContact, QVariant::fromValue(m_loadedProfiles.value(id)));
}

// Runs when the account has been deactivated. Only the address book is emptied; the other users'
// profiles stay, and no contact is announced as deleted.
void ContactManager::removeAllContacts()
{
    for (auto it = m_contactList.cbegin(); it != m_contactList.cend(); ++it)
        m_store.removeContact(it.key());
    m_contactList.clear();
}

// ---- Own profile and account ----------------------------------------------------------

void ContactManager::initUserProfile()
{
    // Asks for a fresh profile and shows the held one meanwhile. While none is held, the first
    // answer is the one that follows the server's reply.
    requestUserProfile();
    if (!m_userContact.isEmpty())
        respondUserContact();
}

void ContactManager::requestUserProfile()
{
    emit start(ApiProcedure::UserProfile);
}

void ContactManager::applySentProfile(const Contact &sent, bool accepted)
{
    // Without the own profile yet, the refreshed one that follows brings everything.
    if (!accepted || m_userContact.isEmpty())
        return;
    // The server took these texts and pictures: every view of the own profile (the drawer,
    // the settings header) shows them now, not only once the refreshed profile comes.
    Contact updated = m_userContact;
    updated.setNickname(sent.nickname());
    updated.setMotto(sent.motto());
    updated.setAvatarThumbnailURL(sent.avatarThumbnailURL());
    updated.setAvatarURL(sent.avatarURL());
    updated.setKelvaniId(sent.kelvaniId());
    setUserContact(updated);
}

void ContactManager::requestSetProfile(const Contact &contact)
{
    // Put in the queue before the request starts, in the order of sending, because result() takes
    // the profiles off in that order.
    m_pendingProfiles << contact;
    emit start(ApiProcedure::SetProfile, {
                                                 {ApiKeys::Nickname, contact.nickname()},
                                                 {ApiKeys::Motto, contact.motto()},
                                                 {ApiKeys::AvatarThumbnailURL, contact.avatarThumbnailURL()},
                                                 {ApiKeys::AvatarURL, contact.avatarURL()},
                                                 {ApiKeys::KelvaniId, contact.kelvaniId()},
                                         });
}

void ContactManager::processKelvaniId(const QJsonObject &reply)
{
    // Going through QVariant accepts the id as text or as a number; QJsonValue::toString would
    // give an empty text for a number.
    const QString id = reply.value(ApiKeys::KelvaniId).toVariant().toString();
    emit commandResponse(CMD_GetKelvaniId, id);
    m_userContact.setKelvaniId(id);
    // Saves the profile with the id and announces it, so the views of the own profile follow the
    // same way as after any other change.
    setUserContact(m_userContact);
}

// ---- The block list and profile changes ----------------------------------------------

bool ContactManager::setBlocked(const QString &id, bool blocked)
{
    // Works for contacts and for other known users alike. An unknown id gives false, and nothing
    // is stored or answered.
    Contact contact;
    if (!findContact(id, &contact))
        return false;
    contact.setBlocked(blocked);
    // Must be false: with `keepLocal` the held record's old blocked flag would be copied over the
    // one just set.
    updateProfile(contact, false);
    respondBlockState(id, blocked);
    return true;
}

// The answer is a Contact used as a small record: the user's id travels in its number field,
// beside the flag. Whoever reads it must not look for the id in memberID.
void ContactManager::respondBlockState(const QString &id, bool blocked)
{
    Contact state;
    state.setNumber(id);
    state.setBlocked(blocked);
    emit commandResponse(CMD_BlockUser, QVariant::fromValue(state));
}

QSet<QString> ContactManager::blockedIds() const
{
    QSet<QString> ids;
    // Both maps count, as a user can be blocked without being a contact.
    for (const QHash<QString, Contact> *held : {&m_contactList, &m_loadedProfiles}) {
        for (const Contact &contact : *held) {
            if (contact.blocked())
                ids.insert(contact.memberID());
        }
    }
    return ids;
}

QSet<QString> ContactManager::unblockedIds() const
{
    QSet<QString> ids;
    for (const QHash<QString, Contact> *held : {&m_contactList, &m_loadedProfiles}) {
        for (const Contact &contact : *held) {
            if (!contact.blocked())
                ids.insert(contact.memberID());
        }
    }
    return ids;
}

// Brings the held flags in line with the server's list and touches only the users that differ, so
// the rest are neither written nor announced again. Example: with u1 blocked and u2 not, the list
// {u2, u3} blocks u2 and unblocks u1; u3 is unknown here and is passed over.
void ContactManager::receivedBlockList(BlockList list)
{
    const QStringList numbers = list.blockedNumbers();
    const QSet<QString> listed(numbers.cbegin(), numbers.cend());
    // Both sets are taken before the first change. setBlocked writes to the maps they are read
    // from, and a user blocked in the first loop must not turn up in the second.
    const QSet<QString> blocked = blockedIds();
    const QSet<QString> unblocked = unblockedIds();
    for (const QString &id : unblocked) {
        if (listed.contains(id))
            setBlocked(id, true);
    }
    for (const QString &id : blocked) {
        if (!listed.contains(id))
            setBlocked(id, false);
    }
}

void ContactManager::groupFillControlMessageBody(Message message)
{
    // Fixed English texts: every member's client shows them as they are sent.
    static const struct {
        int minorType;
        const char *prefix;
        const char *suffix;
    } kTexts[] = {
        {MessageMinorType::GroupJoinByLink, "", " joined the group via invite link"},
        {MessageMinorType::GroupChangeMetadata, "Group edited by ", ""},
        {MessageMinorType::GroupLeave, "", " left the group"},
    };
    const QString nickname = m_userContact.profile().nickname();
    // The first text of the same minor type is used. With the nickname "Ann", GroupLeave gives
    // "Ann left the group" and GroupChangeMetadata gives "Group edited by Ann". A message of
    // another type keeps the body it came with and is sent all the same.
    for (const auto &text : kTexts) {
        if (text.minorType == message.minorType()) {
            message.setMessageBody(QLatin1String(text.prefix) + nickname + QLatin1String(text.suffix));
            break;
        }
    }
    emit sendXMPPMessage(message);
}

void ContactManager::processControlMessage(const Message &message)
{
    // Offered messages of any kind; all but profile changes pass without effect.
    if (message.isControlMessage() && message.minorType() == MessageMinorType::UserProfileChange)
        processUserProfileChangeMessage(message);
}

void ContactManager::processUserProfileChangeMessage(const Message &message)
{
    if (message.minorType() != MessageMinorType::UserProfileChange)
        return;
    const UserProfileChangeMessage change(message);
    if (change.isEmpty())
        return;
    const QString memberId = change.secondaryUsername();
    // The stanza's sender is the chat of an incoming message; the account's own copy names
    // the chat it went to, which is also the message's addressee. No sender at all is the
    // server. Anyone else could rewrite a contact's name and picture at will.
    const QString sender = message.from();
    const bool ownCopy = !sender.isEmpty() && sender == message.messageUsername();
    // Example: a change of u1 is taken from u1, from the account's own copy and from a message
    // without a sender, but refused when u2 sends it.
    if (!sender.isEmpty() && !ownCopy && sender != memberId) {
        KLOG(Logger::Warning, QStringLiteral("refused a change of %1 from %2")
                                      .arg(memberId, sender));
        return;
    }
    Contact known;
    // The lookup serves only as a test that the user is known; the record itself is not used.
    if (!findContact(memberId, &known))
        return;
    Profile profile;
    profile.fromJson(change.profileData());
    applyProfileChange(memberId, profile);
}

void ContactManager::applyProfileChange(const QString &memberId, const Profile &profile)
{
    if (memberId.isEmpty())
        return;
    // Only a contact is changed here. For another known user, or for the own profile when it is
    // not in the address book, this lookup finds nothing and the change ends.
    const auto held = m_contactList.find(memberId);
    if (held == m_contactList.end())
        return;
    // Replaces just the fields that come from the user's profile. Number, address-book names and
    // the mute and blocked flags belong to this client and stay.
    held->setKelvaniId(profile.kelvaniId());
    held->setNickname(profile.nickname());
    held->setMotto(profile.motto());
    held->setAvatarURL(profile.avatarURL());
    held->setAvatarThumbnailURL(profile.avatarThumbnailURL());
    m_store.storeContact(*held);
    announceContactUpdated(*held);
}

// ---- Opening a profile ----------------------------------------------------------------

void ContactManager::openUserProfile(QString userId)
{
    Contact known;
    // A known user's profile opens at once from memory. The request goes out in either case, and
    // its answer opens the profile again with fresh data in openProfileContactReceived.
    if (findContact(userId, &known))
        emit openProfileResponse(known);
    m_contactApiHandler->startUserOpenProfile(userId);
}

void ContactManager::openProfileContactReceived(Contact contact)
{
    if (contact.isEmpty())
        return;
    updateProfile(contact, true);
    // Read back after storing, since the server's record lacks the number, names and flags that
    // updateProfile has merged in.
    Contact stored;
    if (findContact(contact.memberID(), &stored))
        emit openProfileResponse(stored);
}

// ---- Address-book sync ----------------------------------------------------------------

void ContactManager::requestSyncGet()
{
    emit start(ApiProcedure::SyncGet);
}

void ContactManager::queueSyncChange(SyncChangeData::Action action, const QString &number,
                                     const QString &firstName, const QString &lastName)
{
    const SyncChangeData change(action, number, firstName, lastName);
    // An empty change is dropped here, so callers need not check what they pass.
    if (!change.isEmpty())
        addSyncChange(change);
}

void ContactManager::addSyncChange(const SyncChangeData &change)
{
    if (change.isEmpty())
        return;
    // push tells whether the change is the one to send now; otherwise it waits until
    // finishCurrentSyncChange reaches it. Changes go out one at a time, as a reply is matched to
    // the current one.
    if (m_syncChanges.push(change))
        startSyncChange(change);
}

void ContactManager::startSyncChange(const SyncChangeData &change)
{
    emit start(ApiProcedure::SyncChanges, {{ApiKeys::ContactChangesList, QJsonArray{change.toJson()}}});
}

// Ends the change in flight, answered or failed, and sends the next one if there is one.
void ContactManager::finishCurrentSyncChange()
{
    m_syncChanges.finishCurrent();
    if (m_syncChanges.advance([](const SyncChangeData &change) { return change.isEmpty(); }))
        startSyncChange(m_syncChanges.current());
}

void ContactManager::processSyncChange(const QJsonObject &reply)
{
    // The phone numbers are read too, because the two functions that apply the answer compare them
    // with the number of the change.
    const QList<Contact> members = readMembers(ApiProcedure::SyncChanges, reply, true);
    const SyncChangeData change = m_syncChanges.current();
    // Only the first member answers the change; a Delete answered with one changes
    // nothing, as the contact left when the change was queued.
    if (!members.isEmpty() && !members.first().isEmpty()) {
        if (change.action() == SyncChangeData::Add)
            addContactToContactList(members.first(), change);
        else if (change.action() == SyncChangeData::Update)
            updateSyncedContact(members.first(), change);
    }
    // Runs whatever the reply held, an empty one included; without it the waiting changes would
    // never be sent.
    finishCurrentSyncChange();
}

void ContactManager::addContactToContactList(Contact contact, const SyncChangeData &change)
{
    // The number ties the answer to the change. A member with another number would otherwise be
    // given the names meant for someone else.
    if (contact.number() != change.number()) {
        KLOG(Logger::Warning, QStringLiteral("answer for another number ignored"));
        return;
    }
    const auto held = m_contactList.constFind(contact.memberID());
    // The server's record does not bring the user's flags, so they come from the held contact. One
    // that is not held yet starts neither muted nor blocked.
    const bool mute = held != m_contactList.constEnd() && held->mute();
    const bool blocked = held != m_contactList.constEnd() && held->blocked();
    contact.setDetails(change.number(), change.firstName(), change.lastName(), mute, blocked);
    // Number, names and flags were just set from the change, so nothing is to be carried over from
    // the held record.
    updateContactEntry(contact, false);
}

void ContactManager::updateSyncedContact(Contact contact, const SyncChangeData &change)
{
    if (contact.number() != change.number()) {
        KLOG(Logger::Warning, QStringLiteral("answer for another number ignored"));
        return;
    }
    const auto held = m_contactList.constFind(contact.memberID());
    // A contact that is no longer held is added anew. That queues an Add, which waits behind the
    // changes already there, as the present one is finished only after this returns.
    if (held == m_contactList.constEnd()) {
        addInitialContact(contact.memberID(), change.number(), change.firstName(), change.lastName(), true);
        return;
    }
    contact.setDetails(change.number(), change.firstName(), change.lastName(), held->mute(), held->blocked());
    updateContactEntry(contact, false);
}

// Takes the server's address book: entries without a registered user are left out, new ones become
// contacts, and those held already keep their local names. Profiles are then fetched for all the
// registered ones, because an entry brings only a user name, a number and a name.
void ContactManager::processSyncGet(const QJsonObject &reply)
{
    QStringList usernames;
    const QJsonArray entries = reply.value(ApiKeys::Contacts).toArray();
    for (const QJsonValue &entry : entries) {
        CloudContact cloud;
        if (!cloud.fromJson(entry.toObject())) {
            ApiTrace::rejectedRecord(ApiProcedure::SyncGet, "address-book entry");
            continue;
        }
        if (!cloud.isRegistered())
            continue;
        if (!m_contactList.contains(cloud.username()))
            addInitialContact(cloud.username(), cloud.number(), cloud.name(), QString(), false);
        usernames.append(cloud.username());
    }
    if (usernames.isEmpty())
        return;
    // Through the members queue, so that its reply is not taken for another request's.
    Members fetch;
    fetch.setRequesterId(kSyncRequester);
    fetch.insertNumbers(usernames);
    queueMembersRequest(fetch);
}

// ---- Members and profile requests -----------------------------------------------------

QList<Contact> ContactManager::processMembers(ApiProcedure::Type procedure, const QJsonObject &reply)
{
    // Stores the members of a reply and returns them as they are held afterwards, with the local
    // data merged in. Callers announce these records and not the server's, which lack names and
    // flags.
    QList<Contact> stored;
    for (const Contact &member : readMembers(procedure, reply)) {
        updateProfile(member, true);
        Contact record;
        if (findContact(member.memberID(), &record))
            stored.append(record);
    }
    return stored;
}

void ContactManager::addMembersRequest(Members request)
{
    if (request.isEmpty()) {
        KLOG(Logger::Warning, QStringLiteral("request without requester dropped"));
        return;
    }
    // Empty ids are taken out first, so that a request made of nothing else ends here without
    // being sent.
    request.removeNumber(QString());
    if (request.numberCount() == 0)
        return;

    Members known;
    known.setRequesterId(request.requesterId());
    // Splits the request in two. Example: for u1, u2 and u3 with only u1 known, the requester gets
    // u1 at once and a second answer with u2 and u3 once the server has replied. A requester must
    // therefore be ready for more than one answer.
    for (const QString &id : request.numberList()) {
        Contact contact;
        if (findContact(id, &contact)) {
            known.insertNumber(id);
            known.insertProfile(contact);
            request.removeNumber(id);
        }
    }
    if (known.numberCount() > 0)
        respondMembers(known);
    if (request.numberCount() > 0)
        queueMembersRequest(request);
}

void ContactManager::queueMembersRequest(const Members &request)
{
    // A waiting request of the same requester takes the ids and keeps its place; the one
    // in flight is not merged with.
    Members *waiting = m_membersRequests.findWaiting(
            [&request](const Members &queued) { return queued.requesterId() == request.requesterId(); });
    if (waiting) {
        // Example: a waiting request for u1 and u2 joined by one for u2 and u3 asks for u1, u2 and
        // u3 once. The request in flight cannot grow like this, as its ids have been sent.
        waiting->uniteNumbers(request.numbers());
        return;
    }
    if (m_membersRequests.push(request))
        runMembers(request);
}

void ContactManager::runMembers(const Members &request)
{
    emit start(ApiProcedure::MembersInfo, {{ApiKeys::ContactList, idArray(request.numberList())}});
}

// Answers the request in flight with the profiles just stored. A reply that comes while nothing is
// in flight has no requester; its members are stored by then, and nothing more is done.
void ContactManager::proceedToMembersRequest(const QList<Contact> &stored)
{
    if (m_membersRequests.isIdle())
        return;
    Members answer = m_membersRequests.current();
    const QSet<QString> asked = answer.numbers();
    for (const Contact &contact : stored) {
        // Members nobody asked for are left out of the answer. An id the server gave no profile
        // for stays in the answer's ids without one.
        if (asked.contains(contact.memberID()))
            answer.insertProfile(contact);
    }
    // The address-book sync has no one to answer: its profiles were stored and announced before
    // this point.
    if (answer.requesterId() != kSyncRequester)
        respondMembers(answer);
    runNextMembersRequest();
}

// Must run once for each request, after its answer or its failure. A second call would end the
// following request before its reply came.
void ContactManager::runNextMembersRequest()
{
    m_membersRequests.finishCurrent();
    if (m_membersRequests.advance())
        runMembers(m_membersRequests.current());
}

void ContactManager::respondMembers(const Members &answer)
{
    emit commandResponse(CMD_GetMembersInfo, QVariant::fromValue(answer));
}

void ContactManager::requestInitialProfiles(const QStringList &recipientIds)
{
    requestSyncGet();
    QStringList unknown;
    for (const QString &id : recipientIds) {
        // Contacts are left to the address-book sync started above; only partners outside the
        // address book are asked for here.
        if (!m_contactList.contains(id))
            unknown.append(id);
    }
    getChatRecipientProfiles(unknown);
}

bool ContactManager::getChatRecipientProfiles(const QStringList &ids)
{
    if (ids.isEmpty())
        return false;
    // Remembered so that processProfile can tell these partners from users whose profile was
    // wanted for something else. False means that nothing was asked for.
    for (const QString &id : ids)
        m_requestedRecipientIds.insert(id);
    requestProfiles(ids);
    return true;
}

void ContactManager::requestProfile(const QString &id)
{
    if (!id.isEmpty())
        requestProfiles({id});
}

void ContactManager::requestProfiles(const QStringList &ids)
{
    if (!ids.isEmpty())
        emit start(ApiProcedure::Profile, {{ApiKeys::ContactList, idArray(ids)}});
}

void ContactManager::processProfile(const QJsonObject &reply)
{
    for (const Contact &member : readMembers(ApiProcedure::Profile, reply)) {
        // Contacts and the own profile were announced while they were stored. What follows
        // concerns other users only.
        if (updateProfile(member, true))
            continue;
        const QString id = member.memberID();
        Contact record;
        findContact(id, &record);
        // remove() tests and forgets in one step: the first profile of a chat partner goes to the
        // chat list alone, and a later one is announced as a change.
        if (m_requestedRecipientIds.remove(id))
            emit simpleChatContactData(record);
        else
            announceProfileChanged(record);
        // Shows the message that waited for this sender's name and picture. A muted sender's
        // message is dropped without being shown; in both cases the place is free for the next
        // one.
        if (m_messageForNotif.isValid() && m_messageForNotif.from() == id) {
            if (!record.mute())
                emit notification(makeNotification(record, m_messageForNotif));
            m_messageForNotif.clear();
        }
    }
}

// Notifies of one-to-one messages from others only. With a known sender the notification goes out
// at once; for a stranger the message waits until processProfile has the profile.
void ContactManager::sendNotification(const Message &message)
{
    if (message.majorType() != MessageMajorType::SimpleChat || message.isMine())
        return;
    Contact sender;
    if (findContact(message.from(), &sender)) {
        emit notification(makeNotification(sender, message));
        return;
    }
    // One message waits for its sender's profile; a newer one takes its place, and a burst
    // from a stranger asks for the profile once, not once a text.
    const bool asked = m_messageForNotif.isValid() && m_messageForNotif.from() == message.from();
    // Replaced only after `asked` was worked out; the other way round the message would be
    // compared with itself and no profile would ever be requested. Example: three quick texts from
    // one stranger lead to one request and one notification, for the third text.
    m_messageForNotif = message;
    if (!asked)
        requestProfile(message.from());
}

NotificationMessage ContactManager::makeNotification(const Contact &contact, const Message &message) const
{
    // The name goes on as the peer wrote it: the title is plain text, never markup.
    return NotificationMessage(message, contact.avatarThumbnailURL(), contact.displayName());
}

void ContactManager::conversationListInitialUserChats(QStringList ids)
{
    // Each member of the reply is stored and then announced as simpleChatContactData, which gives
    // the chats their names and pictures.
    if (!ids.isEmpty())
        emit start(ApiProcedure::ConversationProfile, {{ApiKeys::ContactList, idArray(ids)}});
}

void ContactManager::recipientAdded(Message message)
{
    const QString sender = message.from();
    Contact contact;
    if (!findContact(sender, &contact)) {
        // The new chat is shown without waiting: for an unknown sender a contact with only the id
        // goes out now, and the reply to this request supplies the profile later.
        emit start(ApiProcedure::ConversationProfile, {{ApiKeys::ContactList, idArray({sender})}});
        contact = Contact();
        contact.setMemberID(sender);
    }
    emit simpleChatAdded(contact, message);
}

// The selectable contacts are answered only after the reply has been stored, so that the list
// shows fresh profiles. With an empty address book no request is sent.
void ContactManager::startUpdateMembersInfo()
{
    if (!m_contactList.isEmpty())
        emit start(ApiProcedure::UpdateMembersInfo, {{ApiKeys::ContactList, idArray(m_contactList.keys())}});
}

void ContactManager::respondSelectableContacts()
{
    emit commandResponse(CMD_GetSelectableContacts, QVariant::fromValue(m_contactList));
}

void ContactManager::groupMembersInfoUpdate(GroupInfoMembers info)
{
    QHash<QString, GroupMember> members = info.members();
    for (auto it = members.begin(); it != members.end(); ++it) {
        // The user's own name for a contact takes the place of the nickname in the server's member
        // list.
        const auto contact = m_contactList.constFind(it.key());
        if (contact != m_contactList.constEnd())
            it->setNickname(contact->displayName());
        if (isOwnId(it.key())) {
            // The server's copy of the own profile in a member list may lack the picture the
            // user set; the own profile this client holds is the one to show.
            if (!m_userContact.isEmpty()) {
                // Only the picture is taken over; the rest of the member's profile stays as it
                // came.
                Profile own = it->profile();
                own.setAvatarThumbnailURL(m_userContact.avatarThumbnailURL());
                it->setProfile(own);
            }
            // The user counts as online here without a check. For the others the check is asked if
            // one has been set; otherwise the state that came with the list stays.
            it->setOnline(true);
        } else if (m_onlineCheck) {
            it->setOnline(m_onlineCheck(it.key()));
        }
    }
    // The loop worked on a copy of the members, so the changes count only once they are put back.
    info.setMembers(members);
    emit commandResponse(CMD_GroupMembersInfo, QVariant::fromValue(info));
}

// ---- Forward senders ------------------------------------------------------------------

void ContactManager::requestForwardInfo(const MessageForwardInfo &info)
{
    // The queue takes whole records only (an empty one reads as nothing in flight); a
    // forwarded message always gives one.
    if (info.forwardGroupType() != ConversationType::User || info.isEmpty())
        return;
    const QString id = info.forwardUserId();
    // Three sources are tried before the server: the own profile, the contacts, then the other
    // profiles. A lookup that succeeds is answered at once and does not enter the queue.
    if (id == m_userContact.memberID()) {
        respondForwardInfo(info, m_userContact);
        return;
    }
    for (const QHash<QString, Contact> *known : {&m_contactList, &m_loadedProfiles}) {
        const auto found = known->constFind(id);
        if (found != known->constEnd()) {
            respondForwardInfo(info, *found);
            return;
        }
    }
    if (m_forwardRequests.push(info))
        requestForwardProfile(info);
}

bool ContactManager::respondForwardInfo(const MessageForwardInfo &forward, const Contact &contact)
{
    // A reply may hold a member other than the one this forward names. Such a pair is refused, so
    // that a forwarded message is not shown under another user's name.
    if (contact.memberID() != forward.forwardUserId())
        return false;
    ForwardInfo answer;
    answer.setForwardInfo(forward);
    answer.setContactDetail(contact);
    emit commandResponse(CMD_ForwardInfo, QVariant::fromValue(answer));
    return true;
}

void ContactManager::requestForwardProfile(const MessageForwardInfo &forward)
{
    emit start(ApiProcedure::ProfileAsForwardDetail, {{ApiKeys::ContactList, idArray({forward.forwardUserId()})}});
}

// One reply can settle several lookups. Example: with u1 in flight and u1, u2, u1 waiting, the
// profile of u1 answers three of them, and only u2 is left to be requested.
void ContactManager::processForwardProfiles(const QJsonObject &reply)
{
    for (const Contact &member : readMembers(ApiProcedure::ProfileAsForwardDetail, reply)) {
        storeOtherProfile(member, true);
        // Read back from the map, because storing it restored the mute and blocked flags.
        const Contact stored = m_loadedProfiles.value(member.memberID());
        respondForwardInfo(m_forwardRequests.current(), stored);
        // Takes the answered lookups out of the queue, so the same profile is not requested again
        // for each of them.
        const QList<MessageForwardInfo> answered = m_forwardRequests.takeWaiting(
                [&stored](const MessageForwardInfo &waiting) { return waiting.forwardUserId() == stored.memberID(); });
        for (const MessageForwardInfo &waiting : answered)
            respondForwardInfo(waiting, stored);
    }
    // Moves on even when the reply had no usable member. The lookup in flight then ends without an
    // answer, and the waiting ones still get their turn.
    nextForwardRequest();
}

void ContactManager::nextForwardRequest()
{
    m_forwardRequests.finishCurrent();
    if (m_forwardRequests.advance())
        requestForwardProfile(m_forwardRequests.current());
}
