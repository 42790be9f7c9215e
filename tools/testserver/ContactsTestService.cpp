/*
 * Answers four web-API routes from two stores held in memory: a list of users and an address book
 * per owner. A handler first has the web-API service check who signed the request, and refuses
 * with a result code in the JSON body when nobody did. The books hold just numbers and names;
 * whether an entry belongs to a user is looked up by number when a request is answered. One table
 * of profile fields drives showing, changing, saving and restoring a profile. Tests fill the
 * stores directly, or through restoreKeptState with what keptState gave.
 */
#include "testserver/ContactsTestService.h"

#include "testserver/TestHttpServer.h"
#include "testserver/WebApiTestService.h"

#include <QJsonArray>

#include <algorithm>

namespace {

const QString kResultCode = QStringLiteral("ResultCode");
const QString kContacts = QStringLiteral("Contacts");
const QString kContactChangesList = QStringLiteral("ContactChangesList");
const QString kContactList = QStringLiteral("ContactList");
const QString kMembers = QStringLiteral("Members");
const QString kPhoneNo = QStringLiteral("PhoneNo");
const QString kAction = QStringLiteral("Action");
const QString kNumber = QStringLiteral("Number");
const QString kName = QStringLiteral("Name");
const QString kNickname = QStringLiteral("Nickname");
const QString kMotto = QStringLiteral("Motto");
const QString kAvatarUrl = QStringLiteral("AvatarURL");
const QString kAvatarThumbnailUrl = QStringLiteral("AvatarThumbnailURL");
const QString kKelvaniId = QStringLiteral("KelvaniId");
// The keys from here to "number" belong to the saved state, so changing one makes states saved
// earlier unreadable in that part.
const QString kKeptUsers = QStringLiteral("users");
const QString kKeptBooks = QStringLiteral("books");
const QString kKeptMemberId = QStringLiteral("MemberID");
const QString kKeptNumber = QStringLiteral("number");
constexpr int kSignatureRefused = 311;

QJsonObject ok(const QString &key, const QJsonArray &items)
{
    return {{kResultCode, 200}, {key, items}};
}

} // namespace

ContactsTestService::ContactsTestService(TestHttpServer *server, const WebApiTestService *service)
    : service(service)
{
    // The handlers hold this object's address, so it has to stay in place for as long as the
    // server may call them.
    server->setRoute("/contacts/getSynced/", [this](const RecordedRequest &r) { return syncGet(r); });
    server->setRoute("/contacts/syncchanges/", [this](const RecordedRequest &r) { return syncChanges(r); });
    server->setRoute("/membersinfo/", [this](const RecordedRequest &r) { return membersInfo(r); });
    server->setRoute("/setprofile/", [this](const RecordedRequest &r) { return setProfile(r); });
}

// Adds without looking for the id: were one added twice, userById would answer the first, while
// setAvatar writes to both.
void ContactsTestService::addUser(const QString &memberId, const QString &number, const QString &nickname)
{
    User user;
    user.memberId = memberId;
    user.number = number;
    user.nickname = nickname;
    users.append(user);
}

void ContactsTestService::setAvatar(const QString &memberId, const QString &url, const QString &thumbnailUrl)
{
    for (User &user : users) {
        if (user.memberId == memberId) {
            user.avatarUrl = url;
            user.avatarThumbnailUrl = thumbnailUrl;
        }
    }
}

void ContactsTestService::addBookEntry(const QString &number, const QString &name, const QString &owner)
{
    // A number already in the book gets the new name. An empty owner stands for the issued user,
    // as in ownerOf.
    books[owner].insert(number, name);
}

QStringList ContactsTestService::book(const QString &owner) const
{
    QStringList lines;
    // Reading with value() leaves no empty book behind for an unknown owner. The order is that of
    // text, so "10" comes before "9".
    const QMap<QString, QString> addressBook = books.value(owner);
    for (auto it = addressBook.cbegin(); it != addressBook.cend(); ++it)
        lines << it.key() + QLatin1Char(' ') + it.value();
    return lines;
}

// Names each profile key even when there is nothing to tell, with an empty string as its value;
// profileOf then writes the user's own values over these.
QJsonObject ContactsTestService::profile(const QString &memberId, const QString &nickname)
{
    return {
        {QStringLiteral("MemberID"), memberId},
        {kNickname, nickname},
        {QStringLiteral("CanReply"), QStringLiteral("1")},
        {kAvatarThumbnailUrl, QString()},
        {kAvatarUrl, QString()},
        {kMotto, QString()},
        {kKelvaniId, QString()},
    };
}

QJsonObject ContactsTestService::profileOf(const QString &memberId) const
{
    const User *user = userById(memberId);
    if (!user)
        return QJsonObject();
    QJsonObject shown = profile(user->memberId, user->nickname);
    for (const auto &field : userFields())
        shown.insert(field.first, user->*field.second);
    return shown;
}

// The profile keys "setprofile/" keeps, and where a user holds each.
const QList<QPair<QString, QString ContactsTestService::User::*>> &ContactsTestService::userFields()
{
    // A field added here is at once shown, set, saved and restored. Member id and number are left
    // out on purpose of the table's use in setProfile: a client's request can't change them.
    static const QList<QPair<QString, QString User::*>> fields{
        {kNickname, &User::nickname},
        {kMotto, &User::motto},
        {kAvatarUrl, &User::avatarUrl},
        {kAvatarThumbnailUrl, &User::avatarThumbnailUrl},
        {kKelvaniId, &User::kelvaniId},
    };
    return fields;
}

QString ContactsTestService::ownerOf(const QJsonObject &body, bool *signedOk) const
{
    // If "1001" is the issued user, its requests give an empty key and those of "1002" give
    // "1002". A refused request gives an empty key too, so callers must go by signedOk and not by
    // the key.
    const QString signer = service->signerOf(body);
    *signedOk = !signer.isEmpty();
    return signer == service->issuedUsername() ? QString() : signer;
}

ScriptedReply ContactsTestService::syncGet(const RecordedRequest &request) const
{
    bool signedOk = false;
    // ownerOf has to run before signedOk is read. For a refused request the copy taken here is the
    // issued user's book, which is why the check comes before any use of it.
    const QMap<QString, QString> addressBook = books.value(ownerOf(request.json(), &signedOk));
    if (!signedOk)
        return ScriptedReply::json({{kResultCode, kSignatureRefused}});
    QJsonArray entries;
    for (auto it = addressBook.cbegin(); it != addressBook.cend(); ++it) {
        // Looked up anew for each request, so an entry turns registered once a user with its
        // number is added, without a change to the book.
        const User *user = userByNumber(it.key());
        entries.append(QJsonObject{
            {QStringLiteral("Username"), user ? user->memberId : QString()},
            {kNumber, it.key()},
            {kName, it.value()},
            {QStringLiteral("IsRegistered"), user ? QStringLiteral("1") : QStringLiteral("0")},
        });
    }
    return ScriptedReply::json(ok(kContacts, entries));
}

ScriptedReply ContactsTestService::syncChanges(const RecordedRequest &request)
{
    const QJsonObject body = request.json();
    bool signedOk = false;
    // A reference into the stored books, made if the owner had none; the changes below write
    // straight through it, so none may come before the signature check.
    QMap<QString, QString> &addressBook = books[ownerOf(body, &signedOk)];
    if (!signedOk)
        return ScriptedReply::json({{kResultCode, kSignatureRefused}});
    QJsonArray members;
    const QJsonArray changes = body.value(kContactChangesList).toArray();
    // Changes apply in the order sent, so the last one for a number decides: an entry added and
    // then deleted in one request is gone, though its user is still among the members answered.
    for (const QJsonValue &value : changes) {
        const QJsonObject change = value.toObject();
        const QString action = change.value(kAction).toString();
        const QString number = change.value(kNumber).toString();
        if (action == QLatin1String("Delete")) {
            addressBook.remove(number);
            continue;
        }
        // Whatever is not "Delete" is taken as add or update, and a number already in the book
        // just gets the new name.
        addressBook.insert(number, change.value(kName).toString());
        if (const User *user = userByNumber(number)) {
            QJsonObject member = profile(user->memberId, user->nickname);
            member.insert(kPhoneNo, user->number);
            members.append(member);
        }
    }
    return ScriptedReply::json(ok(kMembers, members));
}

ScriptedReply ContactsTestService::membersInfo(const RecordedRequest &request) const
{
    const QJsonObject body = request.json();
    if (!service->signatureHolds(body))
        return ScriptedReply::json({{kResultCode, kSignatureRefused}});
    QStringList ids;
    // The key's presence decides, not its content: an empty list answers no members, and only a
    // request without the key asks for the signer's own profile.
    if (body.contains(kContactList)) {
        for (const QJsonValue &id : body.value(kContactList).toArray())
            ids << id.toString();
    } else {
        ids << service->signerOf(body);
    }
    QJsonArray members;
    for (const QString &id : qAsConst(ids)) {
        const QJsonObject shown = profileOf(id);
        // Unknown ids are left out, so the answer can be shorter than the list and has to be
        // matched by "MemberID", not by position.
        if (!shown.isEmpty())
            members.append(shown);
    }
    return ScriptedReply::json(ok(kMembers, members));
}

ScriptedReply ContactsTestService::setProfile(const RecordedRequest &request)
{
    const QJsonObject body = request.json();
    if (!service->signatureHolds(body))
        return ScriptedReply::json({{kResultCode, kSignatureRefused}});
    const QString signer = service->signerOf(body);
    for (User &user : users) {
        if (user.memberId != signer)
            continue;
        // The client sends the whole profile each time: what it names is what is kept.
        for (const auto &field : userFields())
            user.*field.second = body.value(field.first).toString();
    }
    return ScriptedReply::json({{kResultCode, 200}});
}

// The pointer leads into the users list and holds until that list changes, so use it at once and
// don't store it.
const ContactsTestService::User *ContactsTestService::userByNumber(const QString &number) const
{
    // A user without a number (the demo's publisher) is found by no number.
    for (const User &user : users) {
        if (user.number == number && !number.isEmpty())
            return &user;
    }
    return nullptr;
}

const ContactsTestService::User *ContactsTestService::userById(const QString &memberId) const
{
    for (const User &user : users) {
        if (user.memberId == memberId)
            return &user;
    }
    return nullptr;
}

QJsonObject ContactsTestService::keptState() const
{
    QJsonArray kept;
    for (const User &user : users) {
        QJsonObject entry{{kKeptMemberId, user.memberId}, {kKeptNumber, user.number}};
        for (const auto &field : userFields())
            entry.insert(field.first, user.*field.second);
        kept.append(entry);
    }
    QJsonObject keptBooks;
    // The issued user's book is saved under an empty key, the same key restoreKeptState puts it
    // back under.
    for (auto book = books.cbegin(); book != books.cend(); ++book) {
        QJsonObject entries;
        for (auto it = book->cbegin(); it != book->cend(); ++it)
            entries.insert(it.key(), it.value());
        keptBooks.insert(book.key(), entries);
    }
    return QJsonObject{{kKeptUsers, kept}, {kKeptBooks, keptBooks}};
}

bool ContactsTestService::restoreKeptState(const QJsonObject &state)
{
    // Both parts are checked before anything is touched, so a refused state leaves users and books
    // as they were.
    if (!state.value(kKeptUsers).isArray() || !state.value(kKeptBooks).isObject())
        return false;
    for (const QJsonValue &value : state.value(kKeptUsers).toArray()) {
        const QJsonObject entry = value.toObject();
        User kept;
        kept.memberId = entry.value(kKeptMemberId).toString();
        kept.number = entry.value(kKeptNumber).toString();
        for (const auto &field : userFields())
            kept.*field.second = entry.value(field.first).toString();
        // Without an id an entry could not be matched to a user, so it is passed over and the rest
        // is still restored.
        if (kept.memberId.isEmpty())
            continue;
        // Users are merged by id: a known one is replaced whole, number included, a new one is
        // appended, and users the state doesn't name stay. The books below are replaced
        // altogether.
        const auto known = std::find_if(users.begin(), users.end(), [&kept](const User &u) { return u.memberId == kept.memberId; });
        if (known == users.end())
            users.append(kept);
        else
            *known = kept;
    }
    books.clear();
    const QJsonObject keptBooks = state.value(kKeptBooks).toObject();
    for (auto book = keptBooks.constBegin(); book != keptBooks.constEnd(); ++book) {
        const QJsonObject entries = book.value().toObject();
        // A book comes into being with its first entry, so one saved empty is not made again;
        // readers see an empty book either way.
        for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
            books[book.key()].insert(it.key(), it.value().toString());
    }
    return true;
}
