#include "managers/contacts/ContactManager.h"
#include "managers/contacts/SyncChangeData.h"
#include "model/message/ForwardInfo.h"
#include "model/control/UserProfileChangeMessage.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "xmpp/BlockList.h"
#include "model/conversation/ConversationType.h"
#include "runtime/DataBase.h"
#include "runtime/Globals.h"
#include "runtime/SettingsStore.h"
#include "support/WebApiServerRig.h"
#include "testserver/ContactsTestService.h"
#include "webapi/ApiKeys.h"
#include "webapi/ApiResultCode.h"
#include "webapi/KelvaniWebApi.h"

#include <QDir>
#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString Me = QStringLiteral("u_test");
const QString MyNumber = QStringLiteral("989120000000");

QString names(const QStringList &ids)
{
    QStringList sorted = ids;
    sorted.sort();
    return sorted.join(QLatin1Char(' '));
}

QString contactText(const Contact &c)
{
    return QStringLiteral("%1 %2 [%3|%4] %5%6%7").arg(c.memberID(), c.number(), c.firstName(), c.lastName(),
                                                    c.nickname(), c.mute() ? QStringLiteral(" muted") : QString(),
                                                    c.isMyContact() ? QStringLiteral(" contact") : QString());
}

// What leaves a contact manager, one line each: the procedures it asks for ("ask Sync
// Changes Add 98911 Ali", "ask Members Info [p1 p2]") and what the interface and the
// conversation list hear ("added m1", "updated m1", "changed m1", "deleted m1 ...",
// "members c1 [p1 p2]", "notify m1 Title", "forward f1 of p1", "my profile u_test").
struct Heard
{
    QStringList lines;

    explicit Heard(ContactManager &manager)
    {
        QObject::connect(&manager, &AbstractManager::start,
                         [this](ApiProcedure::Type procedure, QHash<QString, QJsonValue> inputs) {
                             lines << askText(procedure, inputs);
                         });
        QObject::connect(&manager, &ContactManager::contactAdded,
                         [this](const Contact &c) { lines << QStringLiteral("added ") + c.memberID(); });
        QObject::connect(&manager, &ContactManager::contactUpdated,
                         [this](const Contact &c) { lines << QStringLiteral("updated ") + c.memberID(); });
        QObject::connect(&manager, &ContactManager::openProfileResponse, [this](const Contact &c) {
            lines << QStringLiteral("open %1 %2").arg(c.memberID(), c.nickname());
        });
        QObject::connect(&manager, &ContactManager::notification, [this](const NotificationMessage &n) {
            lines << QStringLiteral("notify %1 %2").arg(n.message().messageId(), n.title());
        });
        QObject::connect(&manager, &CommandReceiver::commandResponse, [this](Command command, QVariant output) {
            switch (command) {
            case CMD_ContactChanged:
                lines << QStringLiteral("changed ") + output.value<Contact>().memberID();
                break;
            case CMD_DeleteContact:
                lines << QStringLiteral("deleted ") + contactText(output.value<Contact>());
                break;
            case CMD_GetMembersInfo: {
                const Members members = output.value<Members>();
                lines << QStringLiteral("members %1 [%2]").arg(members.requesterId(), names(members.profiles().keys()));
                break;
            }
            case CMD_ForwardInfo: {
                const ForwardInfo info = output.value<ForwardInfo>();
                lines << QStringLiteral("forward %1 of %2").arg(info.getMessageId(), info.getContact().memberID());
                break;
            }
            case CMD_SetProfile:
                lines << QStringLiteral("set profile %1").arg(output.toInt());
                break;
            case CMD_GetSelectableContacts:
                lines << QStringLiteral("selectable ") + names(output.value<QHash<QString, Contact>>().keys());
                break;
            case CMD_GetMyProfile:
                lines << QStringLiteral("my profile ") + output.value<Contact>().memberID();
                break;
            case CMD_BlockUser:
                lines << QStringLiteral("block %1 %2").arg(output.value<Contact>().number()).arg(output.value<Contact>().blocked());
                break;
            default:
                break;
            }
        });
    }

    static QString askText(ApiProcedure::Type procedure, const QHash<QString, QJsonValue> &inputs)
    {
        QString text = QStringLiteral("ask ") + ApiProcedure::displayName(procedure);
        if (inputs.contains(ApiKeys::ContactChangesList)) {
            for (const QJsonValue &change : inputs.value(ApiKeys::ContactChangesList).toArray()) {
                const QJsonObject object = change.toObject();
                text += QStringLiteral(" %1 %2 %3").arg(object.value(QStringLiteral("Action")).toString(),
                                                        object.value(QStringLiteral("Number")).toString(),
                                                        object.value(QStringLiteral("Name")).toString());
            }
        }
        if (inputs.contains(ApiKeys::ContactList)) {
            QStringList ids;
            for (const QJsonValue &id : inputs.value(ApiKeys::ContactList).toArray())
                ids << id.toString();
            text += QStringLiteral(" [%1]").arg(names(ids));
        }
        return text.trimmed();
    }

    QStringList take()
    {
        const QStringList taken = lines;
        lines.clear();
        return taken;
    }
    // What the interface and the server see beyond the profile-changed notices every
    // stored profile gives.
    QStringList takeWithoutChanges()
    {
        QStringList taken;
        for (const QString &line : take()) {
            if (!line.startsWith(QLatin1String("changed")))
                taken << line;
        }
        return taken;
    }
};

// A server profile as a "Members" element.
QJsonObject member(const QString &id, const QString &nickname, bool muted = false)
{
    QJsonObject object = ContactsTestService::profile(id, nickname);
    if (muted)
        object.insert(QStringLiteral("_mute"), true);
    return object;
}

QJsonObject membersReply(const QList<QJsonObject> &members)
{
    QJsonArray array;
    for (const QJsonObject &m : members)
        array.append(m);
    return {{ApiKeys::Members, array}};
}

Contact contact(const QString &id, const QString &number, const QString &first, const QString &last = QString())
{
    return Contact(id, number, first, last);
}

Members membersRequest(const QString &requester, const QStringList &ids)
{
    Members request;
    request.setRequesterId(requester);
    request.insertNumbers(ids);
    return request;
}

Message incoming(const QString &id, const QString &from)
{
    Message message;
    message.setMessageId(id);
    message.setFrom(from);
    message.setUserId(from);
    message.setMajorType(MessageMajorType::SimpleChat);
    message.setMessageBody(QStringLiteral("hello"));
    return message;
}

MessageForwardInfo forwardFrom(const QString &messageId, const QString &user)
{
    MessageForwardInfo info;
    info.setChatId(QStringLiteral("chat1"));
    info.setMessageId(messageId);
    info.setForwardUserId(user);
    info.setForwardMessageId(QStringLiteral("origin-") + messageId);
    info.setForwardGroupType(ConversationType::User);
    return info;
}

// Loads the manager with its own profile from the server and, when asked, the contact c1.
void loadKnowingMe(ContactManager &manager, bool withContact)
{
    manager.startLoading();
    manager.processReply(ApiProcedure::UserProfile, membersReply({member(Me, QStringLiteral("me"))}));
    if (withContact) {
        manager.processCommand(CMD_AddContact, QVariant::fromValue(contact("c1", "98911", "Ali")));
        manager.processReply(ApiProcedure::SyncChanges, membersReply({}));
    }
}

// A loaded manager wired to the web API as the core wires it, against the local test
// server with its address book and users.
struct ManagerRig
{
    WebApiServerRig web;
    ContactsTestService contacts{&web.server, &web.service};
    KelvaniWebApi api;
    ContactManager manager;
    Heard heard{manager};

    ManagerRig()
    {
        web.seedSession();
        manager.startLoading();
        QObject::connect(&manager, &AbstractManager::start, &api, &KelvaniWebApi::start);
        QObject::connect(api.handler(), &ProcedureHandler::replyReport, &manager, &ContactManager::processReply);
        QObject::connect(api.handler(), &ProcedureHandler::result, &manager, &ContactManager::result);
        QObject::connect(api.handler(), &ProcedureHandler::result, [this](ApiProcedure::Type procedure, int) {
            heard.lines << QStringLiteral("done ") + ApiProcedure::displayName(procedure);
        });
    }
};

} // namespace

class tst_ContactManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void syncChangeRecord_data();
    void syncChangeRecord();
    void storeRoundTrips();
    void storeSkipsWhatItCannotRead();
    void deactivationForgetsContacts();
    void addressBookCommands_data();
    void addressBookCommands();
    void deletedContactStaysAsProfile();
    void syncAnswers_data();
    void syncAnswers();
    void membersRequests_data();
    void membersRequests();
    void notificationWaitsForSender_data();
    void notificationWaitsForSender();
    void strangersBurstAsksForTheProfileOnce();
    void forwardSenders_data();
    void forwardSenders();
    void openingAProfile_data();
    void openingAProfile();
    void ownProfileAndSelectableContacts();
    void theOwnProfileKeepsWhatWasSet_data();
    void theOwnProfileKeepsWhatWasSet();
    void syncChangesGoOneAtATime();
    void syncGetAddsRegisteredEntries();
    void syncFetchKeepsMembersRequestsApart();
    void blockListDecidesTheBlockedFlags();
    void profileChangesComeFromTheirOwner_data();
    void profileChangesComeFromTheirOwner();
    void groupControlMessagesNameTheUser_data();
    void groupControlMessagesNameTheUser();
    void groupMembersReadAsThisSessionKnowsThem_data();
    void groupMembersReadAsThisSessionKnowsThem();
};

void tst_ContactManager::init()
{
    Globals::setUserName(Me);
    SettingsStore::instance()->setSetting(ApiKeys::PhoneNo, MyNumber);
}

void tst_ContactManager::cleanup()
{
    QDir(DataBase::dataFolder()).removeRecursively();
}

// The change record's wire form: the action word, the number and one name made of first
// and last name without stray blanks; a change without a number or (unless it deletes)
// a name is not worth sending.
void tst_ContactManager::syncChangeRecord_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("wire");

    QTest::newRow("add with both names") << int(SyncChangeData::Add) << "Ali" << "Rezaei" << "98911"
                                         << R"({"Action":"Add","Name":"Ali Rezaei","Number":"98911"})";
    QTest::newRow("update with the last name only") << int(SyncChangeData::Update) << "" << "Rezaei" << "98911"
                                                    << R"({"Action":"Update","Name":"Rezaei","Number":"98911"})";
    QTest::newRow("delete needs only the number") << int(SyncChangeData::Delete) << "" << "" << "98911"
                                                  << R"({"Action":"Delete","Name":"","Number":"98911"})";
    QTest::newRow("add without a name is empty") << int(SyncChangeData::Add) << "" << "" << "98911" << "";
    QTest::newRow("no number is empty") << int(SyncChangeData::Delete) << "" << "" << "" << "";
    QTest::newRow("no action is empty") << int(SyncChangeData::None) << "Ali" << "" << "98911" << "";
}

void tst_ContactManager::syncChangeRecord()
{
    QFETCH(int, action);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, number);
    QFETCH(QString, wire);

    const SyncChangeData change(SyncChangeData::Action(action), number, first, last);
    QCOMPARE(change.isEmpty(), wire.isEmpty());
    if (wire.isEmpty())
        return;
    QCOMPARE(QJsonDocument(change.toJson()).toJson(QJsonDocument::Compact), wire.toUtf8());
    SyncChangeData read;
    QVERIFY(read.fromJson(change.toJson()));
    QCOMPARE(read.toJson(), change.toJson());
    QCOMPARE(SyncChangeData::stringToAction(QStringLiteral("add")), SyncChangeData::None);
}

// Everything the manager keeps survives a restart as it was: the own profile, the
// contacts with their address-book names, numbers and flags, and the other users'
// profiles without them. Names that look like markup are kept as the peer wrote them.
void tst_ContactManager::storeRoundTrips()
{
    const QString markup = QStringLiteral("<b>Bold</b> &amp; <img src=x>");
    {
        ContactManager first;
        first.startLoading();
        first.processReply(ApiProcedure::UserProfile, membersReply({member(Me, QStringLiteral("me"))}));
        first.processCommand(CMD_AddContact, QVariant::fromValue(contact("c1", "98911", markup, "Rezaei")));
        first.processCommand(CMD_AddContact, QVariant::fromValue(contact("c2", "98922", "Sara")));
        first.processReply(ApiProcedure::Profile, membersReply({member("c1", "ali"), member("p1", markup, true)}));
    }
    ContactManager manager;
    Heard heard(manager);
    manager.startLoading();
    QCOMPARE(heard.take(), QStringList());   // the stored own profile needs no request

    const QStringList expected{
        // The own profile takes the signed-in number; the my-contact flag is not stored.
        QStringLiteral("u_test 989120000000 [|] me"),
        QStringLiteral("c1 98911 [%1|Rezaei] ali contact").arg(markup),
        QStringLiteral("c2 98922 [Sara|]  contact"),
        QStringLiteral("p1  [|] %1 muted").arg(markup),
    };
    QStringList loaded;
    for (const QString &id : {Me, QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("p1")}) {
        Contact found;
        QVERIFY2(manager.findContact(id, &found), qPrintable(id));
        loaded << contactText(found);
    }
    QCOMPARE(loaded, expected);
    QVERIFY(manager.isContact("c1") && !manager.isContact("p1"));
    QString number;
    QVERIFY(manager.contactNumber("c2", &number));
    QCOMPARE(number, QStringLiteral("98922"));

    // The notification shows the stored name exactly, as plain text.
    manager.sendNotification(incoming("m1", "p1"));
    QCOMPARE(heard.take(), QStringList{QStringLiteral("notify m1 ") + markup});
    // The stored own profile is shown before the server's answer.
    manager.initUserProfile();
    QCOMPARE(heard.take(), (QStringList{"ask User Profile", "my profile u_test"}));
}

// A deactivated account's contacts are gone at the next start; the own profile and the
// other users' profiles stay.
void tst_ContactManager::deactivationForgetsContacts()
{
    {
        ContactManager first;
        loadKnowingMe(first, true);
        first.processReply(ApiProcedure::Profile, membersReply({member("p1", "pari")}));
        first.processCommand(CMD_DeactivateUser, QVariant());
        first.processReply(ApiProcedure::DeactivateUser, QJsonObject());
    }
    ContactManager manager;
    manager.startLoading();
    Contact found;
    QVERIFY(!manager.findContact("c1", &found));
    QVERIFY(manager.findContact("p1", &found));
    QVERIFY(manager.findContact(Me, &found));
    QCOMPARE(found.nickname(), QStringLiteral("me"));
}

// A record that cannot be read is skipped as if absent, and a missing own profile is
// asked from the server; the rest of the store still loads. A user whose id names one of
// the store's own records is not written over them.
void tst_ContactManager::storeSkipsWhatItCannotRead()
{
    {
        ContactManager first;
        first.startLoading();
        first.processCommand(CMD_AddContact, QVariant::fromValue(contact("c1", "98911", "Ali")));
        first.processCommand(CMD_AddContact, QVariant::fromValue(contact("c2", "98922", "Sara")));
        first.processReply(ApiProcedure::Profile, membersReply({member("contactNumbers", "impostor")}));
    }
    {
        DataBase database;
        database.setDBName(QStringLiteral("contactsDB"), true);
        database.putString(QStringLiteral("c2"), QStringLiteral("{not json"));
    }
    ContactManager manager;
    Heard heard(manager);
    manager.startLoading();
    QCOMPARE(heard.take(), QStringList{QStringLiteral("ask User Profile")});
    Contact found;
    QVERIFY(manager.findContact("c1", &found));
    QVERIFY(!manager.findContact("c2", &found));
}

// The address-book commands: what is stored and shown at once, and which change goes
// to the server. The own number is never added; a number without a member id is only
// sent, and shows once the server answers; an edit's change names the contact's phone
// number, by which the server's answer is matched.
void tst_ContactManager::addressBookCommands_data()
{
    QTest::addColumn<QList<Contact>>("added");
    QTest::addColumn<Contact>("edited");
    QTest::addColumn<QStringList>("heard");

    const Contact none;
    QTest::newRow("a new contact") << QList<Contact>{contact("c1", "98911", "Ali", "Rezaei")} << none
                                   << QStringList{"ask Sync Changes Add 98911 Ali Rezaei", "added c1"};
    QTest::newRow("the own number") << QList<Contact>{contact("c1", MyNumber, "Me")} << none << QStringList();
    QTest::newRow("a number without a user") << QList<Contact>{contact("", "98911", "Ali")} << none
                                             << QStringList{"ask Sync Changes Add 98911 Ali"};
    QTest::newRow("a number without a name") << QList<Contact>{contact("", "98911", "")} << none << QStringList();
    QTest::newRow("a contact added again")
            << QList<Contact>{contact("c1", "98911", "Ali"), contact("c1", "98911", "Ali", "R")} << none
            << QStringList{"ask Sync Changes Add 98911 Ali", "added c1", "updated c1"};
    QTest::newRow("an edit names the phone number")
            << QList<Contact>{contact("c1", "98911", "Ali")} << contact("c1", "98911", "Alireza")
            << QStringList{"ask Sync Changes Add 98911 Ali", "added c1", "updated c1"};
    QTest::newRow("an edit of no contact adds it") << QList<Contact>() << contact("c1", "98911", "Ali")
                                                   << QStringList{"ask Sync Changes Add 98911 Ali", "added c1"};
}

void tst_ContactManager::addressBookCommands()
{
    QFETCH(QList<Contact>, added);
    QFETCH(Contact, edited);
    QFETCH(QStringList, heard);

    ContactManager manager;
    loadKnowingMe(manager, false);
    Heard what(manager);
    for (const Contact &c : added)
        manager.processCommand(CMD_AddContact, QVariant::fromValue(c));
    if (!edited.isEmpty())
        manager.processCommand(CMD_EditContact, QVariant::fromValue(edited));
    QCOMPARE(what.take(), heard);

    // Changes wait for the one in flight; its answer sends the next.
    manager.processReply(ApiProcedure::SyncChanges, membersReply({}));
    const QStringList next = what.take();
    if (added.size() == 2)
        QCOMPARE(next, QStringList{"ask Sync Changes Update 98911 Ali R"});
    else if (added.size() == 1 && !edited.isEmpty())
        QCOMPARE(next, QStringList{"ask Sync Changes Update 98911 Alireza"});
    else
        QCOMPARE(next, QStringList());
}

// Deleting a contact sends its number to the server and keeps the user as another
// user's profile: names and number gone, flags kept; a restart does not bring the
// contact back.
void tst_ContactManager::deletedContactStaysAsProfile()
{
    {
        ContactManager manager;
        manager.startLoading();
        manager.processCommand(CMD_AddContact, QVariant::fromValue(contact("c1", "98911", "Ali")));
        manager.processReply(ApiProcedure::SyncChanges, membersReply({}));
        Heard heard(manager);
        manager.processCommand(CMD_DeleteContact, QVariant::fromValue(contact("c1", "", "")));
        QCOMPARE(heard.take(), (QStringList{"ask Sync Changes Delete 98911", "changed c1", "deleted c1  [|] "}));
        manager.processCommand(CMD_DeleteContact, QVariant::fromValue(contact("c1", "", "")));
        QCOMPARE(heard.take(), QStringList());
    }
    ContactManager manager;
    manager.startLoading();
    QVERIFY(!manager.isContact("c1"));
    Contact found;
    QVERIFY(manager.findContact("c1", &found));
    QCOMPARE(contactText(found), QStringLiteral("c1  [|] "));
}

// The server's answer to a change decides what is stored: the member behind the change's
// number becomes the contact with the names given; an answer for another number stores
// nothing; an answered Update of a user who is no contact adds him and sends an Add; a
// failed change lets the next one go.
void tst_ContactManager::syncAnswers_data()
{
    QTest::addColumn<Contact>("added");
    QTest::addColumn<Contact>("edited");
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<QStringList>("heard");

    QJsonObject c1 = member("c1", "ali");
    c1.insert(ApiKeys::PhoneNo, QStringLiteral("98911"));
    QJsonObject elsewhere = c1;
    elsewhere.insert(ApiKeys::PhoneNo, QStringLiteral("98999"));
    const Contact none;
    QTest::newRow("an answered number") << contact("", "98911", "Ali") << none << membersReply({c1})
                                        << QStringList{"added c1", "ask Sync Changes Add 98922 Sara"};
    QTest::newRow("an answer for another number") << contact("", "98911", "Ali") << none
                                                  << membersReply({elsewhere})
                                                  << QStringList{"ask Sync Changes Add 98922 Sara"};
    QTest::newRow("an update of no contact") << none << contact("c1", "98911", "Ali") << membersReply({c1})
                                             << QStringList{"added c1", "ask Sync Changes Add 98922 Sara"};
    QTest::newRow("a failed change") << contact("", "98911", "Ali") << none << QJsonObject()
                                     << QStringList{"ask Sync Changes Add 98922 Sara"};
}

void tst_ContactManager::syncAnswers()
{
    QFETCH(Contact, added);
    QFETCH(Contact, edited);
    QFETCH(QJsonObject, answer);
    QFETCH(QStringList, heard);

    ContactManager manager;
    loadKnowingMe(manager, false);
    if (!edited.isEmpty()) {
        // An Update in flight for a user the address book has since lost.
        manager.processCommand(CMD_AddContact, QVariant::fromValue(edited));
        manager.processReply(ApiProcedure::SyncChanges, membersReply({}));
        manager.processCommand(CMD_EditContact, QVariant::fromValue(edited));
        manager.processCommand(CMD_AddContact, QVariant::fromValue(contact("", "98922", "Sara")));
        manager.processCommand(CMD_DeleteContact, QVariant::fromValue(edited));
    } else {
        manager.processCommand(CMD_AddContact, QVariant::fromValue(added));
        manager.processCommand(CMD_AddContact, QVariant::fromValue(contact("", "98922", "Sara")));
    }
    Heard what(manager);
    if (answer.isEmpty())
        manager.result(ApiProcedure::SyncChanges, 100);
    else
        manager.processReply(ApiProcedure::SyncChanges, answer);
    QCOMPARE(what.takeWithoutChanges(), heard);
}

// Members requests: what is known is answered at once; the rest is fetched one request
// at a time, and a waiting request of the same requester takes the new ids instead of
// asking again. A reply answers the request in flight with the profiles it brought.
void tst_ContactManager::membersRequests_data()
{
    QTest::addColumn<QList<Members>>("requests");
    QTest::addColumn<QStringList>("heard");

    QTest::newRow("all known: one answer, nothing asked")
            << QList<Members>{membersRequest("g1", {"c1", Me})} << QStringList{"members g1 [c1 u_test]"};
    QTest::newRow("only empty ids: no answer") << QList<Members>{membersRequest("g1", {""})} << QStringList();
    QTest::newRow("some known: answered twice")
            << QList<Members>{membersRequest("g1", {"c1", "p1", "p2"})}
            << QStringList{"members g1 [c1]", "ask Members Info [p1 p2]", "members g1 [p1 p2]"};
    QTest::newRow("same requester waiting: merged into one request")
            << QList<Members>{membersRequest("g1", {"p1"}), membersRequest("g2", {"p2"}),
                              membersRequest("g2", {"p3"})}
            << QStringList{"ask Members Info [p1]", "members g1 [p1]", "ask Members Info [p2 p3]",
                           "members g2 [p2 p3]"};
}

void tst_ContactManager::membersRequests()
{
    QFETCH(QList<Members>, requests);
    QFETCH(QStringList, heard);

    ContactManager manager;
    loadKnowingMe(manager, true);
    Heard what(manager);
    for (const Members &request : requests)
        manager.processCommand(CMD_GetMembersInfo, QVariant::fromValue(request));
    // The server answers every asked id.
    for (int i = 0; i < 3; ++i)
        manager.processReply(ApiProcedure::MembersInfo,
                             membersReply({member("p1", "one"), member("p2", "two"), member("p3", "three")}));
    QCOMPARE(what.takeWithoutChanges(), heard);
}

// A notification for a known sender goes at once, muted or not; one for an unknown
// sender waits for the sender's profile, and is dropped when that profile is muted.
void tst_ContactManager::notificationWaitsForSender_data()
{
    QTest::addColumn<bool>("known");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<QStringList>("heard");

    QTest::newRow("known") << true << false << QStringList{"notify m1 one"};
    QTest::newRow("known and muted") << true << true << QStringList{"notify m1 one"};
    QTest::newRow("unknown") << false << false << QStringList{"ask Profile [p1]", "notify m1 one"};
    QTest::newRow("unknown and muted") << false << true << QStringList{"ask Profile [p1]"};
}

void tst_ContactManager::notificationWaitsForSender()
{
    QFETCH(bool, known);
    QFETCH(bool, muted);
    QFETCH(QStringList, heard);

    ContactManager manager;
    manager.startLoading();
    if (known)
        manager.processReply(ApiProcedure::Profile, membersReply({member("p1", "one", muted)}));
    Heard what(manager);
    manager.sendNotification(incoming("m1", "p1"));
    Message mine = incoming("m2", "p1");
    mine.setUserId(Me);
    manager.sendNotification(mine);
    if (!known)
        manager.processReply(ApiProcedure::Profile, membersReply({member("p1", "one", muted)}));
    QCOMPARE(what.takeWithoutChanges(), heard);
}

// A burst of texts from a stranger asks for the stranger's profile once, not once a text;
// the newest text is the one notified. A failed request lets the next text ask again.
void tst_ContactManager::strangersBurstAsksForTheProfileOnce()
{
    ContactManager manager;
    manager.startLoading();
    Heard what(manager);
    for (const char *id : {"m1", "m2", "m3"})
        manager.sendNotification(incoming(id, "p1"));
    manager.processReply(ApiProcedure::Profile, membersReply({member("p1", "one")}));
    QCOMPARE(what.takeWithoutChanges(), (QStringList{"ask Profile [p1]", "notify m3 one"}));

    manager.sendNotification(incoming("n1", "p2"));
    manager.sendNotification(incoming("n2", "p2"));
    manager.result(ApiProcedure::Profile, ApiResultCode::ClientFailure);
    manager.sendNotification(incoming("n3", "p2"));
    QCOMPARE(what.takeWithoutChanges(), (QStringList{"ask Profile [p2]", "ask Profile [p2]"}));
}

// Forward origins: the user himself and contacts are answered at once; forwards from
// one unknown user wait for one profile request, whose reply answers them all; a
// failed request lets the next user's request go.
void tst_ContactManager::forwardSenders_data()
{
    QTest::addColumn<QList<MessageForwardInfo>>("forwards");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QStringList>("heard");

    QTest::newRow("self and contact")
            << QList<MessageForwardInfo>{forwardFrom("f1", Me), forwardFrom("f2", "c1")} << false
            << QStringList{"forward f1 of u_test", "forward f2 of c1"};
    QTest::newRow("three from one unknown user")
            << QList<MessageForwardInfo>{forwardFrom("f1", "p1"), forwardFrom("f2", "p1"), forwardFrom("f3", "p1")}
            << false
            << QStringList{"ask Profile As Forward Detail [p1]", "forward f1 of p1", "forward f2 of p1",
                           "forward f3 of p1"};
    QTest::newRow("a failure moves on")
            << QList<MessageForwardInfo>{forwardFrom("f1", "p1"), forwardFrom("f2", "p2")} << true
            << QStringList{"ask Profile As Forward Detail [p1]", "ask Profile As Forward Detail [p2]"};
    // A record without its chat would stand in the queue as "nothing in flight", and the
    // next one would be asked beside it.
    MessageForwardInfo withoutChat = forwardFrom("f1", "p1");
    withoutChat.setChatId(QString());
    QTest::newRow("a record without its chat is not asked for")
            << QList<MessageForwardInfo>{withoutChat, forwardFrom("f2", "p2")} << false
            << QStringList{"ask Profile As Forward Detail [p2]"};
}

void tst_ContactManager::forwardSenders()
{
    QFETCH(QList<MessageForwardInfo>, forwards);
    QFETCH(bool, fails);
    QFETCH(QStringList, heard);

    ContactManager manager;
    loadKnowingMe(manager, true);
    Heard what(manager);
    for (const MessageForwardInfo &forward : forwards)
        manager.requestForwardInfo(forward);
    if (fails)
        manager.result(ApiProcedure::ProfileAsForwardDetail, 100);
    else if (forwards.first().forwardUserId() == QLatin1String("p1"))
        manager.processReply(ApiProcedure::ProfileAsForwardDetail, membersReply({member("p1", "one")}));
    QCOMPARE(what.takeWithoutChanges(), heard);
}

// Opening a profile shows the stored one at once and the server's when it arrives; one
// held nowhere shows once, from the server.
void tst_ContactManager::openingAProfile_data()
{
    QTest::addColumn<bool>("known");
    QTest::addColumn<QStringList>("heard");

    QTest::newRow("known") << true << QStringList{"open p1 old", "open p1 pari"};
    QTest::newRow("held nowhere") << false << QStringList{"open p1 pari"};
}

void tst_ContactManager::openingAProfile()
{
    QFETCH(bool, known);
    QFETCH(QStringList, heard);

    ManagerRig rig;
    QVERIFY(rig.web.isReady());
    rig.contacts.addUser("p1", "98955", "pari");
    if (known)
        rig.manager.processReply(ApiProcedure::Profile, membersReply({member("p1", "old")}));
    rig.heard.take();
    rig.manager.processCommand(CMD_UserOpenProfile, QStringLiteral("p1"));
    QTRY_VERIFY(rig.heard.lines.contains(QStringLiteral("open p1 pari")));
    QStringList opened;
    for (const QString &line : rig.heard.take()) {
        if (line.startsWith(QLatin1String("open")))
            opened << line;
    }
    QCOMPARE(opened, heard);
}

// Against the test server: setting the profile answers with the outcome and then
// refreshes the own profile; the member pickers get the contacts after their profiles
// were refreshed, and nothing when there are none.
void tst_ContactManager::ownProfileAndSelectableContacts()
{
    ManagerRig rig;
    QVERIFY(rig.web.isReady());
    rig.contacts.addUser(Me, MyNumber, "me");
    rig.contacts.addUser("c1", "98911", "ali");
    rig.heard.take();
    rig.manager.processCommand(CMD_UserProfile, QVariant());
    QTRY_VERIFY(rig.heard.lines.contains(QStringLiteral("my profile u_test")));
    rig.heard.take();
    rig.manager.processCommand(CMD_GetSelectableContacts, QVariant());
    Contact profile;
    profile.setNickname(QStringLiteral("new me"));
    rig.manager.processCommand(CMD_SetProfile, QVariant::fromValue(profile));
    QTRY_COMPARE(rig.heard.lines.size(), 8);
    // The accepted profile is the own at once (one answer); the refreshed one is stored (one
    // answer) and is then answered as such (another).
    QCOMPARE(rig.heard.take(), (QStringList{"ask Set Profile", "set profile 200", "my profile u_test",
                                            "done Set Profile", "ask User Profile", "done User Profile",
                                            "my profile u_test", "my profile u_test"}));
    QCOMPARE(rig.manager.getUserContact().nickname(), QStringLiteral("new me"));

    // A number the server does not know: its change adds nothing more.
    rig.manager.processCommand(CMD_AddContact, QVariant::fromValue(contact("c1", "98999", "Ali")));
    rig.manager.processCommand(CMD_GetSelectableContacts, QVariant());
    QTRY_VERIFY(rig.heard.lines.contains(QStringLiteral("selectable c1")));
    QStringList asked;
    for (const QString &line : rig.heard.take()) {
        if (!line.startsWith(QLatin1String("done")) && !line.contains(QLatin1String("Sync Changes")))
            asked << line;
    }
    QCOMPARE(asked, (QStringList{"added c1", "ask Update Members Info [c1]", "updated c1", "selectable c1"}));
}

void tst_ContactManager::theOwnProfileKeepsWhatWasSet_data()
{
    QTest::addColumn<QString>("nickname");
    QTest::addColumn<QString>("motto");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("kelvaniId");
    QTest::newRow("a name and a motto") << "new me" << "busy today" << "" << "";
    QTest::newRow("a picture") << "me" << "" << "https://files.example/avatars/me.jpg" << "";
    QTest::newRow("an id") << "me" << "" << "" << "me_myself";
    QTest::newRow("the motto taken away") << "me" << "" << "" << "";
}

// Against the test server: what the user sets in the own profile (a name, a motto, a new
// picture, an id) is what the server's next own profile names, so that it stays after the
// next refresh and the next sign-in; a profile never set has no motto of the server's own.
void tst_ContactManager::theOwnProfileKeepsWhatWasSet()
{
    QFETCH(QString, nickname);
    QFETCH(QString, motto);
    QFETCH(QString, picture);
    QFETCH(QString, kelvaniId);
    ManagerRig rig;
    QVERIFY(rig.web.isReady());
    rig.contacts.addUser(Me, MyNumber, "me");
    QList<Contact> profiles;
    connect(&rig.manager, &CommandReceiver::commandResponse, this, [&profiles](Command command, const QVariant &output) {
        if (command == CMD_GetMyProfile)
            profiles << output.value<Contact>();
    });
    rig.manager.processCommand(CMD_UserProfile, QVariant());
    QTRY_VERIFY(!profiles.isEmpty());
    QCOMPARE(profiles.constLast().motto(), QString());

    Contact wanted = profiles.constLast();
    wanted.setNickname(nickname);
    wanted.setMotto(motto);
    wanted.setAvatarURL(picture);
    wanted.setAvatarThumbnailURL(picture);
    wanted.setKelvaniId(kelvaniId);
    profiles.clear();
    rig.manager.processCommand(CMD_SetProfile, QVariant::fromValue(wanted));
    QTRY_VERIFY(!profiles.isEmpty());
    profiles.clear();
    // A fresh own profile, as a later start or sign-in asks for it.
    rig.manager.processCommand(CMD_UserProfile, QVariant());
    QTRY_VERIFY(!profiles.isEmpty());
    const Contact kept = profiles.constLast();
    QCOMPARE(kept.nickname(), nickname);
    QCOMPARE(kept.motto(), motto);
    QCOMPARE(kept.avatarURL(), picture);
    QCOMPARE(kept.avatarThumbnailURL(), picture);
    QCOMPARE(kept.kelvaniId(), kelvaniId);
}

// Against the test server: three contacts added at once go as three "Sync Changes",
// each only after the one before was answered, in the order added; each answer stores
// the user the server knows behind the number, with its profile and the names given.
void tst_ContactManager::syncChangesGoOneAtATime()
{
    ManagerRig rig;
    QVERIFY(rig.web.isReady());
    rig.contacts.addUser("c1", "98911", "ali");
    rig.contacts.addUser("c2", "98922", "sara");
    rig.heard.take();

    rig.manager.processCommand(CMD_AddContact, QVariant::fromValue(contact("", "98911", "Ali")));
    rig.manager.processCommand(CMD_AddContact, QVariant::fromValue(contact("", "98922", "Sara")));
    rig.manager.processCommand(CMD_AddContact, QVariant::fromValue(contact("", "98933", "Nobody")));
    QTRY_COMPARE(rig.heard.lines.count(QStringLiteral("done Sync Changes")), 3);
    QTRY_COMPARE(rig.heard.lines.size(), 8);
    // The outcome is reported before the reply is handed over.
    QCOMPARE(rig.heard.take(), (QStringList{"ask Sync Changes Add 98911 Ali", "done Sync Changes", "added c1",
                                            "ask Sync Changes Add 98922 Sara", "done Sync Changes", "added c2",
                                            "ask Sync Changes Add 98933 Nobody", "done Sync Changes"}));
    QCOMPARE(rig.contacts.book(), (QStringList{"98911 Ali", "98922 Sara", "98933 Nobody"}));
    Contact found;
    QVERIFY(rig.manager.findContact("c2", &found));
    QCOMPARE(contactText(found), QStringLiteral("c2 98922 [Sara|] sara contact"));
}

// Against the test server: "Sync Get" adds the registered entries of the server's
// address book as contacts (not the user's own number, nor unregistered numbers), sends
// nothing back, and asks for all registered members' profiles in one request.
void tst_ContactManager::syncGetAddsRegisteredEntries()
{
    ManagerRig rig;
    QVERIFY(rig.web.isReady());
    rig.contacts.addUser("c1", "98911", "ali");
    rig.contacts.addUser("c2", "98922", "sara");
    rig.contacts.addUser(Me, MyNumber, "me");
    rig.contacts.addBookEntry("98911", "Ali");
    rig.contacts.addBookEntry("98922", "Sara");
    rig.contacts.addBookEntry("98944", "Unregistered");
    rig.contacts.addBookEntry(MyNumber, "Me");
    rig.manager.processReply(ApiProcedure::UserProfile, membersReply({member(Me, QStringLiteral("me"))}));
    rig.heard.take();

    rig.manager.requestSyncGet();
    QTRY_COMPARE(rig.heard.lines.size(), 9);
    QStringList heard = rig.heard.take();
    // The server's order of entries and members carries no meaning.
    std::sort(heard.begin() + 2, heard.begin() + 4);
    std::sort(heard.begin() + 6, heard.end());
    QCOMPARE(heard, (QStringList{"ask Sync Get", "done Sync Get", "added c1", "added c2",
                                 "ask Members Info [c1 c2 u_test]", "done Members Info", "my profile u_test",
                                 "updated c1", "updated c2"}));
    Contact found;
    QVERIFY(rig.manager.findContact("c1", &found));
    QCOMPARE(contactText(found), QStringLiteral("c1 98911 [Ali|] ali contact"));
    QVERIFY(!rig.manager.isContact(Me));
}

// The profiles the sync fetches travel through the members queue: a chat's request
// waits for them and is answered by its own reply, not by the sync's.
void tst_ContactManager::syncFetchKeepsMembersRequestsApart()
{
    ManagerRig rig;
    QVERIFY(rig.web.isReady());
    rig.contacts.addUser("c1", "98911", "ali");
    rig.contacts.addUser("p1", "98955", "pari");
    rig.contacts.addBookEntry("98911", "Ali");

    rig.manager.requestSyncGet();
    QTRY_VERIFY(rig.heard.lines.contains(QStringLiteral("added c1")));
    rig.manager.processCommand(CMD_GetMembersInfo, QVariant::fromValue(membersRequest("g1", {"p1"})));
    QTRY_VERIFY(rig.heard.lines.contains(QStringLiteral("members g1 [p1]")));
    QStringList answers;
    for (const QString &line : rig.heard.lines) {
        if (line.startsWith(QLatin1String("members")) || line.startsWith(QLatin1String("ask Members")))
            answers << line;
    }
    QCOMPARE(answers, (QStringList{"ask Members Info [c1]", "ask Members Info [p1]", "members g1 [p1]"}));
}

namespace {

BlockList blockListOf(const QStringList &numbers)
{
    BlockList list;
    for (const QString &number : numbers)
        list.addBlockedJid(number + QStringLiteral("@chat.test"));
    return list;
}

} // namespace

// The server's block list decides who shows blocked, contacts and other users alike: a
// listed user is blocked, stored and announced; a list received again changes nothing; a
// user missing from a later list is unblocked; listed users the manager does not hold are
// ignored. The flag survives a restart.
void tst_ContactManager::blockListDecidesTheBlockedFlags()
{
    {
        ContactManager manager;
        loadKnowingMe(manager, true);
        manager.processReply(ApiProcedure::Profile, membersReply({member("p1", "stranger")}));
        Heard heard(manager);

        manager.receivedBlockList(blockListOf({"c1", "p1", "nobody"}));
        QStringList lines = heard.take();
        lines.sort();
        QCOMPARE(lines, (QStringList{"block c1 1", "block p1 1", "changed p1", "updated c1"}));
        manager.receivedBlockList(blockListOf({"p1", "c1"}));
        QCOMPARE(heard.take(), QStringList());
        manager.receivedBlockList(blockListOf({"c1"}));
        QCOMPARE(heard.take(), (QStringList{"changed p1", "block p1 0"}));
        QVERIFY(!manager.setBlocked(QStringLiteral("nobody"), true));
        QCOMPARE(heard.take(), QStringList());
    }
    ContactManager reloaded;
    reloaded.startLoading();
    Contact c1;
    Contact p1;
    QVERIFY(reloaded.findContact(QStringLiteral("c1"), &c1) && reloaded.findContact(QStringLiteral("p1"), &p1));
    QVERIFY(c1.blocked());
    QVERIFY(!p1.blocked());
}

// A profile change is applied only when it comes from the user it names, from another
// client of the account or from the server itself; from anyone else it would let a peer
// rename and re-picture a contact at will. An applied change replaces even with empty
// values.
void tst_ContactManager::profileChangesComeFromTheirOwner_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("addressee");
    QTest::addColumn<bool>("applied");
    QTest::newRow("from the user") << "c1" << Me << true;
    QTest::newRow("the account's own copy") << "c1" << "c1" << true;
    QTest::newRow("from the server") << "" << Me << true;
    QTest::newRow("from another user") << "x9" << Me << false;
}

void tst_ContactManager::profileChangesComeFromTheirOwner()
{
    QFETCH(QString, sender);
    QFETCH(QString, addressee);
    QFETCH(bool, applied);
    ContactManager manager;
    loadKnowingMe(manager, true);
    QJsonObject before = member("c1", "ali");
    before.insert(QStringLiteral("Motto"), QStringLiteral("motto of c1"));
    manager.processReply(ApiProcedure::Profile, membersReply({before}));
    Heard heard(manager);

    QJsonObject profile = member("c1", "renamed");
    profile.insert(QStringLiteral("Motto"), QString());
    UserProfileChangeMessage change;
    change.setSecondaryUsername(QStringLiteral("c1"));
    change.setProfileData(profile);
    Message message;
    message.setMajorType(MessageMajorType::ControlMessage);
    message.setMinorType(MessageMinorType::UserProfileChange);
    message.setFrom(sender);
    message.setMessageUsername(addressee);
    message.mergeJsonObject(change.toJson());
    manager.processControlMessage(message);

    Contact c1;
    QVERIFY(manager.findContact(QStringLiteral("c1"), &c1));
    QCOMPARE(heard.take(), applied ? QStringList{"updated c1"} : QStringList());
    QCOMPARE(c1.nickname(), applied ? QStringLiteral("renamed") : QStringLiteral("ali"));
    QCOMPARE(c1.motto().isEmpty(), applied);
}

// A group control message leaves with the text every member sees, naming the user by the own
// profile's nickname (a missing one leaves the blank); other kinds leave as they are.
void tst_ContactManager::groupControlMessagesNameTheUser_data()
{
    QTest::addColumn<QString>("nickname");
    QTest::addColumn<int>("minorType");
    QTest::addColumn<QString>("body");
    QTest::newRow("joined by link") << "Ali" << int(MessageMinorType::GroupJoinByLink) << "Ali joined the group via invite link";
    QTest::newRow("edited") << "Ali" << int(MessageMinorType::GroupChangeMetadata) << "Group edited by Ali";
    QTest::newRow("left without a nickname") << "" << int(MessageMinorType::GroupLeave) << " left the group";
    QTest::newRow("another kind") << "Ali" << int(MessageMinorType::GroupJoin) << "as it was";
}

void tst_ContactManager::groupControlMessagesNameTheUser()
{
    QFETCH(QString, nickname);
    QFETCH(int, minorType);
    QFETCH(QString, body);
    ContactManager manager;
    manager.startLoading();
    manager.processReply(ApiProcedure::UserProfile, membersReply({member(Me, nickname)}));
    QSignalSpy sent(&manager, &ContactManager::sendXMPPMessage);
    Message message;
    message.setMajorType(MessageMajorType::ControlMessage);
    message.setMinorType(minorType);
    message.setMessageBody(QStringLiteral("as it was"));
    manager.groupFillControlMessageBody(message);
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.first().first().value<Message>().messageBody(), body);
}


void tst_ContactManager::groupMembersReadAsThisSessionKnowsThem_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<bool>("online");
    QTest::addColumn<QString>("avatar");
    QTest::newRow("oneself is online with the own picture") << Me << true << "https://files.test/me-thumb.jpg";
    QTest::newRow("a member whose presence came is online") << "p_on" << true << "";
    QTest::newRow("a member with no presence keeps his last activity") << "p_off" << false << "";
}

// The server's member list carries an old last activity for everyone and no picture for the
// signed-in user: the member set the interface gets reads online for the own user and for a
// member this session has heard online, and gives the own row the picture of the own
// profile, so that the list never says "last seen" a year ago of someone online.
void tst_ContactManager::groupMembersReadAsThisSessionKnowsThem()
{
    QFETCH(QString, member);
    QFETCH(bool, online);
    QFETCH(QString, avatar);
    ManagerRig rig;
    QVERIFY(rig.web.isReady());
    rig.contacts.addUser(Me, MyNumber, "me");
    rig.contacts.setAvatar(Me, QStringLiteral("https://files.test/me.jpg"),
                           QStringLiteral("https://files.test/me-thumb.jpg"));
    rig.manager.processCommand(CMD_UserProfile, QVariant());
    QTRY_COMPARE(rig.manager.getUserContact().avatarThumbnailURL(), QStringLiteral("https://files.test/me-thumb.jpg"));
    rig.manager.setOnlineCheck([](const QString &id) { return id == QLatin1String("p_on"); });

    GroupInfoMembers info;
    for (const QString &id : {Me, QStringLiteral("p_on"), QStringLiteral("p_off")}) {
        GroupMember stale(id);
        stale.setLastActivity(1700000500);
        stale.setRole(MemberRole::Member);
        info.insertMember(stale);
    }
    QList<GroupInfoMembers> answered;
    connect(&rig.manager, &CommandReceiver::commandResponse, this, [&answered](Command command, QVariant output) {
        if (command == CMD_GroupMembersInfo)
            answered << output.value<GroupInfoMembers>();
    });
    rig.manager.groupMembersInfoUpdate(info);
    QCOMPARE(answered.size(), 1);
    const GroupMember shown = answered.first().members().value(member);
    QCOMPARE(shown.online(), online);
    QCOMPARE(shown.profile().avatarThumbnailURL(), avatar);
    QCOMPARE(shown.lastActivity(), 1700000500);
}

QTEST_GUILESS_MAIN(tst_ContactManager)
#include "tst_contactmanager.moc"
