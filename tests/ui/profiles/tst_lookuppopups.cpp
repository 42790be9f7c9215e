/*
 * Checks the lookup popups for channels, groups, users and bots through their common LookupViewer
 * interface. Small factories return functions that build a filled popup once a window exists,
 * which lets table rows describe popups before any widget is made. A fresh window is set up around
 * each row and registered with PopupManager, which shows the popups and receives the clicks beside
 * them. Commands a popup sends are caught by a recorder attached to it, while the user popup is
 * watched through a signal of its own.
 */
#include "support/CommandRecorder.h"

#include "kit/LanguageManager.h"
#include "kit/PopupManager.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "model/entity/BotData.h"
#include "model/entity/ChannelLookup.h"
#include "model/entity/GroupLookup.h"
#include "model/entity/UserLookup.h"
#include "profiles/BotLookupViewer.h"
#include "profiles/ChannelLookupViewer.h"
#include "profiles/GroupLookupViewer.h"
#include "profiles/UserLookupViewer.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Makes the popup of one kind under the window and fills it with a record.
using Fill = std::function<LookupViewer *(QWidget *window)>;

// The returned function captures its arguments by value, because it is called in the test body
// after the _data function and its temporaries are gone. The fixed id "c1" is what the action test
// later expects as payload.
Fill channel(const QString &name, const QString &link, int members, const QString &description)
{
    return [=](QWidget *window) {
        ChannelLookup lookup;
        lookup.setId(QStringLiteral("c1"));
        lookup.setName(name);
        lookup.setLink(link);
        lookup.setMembersCount(members);
        lookup.setDescription(description);
        auto *viewer = new ChannelLookupViewer(window);
        viewer->setChannelLookup(lookup);
        return viewer;
    };
}

Fill group(const QString &name, int members, const QString &description)
{
    return [=](QWidget *window) {
        GroupLookup lookup;
        lookup.setJid(QStringLiteral("g1"));
        lookup.setName(name);
        lookup.setMembersCount(members);
        lookup.setDescription(description);
        auto *viewer = new GroupLookupViewer(window);
        viewer->setGroupLookup(lookup);
        return viewer;
    };
}

// The id "u1" stays the same whatever the names are, so an empty user name still gives an
// identifiable record.
Fill user(const QString &nickname, const QString &username, const QString &motto)
{
    return [=](QWidget *window) {
        UserLookup lookup;
        lookup.setUserID(QStringLiteral("u1"));
        lookup.setNickname(nickname);
        lookup.setUsername(username);
        lookup.setMotto(motto);
        auto *viewer = new UserLookupViewer(window);
        viewer->setUserLookup(lookup);
        return viewer;
    };
}

Fill bot(const QString &name, const QString &description)
{
    return [=](QWidget *window) {
        BotData data;
        data.setId(QStringLiteral("b1"));
        data.setName(name);
        data.setDescription(description);
        auto *viewer = new BotLookupViewer(window);
        viewer->setBotData(data);
        return viewer;
    };
}

} // namespace

// Needed for a Fill to travel through a test table column and QFETCH, which store values as
// QVariant.
Q_DECLARE_METATYPE(Fill)

class tst_LookupPopups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fillsFromResult_data();
    void fillsFromResult();
    void actionSendsOnceAndCloses_data();
    void actionSendsOnceAndCloses();
    void wayBackAndOutsideClickSendNothing_data();
    void wayBackAndOutsideClickSendNothing();
    void refillLeavesNothingOfPreviousItem();

private:
    // Window of the current row, replaced in init() and destroyed in cleanup(). Popups are created
    // with it as parent, so the tests do not delete them.
    std::unique_ptr<QWidget> m_window;
};

// The language is fixed to English because expected texts such as "12 members" are compared
// literally. Command is registered by name so that signal arguments of that type can be recorded.
void tst_LookupPopups::initTestCase()
{
    qRegisterMetaType<Command>("Command");
    Globals::mainSettingsInstance()->setLanguage(LanguageManager::kEnglishWord);
    LanguageManager::instance()->initLanguage();
}

// Runs before each data row. The window has to be shown, since a child widget does not count as
// visible while its parent is hidden, and the tests check isVisible().
void tst_LookupPopups::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(900, 700);
    m_window->show();
    PopupManager::setMainWindow(m_window.get());
}

// The popup manager goes first, while the window it was given still exists; the next init() then
// starts with a new pair.
void tst_LookupPopups::cleanup()
{
    PopupManager::deleteInstance();
    m_window.reset();
}

// What each popup shows of its record: name, address or handle and count lines, and the
// description (hidden when empty, an empty area when only blanks, trimmed otherwise), all
// as plain text.
void tst_LookupPopups::fillsFromResult_data()
{
    QTest::addColumn<Fill>("fill");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("descriptionShown");
    QTest::addColumn<QString>("description");
    // A channel with a count of 0 gets the address line alone, while a count of 12 in the next row
    // adds a second line after a line break. The description "  Daily news \n" loses its outer
    // blanks.
    QTest::newRow("channel without a count")
        << channel("News", "news", 0, "  Daily news \n") << "News"
        << "https://www.kelvaniplus.com/channel/news" << true << "Daily news";
    QTest::newRow("channel with a count, markup in its texts")
        << channel("<b>News</b>", "news", 12, "<a href='x'>y</a>") << "<b>News</b>"
        << "https://www.kelvaniplus.com/channel/news\n12 members" << true << "<a href='x'>y</a>";
    // Unlike a channel, a group with a count of 0 still shows its line, "0 members".
    QTest::newRow("group of none") << group("Friends", 0, "") << "Friends" << "0 members" << false << "";
    // Being shown depends on the raw text, which is not empty here, while the text itself is
    // trimmed to nothing. That is why this row expects true together with an empty description.
    QTest::newRow("group, blank description") << group("Friends", 3, " \n ") << "Friends" << "3 members" << true
                                              << "";
    // The "@" is put in front even when the user name is empty, so the detail line is a lone "@".
    QTest::newRow("user without a user name") << user("Sara", "", "Hi") << "Sara" << "@" << true << "Hi";
    QTest::newRow("user with markup") << user("<i>Sara</i>", "sara", "") << "<i>Sara</i>" << "@sara" << false
                                      << "";
    QTest::newRow("bot without a description") << bot("Helper", "") << "Helper" << "" << false << "";
    QTest::newRow("bot") << bot("Helper", "Answers") << "Helper" << "" << true << "Answers";
}

void tst_LookupPopups::fillsFromResult()
{
    QFETCH(Fill, fill);
    QFETCH(QString, title);
    QFETCH(QString, detail);
    QFETCH(bool, descriptionShown);
    QFETCH(QString, description);
    LookupViewer *viewer = fill(m_window.get());
    QCOMPARE(viewer->title(), title);
    QCOMPARE(viewer->detail(), detail);
    QCOMPARE(viewer->isDescriptionShown(), descriptionShown);
    QCOMPARE(viewer->description(), description);
}

// The action closes the popup and sends its command, once per press, with the record.
void tst_LookupPopups::actionSendsOnceAndCloses_data()
{
    QTest::addColumn<Fill>("fill");
    // The command is held as an int, so the column needs no metatype for the enum; the test
    // converts the sent command the same way before comparing.
    QTest::addColumn<int>("action");
    QTest::newRow("channel previews") << channel("News", "news", 1, "") << int(CMD_ChannelPreview);
    QTest::newRow("group joins") << group("Friends", 1, "") << int(CMD_GroupJoin);
    QTest::newRow("bot opens") << bot("Helper", "") << int(CMD_ViewBot);
}

void tst_LookupPopups::actionSendsOnceAndCloses()
{
    QFETCH(Fill, fill);
    QFETCH(int, action);
    LookupViewer *viewer = fill(m_window.get());
    CommandRecorder commands(viewer);
    // The same popup is shown and pressed twice. The recorder's size must equal the press number,
    // 1 and then 2, so a handler connected again on each showing would give too many entries and
    // fail.
    for (int press = 1; press <= 2; ++press) {
        PopupManager::showPopUp(viewer, true);
        QVERIFY(viewer->isVisible());
        QTest::mouseClick(viewer->actionButton(), Qt::LeftButton);
        QVERIFY(viewer->isHidden());
        QCOMPARE(commands.size(), press);
    }
    const CommandRecorder::Entry sent = commands.entries().last();
    QCOMPARE(int(sent.command), action);
    // Payloads differ by kind: a channel sends just its id as a string, while a group and a bot
    // send the whole record, from which the id is read back.
    if (action == CMD_ChannelPreview)
        QCOMPARE(sent.payload.toString(), QStringLiteral("c1"));
    else if (action == CMD_GroupJoin)
        QCOMPARE(sent.payload.value<GroupLookup>().jid(), QStringLiteral("g1"));
    else
        QCOMPARE(sent.payload.value<BotData>().id(), QStringLiteral("b1"));

    // The user popup's action goes to the window's chat opener.
    auto *userViewer = static_cast<UserLookupViewer *>(user("Sara", "sara", "")(m_window.get()));
    // This popup reports through its own signal with the full UserLookup, so a signal spy takes
    // the place of the command recorder.
    QSignalSpy messages(userViewer, &UserLookupViewer::sendUserMessage);
    PopupManager::showPopUp(userViewer, true);
    QTest::mouseClick(userViewer->actionButton(), Qt::LeftButton);
    QVERIFY(userViewer->isHidden());
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.first().first().value<UserLookup>().userID(), QStringLiteral("u1"));
}

// Back and a click beside the popup close it; nothing is sent.
void tst_LookupPopups::wayBackAndOutsideClickSendNothing_data()
{
    QTest::addColumn<bool>("outside");
    QTest::newRow("back button") << false;
    QTest::newRow("click outside") << true;
}

void tst_LookupPopups::wayBackAndOutsideClickSendNothing()
{
    QFETCH(bool, outside);
    LookupViewer *viewer = channel("News", "news", 1, "")(m_window.get());
    CommandRecorder commands(viewer);
    PopupManager::showPopUp(viewer, true);
    QVERIFY(viewer->isVisible());
    // The click goes to the popup manager itself, at its top left corner, which must lie outside
    // the popup for this row to mean anything.
    if (outside)
        QTest::mouseClick(PopupManager::instance(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    else
        QTest::mouseClick(viewer->returnButton(), Qt::LeftButton);
    // Polled rather than checked at once, so a close that finishes later in the event loop also
    // passes. The command count is read after that.
    QTRY_VERIFY(viewer->isHidden());
    QCOMPARE(commands.size(), 0);
}

// A later record of the same kind sets every line again.
void tst_LookupPopups::refillLeavesNothingOfPreviousItem()
{
    // The cast is valid because channel() creates a ChannelLookupViewer; the concrete type is
    // needed to call setChannelLookup() again.
    auto *viewer = static_cast<ChannelLookupViewer *>(channel("News", "news", 5, "About")(m_window.get()));
    ChannelLookup next;
    next.setId(QStringLiteral("c2"));
    next.setName(QStringLiteral("Sport"));
    // The second record has no link, count or description. The detail must then be empty, without
    // even the address prefix, and the description "About" must be hidden.
    viewer->setChannelLookup(next);
    QCOMPARE(viewer->title(), QStringLiteral("Sport"));
    QCOMPARE(viewer->detail(), QString());
    QVERIFY(!viewer->isDescriptionShown());
    CommandRecorder commands(viewer);
    // Pressed without going through showPopUp(). The payload must be "c2", which shows that the
    // action uses the record set last and not the one the popup was first filled with.
    QTest::mouseClick(viewer->actionButton(), Qt::LeftButton);
    QCOMPARE(commands.last<QString>(CMD_ChannelPreview), QStringLiteral("c2"));
}

QTEST_MAIN(tst_LookupPopups)
#include "tst_lookuppopups.moc"
