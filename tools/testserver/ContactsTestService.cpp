#include "testserver/ContactsTestService.h"

#include "testserver/TestHttpServer.h"
#include "testserver/WebApiTestService.h"

#include <QJsonArray>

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
constexpr int kSignatureRefused = 311;

QJsonObject ok(const QString &key, const QJsonArray &items)
{
    return {{kResultCode, 200}, {key, items}};
}

} // namespace

ContactsTestService::ContactsTestService(TestHttpServer *server, const WebApiTestService *service)
    : service(service)
{
    server->setRoute("/contacts/getSynced/", [this](const RecordedRequest &r) { return syncGet(r); });
    server->setRoute("/contacts/syncchanges/", [this](const RecordedRequest &r) { return syncChanges(r); });
    server->setRoute("/membersinfo/", [this](const RecordedRequest &r) { return membersInfo(r); });
    server->setRoute("/setprofile/", [this](const RecordedRequest &r) { return setProfile(r); });
}

void ContactsTestService::addUser(const QString &memberId, const QString &number, const QString &nickname)
{
    users.append(User{memberId, number, nickname, QString(), QString()});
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
    books[owner].insert(number, name);
}

QStringList ContactsTestService::book(const QString &owner) const
{
    QStringList lines;
    const QMap<QString, QString> addressBook = books.value(owner);
    for (auto it = addressBook.cbegin(); it != addressBook.cend(); ++it)
        lines << it.key() + QLatin1Char(' ') + it.value();
    return lines;
}

QJsonObject ContactsTestService::profile(const QString &memberId, const QString &nickname)
{
    return {
        {QStringLiteral("MemberID"), memberId},
        {QStringLiteral("Nickname"), nickname},
        {QStringLiteral("CanReply"), QStringLiteral("1")},
        {QStringLiteral("AvatarThumbnailURL"), QString()},
        {QStringLiteral("AvatarURL"), QString()},
        {QStringLiteral("Motto"), QStringLiteral("motto of ") + memberId},
        {QStringLiteral("KelvaniId"), QString()},
    };
}

QString ContactsTestService::ownerOf(const QJsonObject &body, bool *signedOk) const
{
    const QString signer = service->signerOf(body);
    *signedOk = !signer.isEmpty();
    return signer == service->issuedUsername() ? QString() : signer;
}

ScriptedReply ContactsTestService::syncGet(const RecordedRequest &request) const
{
    bool signedOk = false;
    const QMap<QString, QString> addressBook = books.value(ownerOf(request.json(), &signedOk));
    if (!signedOk)
        return ScriptedReply::json({{kResultCode, kSignatureRefused}});
    QJsonArray entries;
    for (auto it = addressBook.cbegin(); it != addressBook.cend(); ++it) {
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
    QMap<QString, QString> &addressBook = books[ownerOf(body, &signedOk)];
    if (!signedOk)
        return ScriptedReply::json({{kResultCode, kSignatureRefused}});
    QJsonArray members;
    const QJsonArray changes = body.value(kContactChangesList).toArray();
    for (const QJsonValue &value : changes) {
        const QJsonObject change = value.toObject();
        const QString action = change.value(kAction).toString();
        const QString number = change.value(kNumber).toString();
        if (action == QLatin1String("Delete")) {
            addressBook.remove(number);
            continue;
        }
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
    if (body.contains(kContactList)) {
        for (const QJsonValue &id : body.value(kContactList).toArray())
            ids << id.toString();
    } else {
        ids << service->signerOf(body);
    }
    QJsonArray members;
    for (const QString &id : qAsConst(ids)) {
        const User *user = userById(id);
        if (!user)
            continue;
        QJsonObject shown = profile(user->memberId, user->nickname);
        shown.insert(QStringLiteral("AvatarURL"), user->avatarUrl);
        shown.insert(QStringLiteral("AvatarThumbnailURL"), user->avatarThumbnailUrl);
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
        if (user.memberId == signer)
            user.nickname = body.value(QStringLiteral("Nickname")).toString();
    }
    return ScriptedReply::json({{kResultCode, 200}});
}

const ContactsTestService::User *ContactsTestService::userByNumber(const QString &number) const
{
    for (const User &user : users) {
        if (user.number == number)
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
