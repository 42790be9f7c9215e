/*
 * Checks which receivers an answer from the core reaches, in what order and with what payload, and
 * what the main window then does with it. The first tests run AnswerDispatch against receivers
 * that only write down their calls: initTestCase sends three payloads for each command value
 * across a thread once, and the table-driven test then reads that shared log by position, so
 * sending order and lookup must agree. The later tests hand answers straight to a real main window
 * and look at its popups, sent commands, tray balloons and preview window. Those tests take a
 * fresh window from makeWindow, and cleanup closes it again after each row.
 */
#include "app/StartupMetaTypes.h"
#include "chat/ChatWindowForChannelPreview.h"
#include "kit/LanguageManager.h"
#include "kit/PopUpWarning.h"
#include "kit/PopupManager.h"
#include "kit/UiScale.h"
#include "kit/UiSession.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "model/conversation/ChatWidgetData.h"
#include "model/conversation/LVReply.h"
#include "model/conversation/MessageReply.h"
#include "model/conversation/NotificationMessage.h"
#include "model/conversation/UISetting.h"
#include "model/entity/BotData.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/ChannelLookup.h"
#include "model/entity/ConnectionState.h"
#include "model/entity/Contact.h"
#include "model/entity/GroupLookup.h"
#include "model/entity/Members.h"
#include "model/entity/UserLookup.h"
#include "model/message/ForwardInfo.h"
#include "model/sticker/StickerGroup.h"
#include "profiles/BotLookupViewer.h"
#include "profiles/ChannelLookupViewer.h"
#include "profiles/GroupLookupViewer.h"
#include "profiles/UserLookupViewer.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "shell/AnswerDispatch.h"
#include "shell/ContentPanel.h"
#include "shell/MessengerMainWindow.h"
#include "shell/WindowsNotification.h"
#include "support/CommandRecorder.h"
#include "support/EnumNames.h"
#include "ui/chat/RecordingHistory.h"

#include <QMetaEnum>
#include <QSet>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A payload no answer carries and nothing converts.
struct WrongRecord
{
    // No check reads this number: fingerprint marks a WrongRecord by its type name alone.
    int value = 7;
};

// The numeric values 0, 1 and 2 are offsets into the recorded answers, so this order must match
// the loop in initTestCase. A fourth kind would also change the factor 3 in the lookup.
enum class PayloadKind { Fitting, Wrong, Empty };
constexpr int kLastSent = 140;

// What each value reaches, in order, and the record type its typed steps take (empty: the
// steps take the answer as sent, or read nothing).
struct Expected
{
    // An initializer_list only refers to its array. The arrays live as long as kExpected because
    // the table is initialised in place at namespace scope.
    std::initializer_list<int> values;
    // Looked up by name at run time through QMetaType, so it must be spelled as registered, for
    // example without a space after the comma in QHash<QString,Contact>. An unknown name fails the
    // row.
    const char *type;
    // Key names of AnswerDispatch::Step, split at single spaces and compared in order. A doubled
    // space would give an empty name that matches no step.
    const char *steps;
};

// A value belongs in one row only: with a duplicate, the later row silently replaces the earlier
// one in the lookup. A command in no row is expected to reach nobody and is counted among the
// dropped ones. A row's type binds only its typed steps: for CMD_GetMyProfile, DrawerSetContact
// must get a Contact while SidePanelProcessResponse gets whatever was sent.
const Expected kExpected[] = {
    {{CMD_GetMyProfile}, "Contact", "DrawerSetContact SidePanelProcessResponse"},
    {{CMD_SetProfile, CMD_GetKelvaniId, CMD_ActiveSessions, CMD_DeactivateSession, CMD_GetLanding,
      CMD_GetCategoryItems, CMD_LandingUnchanged},
     "",
     "SidePanelProcessResponse"},
    {{CMD_AddContact, CMD_EditContact}, "Contact", "SidePanelAddContact ProfilesProcessResponse"},
    {{CMD_ContactChanged, CMD_ChannelRemoveMember, CMD_ChannelChangeMemberRole, CMD_ChannelGetMembers,
      CMD_ChannelOpenProfile, CMD_ChannelDataUpdate, CMD_GroupMembersInfo, CMD_GroupAddMember, CMD_GroupRemoveMember,
      CMD_GroupChangeRole, CMD_GroupEdit, CMD_GroupOpenProfile, CMD_GroupDataUpdate, CMD_BotOpenProfile},
     "",
     "ProfilesProcessResponse"},
    {{CMD_DeleteContact}, "Contact", "SidePanelRemoveContact"},
    {{CMD_BlockUser}, "Contact", "SidePanelUserBlocked"},
    {{CMD_GetContacts}, "QHash<QString,Contact>",
     "SidePanelSetContactList ContactSelectSetContacts"},
    {{CMD_GetMembersInfo}, "Members", "SidePanelSetMembersInfo PreviewSetMembersInfo"},
    {{CMD_LastSeen}, "", "ContentPanelCommandResponse ProfilesProcessResponse"},
    {{CMD_UserLookupResult}, "UserLookup", "UserLookupPopup"},
    {{CMD_UserOpenProfile}, "Contact", "ShowContactProfile"},
    {{CMD_GetSelectableContacts}, "QHash<QString,Contact>", "ContactSelectUpdateContacts"},
    {{CMD_ChannelCreate}, "ChannelInfo", "SidePanelChannelCreated"},
    {{CMD_ChannelData}, "ChannelInfo", "SidePanelChannelDataUpdated"},
    {{CMD_ChannelEdit}, "ChannelInfo", "SidePanelChannelDataUpdated ProfilesProcessResponse"},
    {{CMD_ChannelList, CMD_SimpleChatList, CMD_GroupList}, "QList<ChatWidgetData>", "SidePanelAddConversations"},
    {{CMD_ChannelLeave, CMD_ChannelDelete}, "QString", "SidePanelChannelRemoved ContentPanelCloseChatWindow"},
    {{CMD_ChannelGetMessages, CMD_ChatGetMessages, CMD_GetMessages}, "MessageReply", "SidePanelChatMessageResponse"},
    {{CMD_CheckChannelIdAvailability}, "ChannelIdAvailability", "CreateChannelSetIdAvailability"},
    {{CMD_ChannelLookupResult}, "ChannelLookup", "ChannelLookupPopup"},
    {{CMD_DeleteChannelMessage}, "ChannelBulkMessageRemovedMessage", "SidePanelDeleteChannelMessage"},
    {{CMD_ChannelPreview}, "ChannelInfo", "ChannelPreview"},
    {{CMD_ChannelPreviewMessages}, "MessageReply", "PreviewAddMessageList"},
    {{CMD_MessageAdded, CMD_EditMessage}, "Message", "SidePanelMessageAdded"},
    {{CMD_MessagePairAdded}, "MessagePair", "SidePanelMessagePairAdded"},
    {{CMD_MessageStateChanged}, "MessageStateChange", "SidePanelMessageStateChanged"},
    {{CMD_RemoveSimpleChat}, "QString", "ContentPanelCloseChatWindow SidePanelRemoveSimpleChat"},
    {{CMD_UnreadCountChanged}, "UnreadCountChange", "SidePanelUnreadCountChanged"},
    {{CMD_SimpleChatContactUpdated}, "Contact", "SidePanelSimpleChatContactUpdated"},
    {{CMD_SimpleChatAdded}, "ChatWidgetData", "SidePanelSimpleChatAdded"},
    {{CMD_DeleteMessage}, "Message", "SidePanelDeleteMessage"},
    {{CMD_Composing}, "QString", "SidePanelComposing"},
    {{CMD_PausedComposing}, "QString", "SidePanelPausedComposing"},
    {{CMD_GroupCreate}, "QString", "RequestGroupData"},
    {{CMD_GroupGetData}, "GroupInfo", "SidePanelGroupDataUpdated"},
    {{CMD_GroupRemoved}, "QString", "SidePanelGroupRemoved ContentPanelCloseChatWindow"},
    {{CMD_GroupLeave}, "QString", "SidePanelGroupRemoved ContentPanelForgetChatWindow"},
    {{CMD_GroupLookupResult}, "GroupLookup", "GroupLookupPopup"},
    {{CMD_StickerUninstall}, "QString", "StickerPopupPackageUninstalled"},
    {{CMD_InstalledStickers}, "QList<StickerGroup>", "StickerPopupSetInstalledStickers"},
    {{CMD_StickerPackageAdded}, "StickerGroup", "StickerPopupAddStickerPackage"},
    {{CMD_StickerPackageInfo}, "StickerPackageInfoAndInstallationData", "StickerPageSetPackageInfo"},
    {{CMD_StickerDownloadProgress}, "StickerPackageDownloadPair", "StickerPageSetDownloadProgress"},
    {{CMD_StickerInstalled}, "QString", "StickerPageInstallCompleted"},
    {{CMD_StickerCancelDownload}, "QString", "StickerPageInstallRefused"},
    {{CMD_StickerLookupResult}, "", "StickerPageShowWaiting"},
    {{CMD_StickerBanners, CMD_StickerPackages}, "", "StickerMarketCommandResponse"},
    {{CMD_LastMessageDeleted}, "Conversation", "SidePanelLastMessageDeleted"},
    {{CMD_ConversationUpdated}, "Conversation", "SidePanelConversationUpdated"},
    {{CMD_RemoveConversation}, "QString", "SidePanelRemoveConversation ContentPanelCloseChatWindow"},
    {{CMD_PinConversation}, "UpdateConvPinStatusMessage", "SidePanelPinStatusUpdated"},
    {{CMD_MuteConversation}, "ConversationMuteStatusUpdate", "SidePanelMuteStatusUpdated ProfilesProcessResponse"},
    {{CMD_ConversationList}, "QList<ChatWidgetData>", "SidePanelSetConversationList"},
    {{CMD_ConversationFilter}, "ConversationFilterResult", "SidePanelSetConversationFilterResult"},
    {{CMD_ConversationFilterAndSelect}, "SelectiveConversationFilterResult", "SidePanelFilterAndSelect"},
    {{CMD_TabUnreadCountChanged}, "ConversationTabUnreadCount", "SidePanelTabUnreadCountChanged"},
    {{CMD_ConversationCleared}, "ConversationClearedMessage", "SidePanelConversationCleared"},
    {{CMD_BotLookupResult}, "BotData", "BotLookupPopup"},
    {{CMD_BotDataUpdated}, "BotData", "SidePanelBotDataUpdated ProfilesProcessResponse"},
    {{CMD_BotRemoveKeyboard}, "QString", "SidePanelBotRemoveKeyboard"},
    {{CMD_Getsetting}, "UISetting", "StoreSignInCopies"},
    {{CMD_GetLikesViews}, "LVReply", "SidePanelLikesViewsResult PreviewUpdateLikesAndViews"},
    {{CMD_Notification}, "NotificationMessage", "Notification"},
    {{CMD_GroupAdded}, "GroupInfo", "TrayGroupAdded"},
    {{CMD_ChannelAdded}, "ChannelInfo", "TrayChannelAdded"},
    {{CMD_ToastMessage}, "QString", "Toast"},
    {{CMD_ForceUpdate}, "", "ForceUpdate"},
    {{CMD_ChatServerStateChanged}, "ConnectionState",
     "SidePanelChatServerStateChanged ContentPanelChatServerStateChanged"},
    {{CMD_Logout}, "", "DeactivatedUser"},
    {{CMD_ResetChatWindow}, "Conversation", "SidePanelResetChatWindow"},
    {{CMD_ForwardInfo}, "ForwardInfo", "SidePanelSetForwardInfo PreviewSetMessageForwardInfo"},
    {{CMD_DraftMessage}, "DraftMessage", "SidePanelSetDraftMessage"},
    {{CMD_SetDraftMessage}, "Message", "SidePanelSetDraftReplyMessage"},
    {{CMD_KnockStart}, "", "StartKnock"},
    {{CMD_ShowMarket}, "", "SidePanelRaise SidePanelProcessResponse"},
};

// The receivers that take the answer as the core sent it.
const QSet<QString> kAsSentSteps = {QStringLiteral("SidePanelProcessResponse"),
                                    QStringLiteral("ContentPanelCommandResponse"),
                                    QStringLiteral("ProfilesProcessResponse"),
                                    QStringLiteral("StickerMarketCommandResponse")};

QString stepName(AnswerDispatch::Step step)
{
    // The key lookup yields null for a value without a name, which becomes an empty string and so
    // fails the comparison of names instead of passing unnoticed.
    return QString::fromLatin1(QMetaEnum::fromType<AnswerDispatch::Step>().valueToKey(step));
}

// A payload told apart from the empty record of its type where the record allows it.
QString fingerprint(const QVariant &payload)
{
    // userType gives the registered id of a custom record, which the comparisons below need;
    // QVariant::type would report all of them as one user type.
    const int type = payload.userType();
    QString mark = QString::fromLatin1(QMetaType::typeName(type));
    // Adds one telling field or a size to the type name: a fitting Contact gives "Contact m1", an
    // empty one "Contact " with nothing after the space. Types without a branch here, such as
    // ChannelInfo, are marked by name alone, so for them a filled and an empty record look the
    // same and only the type is checked.
    if (type == QMetaType::QString)
        mark += QLatin1Char(' ') + payload.toString();
    else if (type == qMetaTypeId<Contact>())
        mark += QLatin1Char(' ') + payload.value<Contact>().memberID();
    else if (type == qMetaTypeId<ConnectionState>())
        mark += QLatin1Char(' ') + QString::number(payload.value<ConnectionState>());
    else if (type == qMetaTypeId<Members>())
        mark += QLatin1Char(' ') + payload.value<Members>().requesterId();
    else if (type == qMetaTypeId<MessageReply>())
        mark += QLatin1Char(' ') + payload.value<MessageReply>().conversationId();
    else if (type == qMetaTypeId<QHash<QString, Contact>>())
        mark += QLatin1Char(' ') + QString::number(payload.value<QHash<QString, Contact>>().size());
    else if (type == qMetaTypeId<QList<ChatWidgetData>>())
        mark += QLatin1Char(' ') + QString::number(payload.value<QList<ChatWidgetData>>().size());
    else if (type == qMetaTypeId<QList<StickerGroup>>())
        mark += QLatin1Char(' ') + QString::number(payload.value<QList<StickerGroup>>().size());
    return mark;
}

// A record of the type that an answer of it would carry.
QVariant fittingPayload(int type)
{
    if (type == QMetaType::QString)
        return QStringLiteral("s1");
    // Built before the type is tested because two branches use it: the single Contact and the
    // one-entry hash of contacts.
    Contact contact;
    contact.setMemberID(QStringLiteral("m1"));
    if (type == qMetaTypeId<Contact>())
        return QVariant::fromValue(contact);
    if (type == qMetaTypeId<ConnectionState>())
        return QVariant::fromValue(ConnectionConnected);
    if (type == qMetaTypeId<Members>()) {
        Members members;
        members.setRequesterId(QStringLiteral("r1"));
        return QVariant::fromValue(members);
    }
    if (type == qMetaTypeId<MessageReply>()) {
        MessageReply reply;
        reply.setConversationId(QStringLiteral("c1"));
        return QVariant::fromValue(reply);
    }
    // One entry is enough, as fingerprint marks containers by size: 1 here against 0 for the empty
    // record.
    if (type == qMetaTypeId<QHash<QString, Contact>>())
        return QVariant::fromValue(QHash<QString, Contact>{{contact.memberID(), contact}});
    if (type == qMetaTypeId<QList<ChatWidgetData>>())
        return QVariant::fromValue(QList<ChatWidgetData>{ChatWidgetData()});
    if (type == qMetaTypeId<QList<StickerGroup>>())
        return QVariant::fromValue(QList<StickerGroup>{StickerGroup()});
    // Without a record type, a recognisable string is sent, so that the receivers taking the raw
    // answer can be told from those given nothing. For the remaining types, a null copy pointer
    // makes QVariant hold a default-constructed record.
    return type == QMetaType::UnknownType ? QVariant(QStringLiteral("as sent")) : QVariant(type, nullptr);
}

// Used both to send the answers and to work out what should arrive, so the two sides agree without
// keeping the sent payloads. The type matters only for the fitting kind.
QVariant payloadOf(PayloadKind kind, int type)
{
    switch (kind) {
    case PayloadKind::Fitting:
        return fittingPayload(type);
    case PayloadKind::Wrong:
        return QVariant::fromValue(WrongRecord());
    // Leaves the switch for the invalid QVariant below, which stands for an answer without a
    // payload.
    case PayloadKind::Empty:
        break;
    }
    return QVariant();
}

// Sends answers from its own thread, as the core's central manager does.
class FakeManager : public QObject
{
    Q_OBJECT
public:
    // Filled before the object moves to its thread and only read from then on, so the two threads
    // need no lock.
    QList<QPair<int, QVariant>> answers;

signals:
    // The arguments travel by value through a queued connection, so Command has to be a registered
    // metatype by the time it is emitted.
    void commandResponse(Command command, QVariant response);

public slots:
    // A slot, so that it can be started by name in the thread the object lives in. It emits
    // without waiting for the receiver; the answers pile up in the GUI thread's event queue in
    // list order.
    void sendAll()
    {
        for (const auto &answer : qAsConst(answers))
            emit commandResponse(Command(answer.first), answer.second);
    }
};

// Stands in for the main window's receivers and writes down what each answer reached.
class RecordingReceivers : public QObject, public AnswerDispatch::Receivers
{
    Q_OBJECT
public:
    // One call of receive. The payload is kept as its fingerprint, which can be compared as text
    // whatever the record type.
    struct Delivery
    {
        QString step;
        int command;
        QString payload;
    };

    bool accepting = true;
    // One inner list for each answer, also when it reached nobody. The position therefore
    // identifies the answer.
    QList<QList<Delivery>> answers;
    // Can only turn from true to false, so a single delivery on a wrong thread is still seen after
    // all the others.
    bool allOnGuiThread = true;

    bool isAcceptingAnswers() const override { return accepting; }
    // Appends to the newest answer's list, so it may only run inside commandResponse, which has
    // opened that list.
    void receive(AnswerDispatch::Step step, Command command, const QVariant &payload) override
    {
        allOnGuiThread = allOnGuiThread && QThread::currentThread() == qApp->thread();
        answers.last().append({stepName(step), int(command), fingerprint(payload)});
    }

public slots:
    void commandResponse(Command command, QVariant response)
    {
        // Must come before the dispatch: receive writes into the last list, and an answer without
        // receivers still has to take up its place, or all later positions would shift.
        answers.append(QList<Delivery>());
        AnswerDispatch::dispatch(*this, command, response);
    }
};

// A preview window that writes down what the main window hands it.
class RecordingPreview : public ChatWindowForChannelPreview
{
public:
    // The callback captures this while the base class is being constructed, and calls is
    // constructed only after the base. The history must therefore not report an operation before
    // this constructor has finished.
    explicit RecordingPreview(QWidget *parent = nullptr)
        : ChatWindowForChannelPreview(
            parent, RecordingHistory::maker({QStringLiteral("resetChatWindow"), QStringLiteral("addMessageList"),
                                             QStringLiteral("updateLikesAndViews")},
                                            [this](const QString &operation, const QString &argument) {
                                                // Shortens the three operations asked of the history
                                                // to the words the test expects. An operation not
                                                // listed would show up as an empty word before its
                                                // argument.
                                                const QHash<QString, QString> words{
                                                    {QStringLiteral("resetChatWindow"), QStringLiteral("reset")},
                                                    {QStringLiteral("addMessageList"), QStringLiteral("page")},
                                                    {QStringLiteral("updateLikesAndViews"), QStringLiteral("likes")}};
                                                calls << words.value(operation) + QLatin1Char(' ') + argument;
                                            }))
    {
    }
    // Shared by the history callback and the overrides below, so the order between the two kinds
    // of call is checked as well, such as "reset 0" before "channel c2".
    QStringList calls;

    // The base version is not called; only the fact and the order of the hand-over are written
    // down.
    void setChannelInfo(const ChannelInfo &channel) override { calls << QStringLiteral("channel ") + channel.channelID(); }
    void setMembersInfo(const Members &members) override { calls << QStringLiteral("members ") + members.requesterId(); }
};

ChannelInfo channelNamed(const QString &id)
{
    ChannelInfo channel;
    channel.setChannelID(id);
    return channel;
}

// The chat id goes in as the message's sender, which the balloon test matches against the id of
// the open chat. The text stays empty.
NotificationMessage notificationFrom(const QString &chatId)
{
    Message message;
    message.setFrom(chatId);
    return NotificationMessage(message, QString(), QStringLiteral("title"));
}

using Answer = std::function<QVariant()>;

} // namespace

// The macro specialises a Qt template and so has to stand at global scope, outside the unnamed
// namespace that holds the types. WrongRecord needs it to go into a QVariant, Answer to be a
// column of test data.
Q_DECLARE_METATYPE(WrongRecord)
Q_DECLARE_METATYPE(Answer)

class tst_AnswerDispatch : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots, and a failure here keeps them from running at
    // all. The later slots can thus rely on a complete log.
    void initTestCase();
    void cleanupTestCase();
    // Runs after each data row, not just after each test function, so every row of the window
    // tests starts without a window.
    void cleanup();

    // Qt Test pairs this with the slot of the same name without the _data suffix, which it then
    // runs once for each row.
    void everyValueReachesItsReceivers_data();
    void everyValueReachesItsReceivers();
    void shutGateStopsEverything();

    void forceUpdateEndsTheAnswers();
    void groupCreatedAsksForItsData();
    void signInCopiesKept();
    void notificationBalloonWhenDue_data();
    void notificationBalloonWhenDue();
    void previewTakesOnlyItsChannel();
    void lookupPopups_data();
    void lookupPopups();
    void deactivatedUserWarning();

private:
    // The window stays owned by m_window. The returned pointer is valid until cleanup or the next
    // call.
    MessengerMainWindow *makeWindow();

    // Written only in initTestCase and read by position afterwards. A test that dispatches answers
    // of its own needs its own receivers, or it would add to this log.
    RecordingReceivers m_recorded;
    std::unique_ptr<MessengerMainWindow> m_window;
};

// Every value from 0 to 140, each with a fitting, a wrong-typed and an empty payload, sent
// from a real second thread through the queued connection, as the core sends them.
void tst_AnswerDispatch::initTestCase()
{
    // Has to precede the sending and the lookups by type name, as both depend on registered types.
    registerStartupMetaTypes();
    qRegisterMetaType<WrongRecord>();
    // Fixes the language, because the lookup rows compare visible text such as "0 members".
    Globals::mainSettingsInstance()->setLanguage(LanguageManager::kEnglishWord);
    LanguageManager::instance()->initLanguage();

    FakeManager manager;
    // Gives answer n of kind k the position n * 3 + k: value 5 with the wrong payload is entry 16,
    // and the whole run makes 141 * 3 = 423 entries. The payload type comes from AnswerDispatch
    // here but from kExpected in the test, so a disagreement between the two shows as a differing
    // fingerprint.
    for (int value = 0; value <= kLastSent; ++value) {
        for (PayloadKind kind : {PayloadKind::Fitting, PayloadKind::Wrong, PayloadKind::Empty})
            manager.answers.append({value, payloadOf(kind, AnswerDispatch::payloadType(value))});
    }
    QThread thread;
    // From here on the manager lives in another thread than the receiver, which makes Qt queue the
    // signal when it is emitted.
    manager.moveToThread(&thread);
    connect(&manager, &FakeManager::commandResponse, &m_recorded, &RecordingReceivers::commandResponse);
    thread.start();
    // Queued, so that it runs in the new thread's event loop. A plain call would emit on the GUI
    // thread and deliver directly, leaving the thread crossing untested.
    QMetaObject::invokeMethod(&manager, "sendAll", Qt::QueuedConnection);
    // Also runs the GUI event loop while it waits; without that, no queued answer would be
    // delivered.
    QTRY_COMPARE(m_recorded.answers.size(), manager.answers.size());
    // The thread has to finish before the local QThread and the manager living in it are destroyed
    // at the end of this function.
    thread.quit();
    thread.wait();
    QVERIFY(m_recorded.allOnGuiThread);
}

void tst_AnswerDispatch::cleanupTestCase()
{
    PopupManager::deleteInstance();
}

void tst_AnswerDispatch::cleanup()
{
    // The popup is closed while the window still exists; only then is the window destroyed.
    PopupManager::hideActivePopUp();
    m_window.reset();
}

MessengerMainWindow *tst_AnswerDispatch::makeWindow()
{
    m_window = std::make_unique<MessengerMainWindow>();
    // Replaces the question to the desktop, so the balloon tests do not depend on whether the
    // machine running them has a tray.
    m_window->setTrayAvailabilityCheck([] { return true; });
    m_window->resize(1000, 700);
    m_window->show();
    return m_window.get();
}

void tst_AnswerDispatch::everyValueReachesItsReceivers_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("steps");
    // The pointers lead into kExpected, which lives for the whole run.
    QHash<int, const Expected *> byValue;
    for (const Expected &expected : kExpected) {
        for (int value : expected.values)
            byValue.insert(value, &expected);
    }
    int dropped = 0;
    for (int value = 0; value <= kLastSent; ++value) {
        const Expected *expected = byValue.value(value);
        // Parsed as (expected || value > CommandLast) ? 0 : 1, so only real commands without a
        // table row count. A new command therefore needs either a row in kExpected or a higher
        // expected count below.
        dropped += expected || value > CommandLast ? 0 : 1;
        // A value without a row gets an empty list directly, since splitting "" would give a list
        // of one empty name. The "%s" keeps the row name from being read as a format.
        QTest::addRow("%s", qPrintable(EnumNames::command(value)))
            << value << QString::fromLatin1(expected ? expected->type : "")
            << (expected ? QString::fromLatin1(expected->steps).split(QLatin1Char(' ')) : QStringList());
    }
    // The 37 values no receiver reads.
    QCOMPARE(dropped, 37);
}

// Each value reaches exactly its receivers, in order; a typed receiver gets the record of
// its type (an empty one for a wrong or missing payload), the others the answer as sent.
void tst_AnswerDispatch::everyValueReachesItsReceivers()
{
    QFETCH(int, value);
    QFETCH(QString, type);
    QFETCH(QStringList, steps);
    // The lookup also returns UnknownType for a name it does not know, so the next line tells an
    // intended empty type from a misspelt or unregistered one.
    const int typeId = type.isEmpty() ? int(QMetaType::UnknownType) : QMetaType::type(type.toLatin1());
    QVERIFY2(type.isEmpty() || typeId != QMetaType::UnknownType, qPrintable(type));
    const QString emptyRecord = typeId == QMetaType::UnknownType ? QString() : fingerprint(QVariant(typeId, nullptr));
    for (PayloadKind kind : {PayloadKind::Fitting, PayloadKind::Wrong, PayloadKind::Empty}) {
        const QVariant sent = payloadOf(kind, typeId);
        // The same position as in initTestCase: value 2 with the empty payload is entry 2 * 3 + 2
        // = 8.
        const QList<RecordingReceivers::Delivery> &reached = m_recorded.answers.at(value * 3 + int(kind));
        QStringList names;
        for (const RecordingReceivers::Delivery &delivery : reached) {
            names << delivery.step;
            QCOMPARE(delivery.command, value);
            QString expected;
            // The raw receivers are tested first because they can share a row with typed ones. For
            // CMD_AddContact with the wrong payload, SidePanelAddContact must see "Contact " but
            // ProfilesProcessResponse "WrongRecord". A step that is neither, such as ForceUpdate,
            // must get an invalid QVariant even when something was sent.
            if (kAsSentSteps.contains(delivery.step))
                expected = fingerprint(sent);
            else if (typeId != QMetaType::UnknownType)
                expected = kind == PayloadKind::Fitting ? fingerprint(sent) : emptyRecord;
            else
                expected = fingerprint(QVariant());
            QCOMPARE(delivery.payload, expected);
        }
        // Catches missing, extra and reordered deliveries. The loop above cannot: it checks
        // nothing when the list is empty.
        QCOMPARE(names, steps);
    }
}

// While the window takes no answers, nothing reaches anyone; nor does a value past the table.
void tst_AnswerDispatch::shutGateStopsEverything()
{
    RecordingReceivers receivers;
    receivers.accepting = false;
    for (int value = 0; value <= kLastSent; ++value)
        receivers.commandResponse(Command(value), QVariant());
    // The gate is opened again so that the value just past CommandLast is stopped by the dispatch
    // itself and not by the gate.
    receivers.accepting = true;
    receivers.commandResponse(Command(CommandLast + 1), QVariant());
    int reached = 0;
    // The outer list holds an entry for each of the 142 calls, so the deliveries inside the
    // entries have to be summed.
    for (const auto &answer : receivers.answers)
        reached += answer.size();
    QCOMPARE(reached, 0);
}

// The forced update shows its page once and ends the answers: a later message reaches
// nobody and a second forced update shows nothing.
void tst_AnswerDispatch::forceUpdateEndsTheAnswers()
{
    MessengerMainWindow *window = makeWindow();
    CommandRecorder commands(window);
    window->commandResponse(CMD_ForceUpdate, QVariant());
    QVERIFY(!window->isAcceptingAnswers());
    QCOMPARE(PopupManager::activePopUp(), window->forceUpdatePage());
    QVERIFY(window->forceUpdatePage()->isVisible());
    // Hidden by hand, so that a second showing would be visible to the check after the next
    // answer.
    window->forceUpdatePage()->hide();
    window->commandResponse(CMD_ForceUpdate, QVariant());
    QVERIFY(window->forceUpdatePage()->isHidden());
    // A telling probe, because in an open window this answer sends CMD_GroupGetData, as
    // groupCreatedAsksForItsData shows. No recorded command means that it was not taken.
    window->commandResponse(CMD_GroupCreate, QStringLiteral("g1"));
    QCOMPARE(commands.size(), 0);
}

void tst_AnswerDispatch::groupCreatedAsksForItsData()
{
    MessengerMainWindow *window = makeWindow();
    CommandRecorder commands(window);
    window->commandResponse(CMD_GroupCreate, QStringLiteral("g1"));
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands.entries().first().command, CMD_GroupGetData);
    QCOMPARE(commands.entries().first().payload, QVariant(QStringLiteral("g1")));
    // The created group only leads to a request for its data; no popup opens.
    QVERIFY(PopupManager::isActivePopUpHidden());
}

void tst_AnswerDispatch::signInCopiesKept()
{
    MessengerMainWindow *window = makeWindow();
    // The three arguments differ, so a swap between user name, hash method and token would be
    // noticed.
    window->commandResponse(CMD_Getsetting,
                            QVariant::fromValue(UISetting(QStringLiteral("u1"), QStringLiteral("h1"), QStringLiteral("t1"))));
    QCOMPARE(UiSession::uiUserName(), QStringLiteral("u1"));
    QCOMPARE(UiSession::uiHashMethod(), QStringLiteral("h1"));
    QCOMPARE(UiSession::uiToken(), QStringLiteral("t1"));
}

void tst_AnswerDispatch::notificationBalloonWhenDue_data()
{
    QTest::addColumn<QString>("openChat");
    QTest::addColumn<bool>("windowActive");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<int>("balloons");
    // The message always comes from "u1", and an empty openChat means that no chat window is made.
    // Only this row has both the right chat and the active window.
    QTest::newRow("its chat open in the active window: the user sees it") << "u1" << true << false << 0;
    QTest::newRow("another application active") << "u1" << false << false << 1;
    QTest::newRow("another chat open") << "u2" << true << false << 1;
    QTest::newRow("no chat open") << "" << true << false << 1;
    // Without the lock, no open chat and an inactive window would give one balloon, so the zero
    // here is due to the lock alone.
    QTest::newRow("locked: no sender or text on the desktop") << "" << false << true << 0;
}

// A new message's balloon shows unless its chat is on screen in the active window, and never
// over a locked window.
void tst_AnswerDispatch::notificationBalloonWhenDue()
{
    QFETCH(QString, openChat);
    QFETCH(bool, windowActive);
    QFETCH(bool, locked);
    QFETCH(int, balloons);
    MessengerMainWindow *window = makeWindow();
    int shown = 0;
    // Counts the balloons in place of showing them on the desktop.
    window->trayIcon()->setPresenter([&shown](const QString &, const QString &) { ++shown; });
    ChatWindow *chat = nullptr;
    if (!openChat.isEmpty()) {
        chat = new ChatWindow;
        Conversation conversation;
        conversation.setId(openChat);
        ChatWidgetData data;
        data.setConversation(conversation);
        chat->setChatWidgetData(data);
        window->showChatWindow(chat);
    }
    // A second top-level window that takes the activation away, standing in for another
    // application.
    QWidget other;
    if (windowActive) {
        window->activateWindow();
        // Activation is granted by the window system some time after the request, so the answer
        // must wait until it has happened.
        QVERIFY(QTest::qWaitForWindowActive(window));
    } else {
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
    }
    if (locked)
        window->lockPressed();
    window->commandResponse(CMD_Notification, QVariant::fromValue(notificationFrom(QStringLiteral("u1"))));
    QCOMPARE(shown, balloons);
    // Takes the chat out of the window before the delete, so the window is not left showing a
    // destroyed widget. In rows without a chat, the delete gets null and does nothing.
    window->showChatWindow(nullptr);
    delete chat;
}

// The preview window is made by the first preview and takes the answers of its own channel
// only; another channel first empties it.
void tst_AnswerDispatch::previewTakesOnlyItsChannel()
{
    MessengerMainWindow *window = makeWindow();
    RecordingPreview *preview = nullptr;
    // Set before the first preview, since the window asks for its preview only then. The captured
    // pointer stays null until the factory runs.
    window->setChannelPreviewFactory([&preview](QWidget *parent) { return preview = new RecordingPreview(parent); });
    MessageReply page;
    page.setConversationId(QStringLiteral("c1"));
    // A page that arrives before any preview must not create the preview window.
    window->commandResponse(CMD_ChannelPreviewMessages, QVariant::fromValue(page));
    QVERIFY(!window->channelPreviewWindow());

    window->commandResponse(CMD_ChannelPreview, QVariant::fromValue(channelNamed(QStringLiteral("c1"))));
    QVERIFY(preview);
    QCOMPARE(window->channelPreviewWindow(), preview);
    QCOMPARE(window->contentPanel()->currentChatWindow(), preview);
    QCOMPARE(preview->conversationId(), QStringLiteral("c1"));
    window->commandResponse(CMD_ChannelPreviewMessages, QVariant::fromValue(page));
    page.setConversationId(QStringLiteral("c2"));
    // The preview shows c1 at this point, so this page of c2 must leave no trace in the log.
    window->commandResponse(CMD_ChannelPreviewMessages, QVariant::fromValue(page));
    Members members;
    // For members, the requester id is what names the channel. It matches, so they are handed
    // over.
    members.setRequesterId(QStringLiteral("c1"));
    window->commandResponse(CMD_GetMembersInfo, QVariant::fromValue(members));
    LVReply likes;
    likes.setConversationId(QStringLiteral("other"));
    window->commandResponse(CMD_GetLikesViews, QVariant::fromValue(likes));
    // The second channel reuses the window made for the first, as the pointer comparison that
    // follows confirms.
    window->commandResponse(CMD_ChannelPreview, QVariant::fromValue(channelNamed(QStringLiteral("c2"))));
    QCOMPARE(window->channelPreviewWindow(), preview);
    // The page of c2 and the likes of "other" are absent because neither belonged to the channel
    // shown, and the reset comes before the new channel's data.
    QCOMPARE(preview->calls, QStringList({"channel c1", "page c1", "members c1", "reset 0", "channel c2"}));
}

void tst_AnswerDispatch::lookupPopups_data()
{
    QTest::addColumn<int>("value");
    // A function instead of a record, since each row carries a different type. The test calls it
    // twice and gets a freshly built payload each time.
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<int>("action");
    QTest::newRow("user: opens a chat with the user") << int(CMD_UserLookupResult) << Answer([] {
        UserLookup user;
        user.setUserID(QStringLiteral("u9"));
        user.setNickname(QStringLiteral("Sara"));
        return QVariant::fromValue(user);
    }) << "Sara" << "@" << int(CMD_StartMessaging);
    QTest::newRow("channel without a count: previews it") << int(CMD_ChannelLookupResult) << Answer([] {
        ChannelLookup channel;
        channel.setId(QStringLiteral("c9"));
        channel.setName(QStringLiteral("News"));
        return QVariant::fromValue(channel);
    }) << "News" << "" << int(CMD_ChannelPreview);
    // An unset count gives "0 members" for a group, while the channel row above expects no detail
    // at all.
    QTest::newRow("group of none: joins it") << int(CMD_GroupLookupResult) << Answer([] {
        GroupLookup group;
        group.setName(QStringLiteral("Friends"));
        return QVariant::fromValue(group);
    }) << "Friends" << "0 members" << int(CMD_GroupJoin);
    QTest::newRow("bot: opens its chat") << int(CMD_BotLookupResult) << Answer([] {
        BotData bot;
        bot.setName(QStringLiteral("Helper"));
        return QVariant::fromValue(bot);
    }) << "Helper" << "" << int(CMD_ViewBot);
}

// A lookup result shows in the popup of its kind, made once and reused, as wide as the
// lookup width and closable by a click outside; its action sends one command and closes it.
void tst_AnswerDispatch::lookupPopups()
{
    QFETCH(int, value);
    QFETCH(Answer, answer);
    QFETCH(QString, title);
    QFETCH(QString, detail);
    QFETCH(int, action);
    MessengerMainWindow *window = makeWindow();
    CommandRecorder commands(window);
    window->commandResponse(Command(value), answer());
    // The cast gives null when nothing or another kind of popup is open, and the check below tests
    // that before using the pointer.
    auto *viewer = qobject_cast<LookupViewer *>(PopupManager::activePopUp());
    QVERIFY(viewer && viewer->isVisible());
    QCOMPARE(viewer->title(), title);
    QCOMPARE(viewer->detail(), detail);
    QCOMPARE(viewer->width(), scale(400));
    QVERIFY(viewer->height() <= window->height());
    PopupManager::hideActivePopUp();
    // The same answer again must bring back the same object, which shows that the popup is kept
    // after closing and not made anew.
    window->commandResponse(Command(value), answer());
    QCOMPARE(PopupManager::activePopUp(), viewer);
    QTest::mouseClick(viewer->actionButton(), Qt::LeftButton);
    QVERIFY(viewer->isHidden());
    // Exactly one command although the popup was shown twice: showing it sends nothing, only the
    // action button does.
    QCOMPARE(commands.size(), 1);
    QCOMPARE(int(commands.entries().first().command), action);
}

// A deactivated user is told so once; continuing logs out, and no later answer is taken.
void tst_AnswerDispatch::deactivatedUserWarning()
{
    MessengerMainWindow *window = makeWindow();
    CommandRecorder commands(window);
    // CMD_Logout arrives here as an answer. The same value is later counted as a command the
    // window sends, once the warning is continued.
    window->commandResponse(CMD_Logout, QVariant());
    QVERIFY(!window->isAcceptingAnswers());
    QCOMPARE(PopupManager::activePopUp(), PopUpWarning::instance());
    QCOMPARE(PopUpWarning::instance()->applicator(), QStringLiteral("Logout"));
    PopUpWarning::instance()->continueButtonPressed();
    QCOMPARE(commands.count(CMD_Logout), 1);
    // Would add CMD_GroupGetData if the window still took answers, so a count that stays at 1
    // proves the gate is shut.
    window->commandResponse(CMD_GroupCreate, QStringLiteral("g1"));
    QCOMPARE(commands.size(), 1);
}

// Creates the application object before the test object, so the receivers live on the GUI thread.
// The moc file has to be included at the end because classes with Q_OBJECT are defined in this
// source file and not in a header.
QTEST_MAIN(tst_AnswerDispatch)
#include "tst_answerdispatch.moc"
