#include "appearance/EnterPassword.h"
#include "appearance/Setting.h"
#include "bubbles/ChatMessageWidget.h"
#include "bubbles/TransparentFrame.h"
#include "chat/ChatMessageContainer.h"
#include "chat/ChatHistory.h"
#include "chat/ChatWindow.h"
#include "chat/ChatWindowTitle.h"
#include "composer/MessageEditingWidget.h"
#include "contacts/ContactWidget.h"
#include "conversations/ChatWidget.h"
#include "conversations/ConnectionStatusWidget.h"
#include "conversations/SidePanelFooter.h"
#include "conversations/SidePanelHeader.h"
#include "conversations/UnreadCountWidget.h"
#include "kit/CustomLineEdit.h"
#include "kit/DateConverter.h"
#include "kit/ElidedLabel.h"
#include "kit/FlatTextArea.h"
#include "kit/FlatTextView.h"
#include "kit/IconButtonUnreadCount.h"
#include "kit/LanguageManager.h"
#include "kit/LoadingSign.h"
#include "kit/MenuItem.h"
#include "kit/WaitingSpinnerWidget.h"
#include "kit/material/QtMaterialIconButton.h"
#include "kit/material/QtMaterialRadioButton.h"
#include "market/MarketWidget.h"
#include "model/control/SeenMessage.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "runtime/SettingsStore.h"
#include "shell/SlidingMenu.h"
#include "signin/EnterActivationCode.h"
#include "signin/EnterMobileNumber.h"
#include "signin/Intro.h"
#include "signin/Register.h"
#include "support/DesktopOnServers.h"
#include "support/KeyboardText.h"
#include "support/ScreenshotReference.h"
#include "support/TestSupport.h"
#include "support/WidgetPixels.h"
#include "testserver/ChatArchiveTestService.h"
#include "testserver/ContactsTestService.h"
#include "testserver/ConversationListTestService.h"
#include "testserver/LandingTestService.h"
#include "webapi/ApiKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QtTest>

#include <memory>

namespace {

// Set to "update" for the run that writes the references anew (see the README); the test
// sets it to "compare" in the child that takes the pictures.
const char kScreenshotVariable[] = "KELVANI_TOUR_SCREENSHOTS";
// Set in that child only.
const char kChildVariable[] = "KELVANI_TOUR_CHILD";
constexpr int kWaitMs = DesktopOnServers::WaitMs;
// A picture is taken once this many in a row, this far apart, are the same.
constexpr int kAlikeShots = 3;
constexpr int kShotIntervalMs = 150;

const QString kPeer = QStringLiteral("bob");
const QString kPeerNumber = QStringLiteral("989120000002");
const QString kNationalNumber = QStringLiteral("9120000001");
const QSize kTwoPanels(1000, 700);
const QSize kOnePanel(600, 700);

// The clock's texts in the pictures: every message at noon of one day, the program's "now"
// half an hour later.
const QDateTime kMessageTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
const QDateTime kNow = kMessageTime.addSecs(1800);

// What a widget shows in words, one line per text, with the kind of place it stands in:
// labels, buttons, field texts and their hints, text areas and list lines. Empty when it
// shows none.
QStringList shownTexts(const QWidget *widget)
{
    const auto oneLine = [](QString text) { return text.replace(QLatin1Char('\n'), QLatin1String("\\n")); };
    QStringList texts;
    const auto add = [&](const char *kind, const QString &text) {
        if (!text.trimmed().isEmpty())
            texts << QLatin1String(kind) + QLatin1String(": ") + oneLine(text);
    };
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        const QString text = label->text();
        add("label", Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text);
    } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        add("button", button->text());
    } else if (const auto *choice = qobject_cast<const QComboBox *>(widget)) {
        add("choice", choice->currentText());
    } else if (const auto *field = qobject_cast<const QLineEdit *>(widget)) {
        field->text().isEmpty() ? add("hint", field->placeholderText()) : add("field", field->text());
    } else if (const auto *area = qobject_cast<const FlatTextArea *>(widget)) {
        const QString text = area->getText(0, -1);
        text.isEmpty() ? add("hint", area->placeholderText()) : add("text", text);
    } else if (const auto *view = qobject_cast<const FlatTextView *>(widget)) {
        add("text", view->getText(0, -1));
    } else if (const auto *line = qobject_cast<const ElidedLabel *>(widget)) {
        add("line", line->shownText());
    } else if (const auto *tag = qobject_cast<const TransparentFrame *>(widget)) {
        add("tag", tag->text());
    } else if (const auto *badge = qobject_cast<const UnreadCountWidget *>(widget)) {
        if (badge->count() > 0)
            add("badge", QString::number(badge->count()));
    }
    return texts;
}

// Every text the window shows, in the order of its widget tree: only widgets a user can see
// (shown, and not scrolled out of sight or covered by their parents' edges).
void collectShownTexts(const QWidget *widget, QStringList *texts)
{
    if (!widget->isVisible() || widget->visibleRegion().isEmpty())
        return;
    *texts << shownTexts(widget);
    for (const QObject *child : widget->children()) {
        if (const auto *childWidget = qobject_cast<const QWidget *>(child)) {
            if (!childWidget->isWindow())
                collectShownTexts(childWidget, texts);
        }
    }
}

template <typename T>
T *visibleChild(QWidget *root, const QString &name = QString())
{
    for (T *widget : root->findChildren<T *>(name)) {
        if (widget->isVisible())
            return widget;
    }
    return nullptr;
}

} // namespace

// The whole program as a new user meets it, in Persian and in English, under a real X
// server: the sign-in wizard's pages, then, signed in on the test web API and a private
// chat server with a partner who writes back, the main window in its two and one panel
// layouts, the drawer, the contacts, a chat with sent, received and answered messages, a
// chat opened again, the settings and market pages, the lock page and the connection strip.
// Each picture of the whole window is compared with its committed reference.
class tst_Tour : public QObject
{
    Q_OBJECT

private slots:
    void wizard_data();
    void wizard();
    void mainWindow_data();
    void mainWindow();

private:
    // In the test's own process: runs the test function's row again in a child on a private X
    // server, in a fresh home of its own, and is true; in that child false.
    bool ranInChild(bool english);
    void finish();
    void signIn(bool english);
    void startSignedIn(bool english);
    void chatWithThePartner();
    void otherPages();
    // The window's picture once two in a row agree, clock texts fixed; compared with (or
    // written as) the reference `name` in the test's language.
    void shoot(QWidget *window, const QString &name);
    void fixClockTexts();
    // Compares the texts a shot shows with (or writes them as) the reference `name`.txt;
    // empty when they agree, else the first difference.
    QString textsDiffer(const QStringList &texts, const QString &folder, const QString &name) const;
    ChatWindow *shownChat() const { return m_servers->shownChat(kPeer); }
    // The user's text sent, read by the partner, who answers; false when a step did not come.
    bool exchange(ChatWindow *chat, const QString &mine, const QString &theirs, QString *answer,
                  const QString &emoji = QString());
    bool slideEnded() const;
    void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center()); }

    std::unique_ptr<DesktopOnServers> m_servers;
    std::unique_ptr<ContactsTestService> m_contacts;
    std::unique_ptr<ConversationListTestService> m_conversations;
    std::unique_ptr<ChatArchiveTestService> m_archive;
    std::unique_ptr<LandingTestService> m_landing;
    QString m_language;
    bool m_update = false;
    QStringList m_mismatches;
};

void tst_Tour::wizard_data()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("fa") << false;
    QTest::newRow("en") << true;
}

// A new user's first start: the sign-in wizard's pages, in Persian and, chosen on its first
// page, in English, up to the accepted code.
void tst_Tour::wizard()
{
    QFETCH(bool, english);
    if (ranInChild(english))
        return;
    m_servers = std::make_unique<DesktopOnServers>();
    m_servers->program.rig->server.setRoute(
            "/client_country/", ScriptedReply::json({{QStringLiteral("CountryCode"), QStringLiteral("IR")},
                                                    {QStringLiteral("CountryPrefix"), QStringLiteral("98")},
                                                    {ApiKeys::ResultCode, 200}}));
    signIn(english);
    finish();
}

void tst_Tour::mainWindow_data()
{
    wizard_data();
}

// A signed-in start in the language chosen, with a partner who writes, reads and answers.
void tst_Tour::mainWindow()
{
    QFETCH(bool, english);
    if (ranInChild(english))
        return;
    startSignedIn(english);
    if (!QTest::currentTestFailed())
        chatWithThePartner();
    if (!QTest::currentTestFailed())
        otherPages();
    finish();
}

bool tst_Tour::ranInChild(bool english)
{
    m_language = english ? QStringLiteral("en") : QStringLiteral("fa");
    if (!qEnvironmentVariableIsEmpty(kChildVariable)) {
        m_update = ScreenshotReference::mode(kScreenshotVariable) == "update";
        // A steady cursor and a fixed clock: the pictures do not depend on the moment taken.
        QApplication::setCursorFlashTime(0);
        DateConverter::setClock([] { return kNow.toMSecsSinceEpoch(); });
        return false;
    }
    // A machine of its own: nothing another row left behind.
    QTemporaryDir home;
    if (!home.isValid())
        return true;
    QProcessEnvironment extra = ScreenshotReference::freshHome(home.path());
    extra.insert(QLatin1String(kChildVariable), QStringLiteral("1"));
    extra.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    const bool update = qgetenv(kScreenshotVariable) == "update";
    const QString function = QLatin1String(QTest::currentTestFunction()) + QLatin1Char(':') + QLatin1String(QTest::currentDataTag());
    const QString failure = ScreenshotReference::runChild(kScreenshotVariable, function,
                                                          QStringLiteral("-screen 0 1280x800x24 -dpi 96"),
                                                          update ? QStringLiteral("update") : QStringLiteral("compare"), extra);
    if (!failure.isEmpty())
        QTest::qFail(qPrintable(failure), __FILE__, __LINE__);
    return true;
}

void tst_Tour::finish()
{
    QVERIFY2(m_mismatches.isEmpty(), qPrintable(QStringLiteral("differ from references/ (shots in %1): %2")
                                                       .arg(QDir::tempPath(), m_mismatches.join(QLatin1String(", ")))));
}

void tst_Tour::startSignedIn(bool english)
{
    TestSupport::useQuickAvatarDownloads();
    Globals::mainSettingsInstance()->setLanguage(english ? LanguageManager::kEnglishWord : LanguageManager::kDefaultWord);
    m_servers = std::make_unique<DesktopOnServers>();
    TestHttpServer &server = m_servers->program.rig->server;
    WebApiTestService &service = m_servers->program.rig->service;
    m_contacts = std::make_unique<ContactsTestService>(&server, &service);
    m_contacts->addUser(service.issuedUsername(), QStringLiteral("989120000000"), QStringLiteral("Sara"));
    m_contacts->addUser(kPeer, kPeerNumber, QStringLiteral("Bob"));
    m_contacts->addBookEntry(kPeerNumber, QStringLiteral("Bob"));
    m_conversations = std::make_unique<ConversationListTestService>(&server, &service);
    m_archive = std::make_unique<ChatArchiveTestService>(&server, &service);
    m_landing = std::make_unique<LandingTestService>(&server, &service);
    // The market's landing as the service sends one: a page of every row kind, the market
    // tests' fixture, taller than the page.
    const QString pictures = server.baseUrl() + QStringLiteral("market/");
    QFile fixture(TestSupport::dataDir() + QStringLiteral("/../market/landing-every-row.json"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    QJsonObject landing = QJsonDocument::fromJson(fixture.readAll().replace("%PICTURES%", pictures.toUtf8())).object();
    landing.insert(QStringLiteral("LandingPageId"), 0);
    m_landing->setLanding(QStringLiteral("0"), landing);
    const QList<QPair<QByteArray, QColor>> colours{
            {"slide1", QColor(70, 110, 170)}, {"slide2", QColor(200, 120, 40)}, {"pair1", QColor(90, 160, 90)},
            {"pair2", QColor(160, 80, 140)},  {"banner", QColor(60, 60, 90)},   {"item1", QColor(220, 180, 60)},
            {"item2", QColor(40, 150, 160)},  {"tile1", QColor(200, 70, 70)},   {"tile2", QColor(70, 150, 90)},
            {"tile3", QColor(80, 90, 200)},   {"header", QColor(150, 110, 80)}};
    // Plain routes: a file service would take the server's fallback, which the web API needs.
    for (const auto &picture : colours)
        server.setRoute("/market/" + picture.first + ".png",
                        ScriptedReply::file(WidgetPixels::png(WidgetPixels::solid(QSize(320, 160), picture.second)),
                                            picture.first + ".png"));
    QString error;
    QVERIFY2(m_servers->start({kPeer}, kTwoPanels, &error), qPrintable(error));
}

void tst_Tour::signIn(bool english)
{
    // A first start: nothing stored, so the wizard opens.
    SettingsStore::instance()->removeAll();
    m_servers->program.desktop = std::make_unique<KelvaniDesktop>();
    Register *wizard = m_servers->program.desktop->signInWizard();
    QVERIFY(wizard);
    QVERIFY(QTest::qWaitForWindowExposed(wizard));
    QVERIFY(DesktopOnServers::activate(wizard));
    auto *intro = wizard->findChild<Intro *>();
    QVERIFY(intro);
    if (english) {
        click(intro->findChild<QtMaterialRadioButton *>(QStringLiteral("englishButton")));
        QTRY_COMPARE(wizard->layoutDirection(), Qt::RightToLeft);
    }
    shoot(wizard, QStringLiteral("wizard-intro"));
    click(visibleChild<QAbstractButton>(wizard, QStringLiteral("introButton")));

    auto *numberPage = visibleChild<EnterMobileNumber>(wizard);
    QVERIFY(numberPage);
    auto *numberField = numberPage->findChild<CustomLineEdit *>(QStringLiteral("phoneNumberEdit"));
    QVERIFY(numberField);
    numberField->setFocus();
    KeyboardText::type(numberField, kNationalNumber);
    shoot(wizard, QStringLiteral("wizard-number"));
    click(numberPage->findChild<QAbstractButton *>(QStringLiteral("nextButton")));

    auto *codePage = wizard->findChild<EnterActivationCode *>();
    QVERIFY(codePage);
    QTRY_VERIFY_WITH_TIMEOUT(codePage->isVisible(), kWaitMs);
    shoot(wizard, QStringLiteral("wizard-code"));
    KeyboardText::type(codePage->findChild<CustomLineEdit *>(QStringLiteral("activationCodeEdit")),
                       QStringLiteral("12345"));
    // Accepted: the main window comes up and the wizard goes.
    QTRY_VERIFY_WITH_TIMEOUT(m_servers->window() && m_servers->window()->isVisible(), kWaitMs);
    QTRY_VERIFY(wizard->isHidden());
}

void tst_Tour::chatWithThePartner()
{
    MessengerMainWindow *window = m_servers->window();
    // The partner's first words list the chat, unread.
    QVERIFY(!m_servers->peerSends(kPeer, QStringLiteral("Hi! Are you free tomorrow?")).isEmpty());
    ChatWidget *entry = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((entry = m_servers->tab()->chatWidget(kPeer)) && entry->isVisible(), kWaitMs);
    shoot(window, QStringLiteral("main-two-panels"));

    click(m_servers->sidePanel()->header()->menuButton());
    SlidingMenu *drawer = window->drawer();
    QTRY_COMPARE(drawer->animation()->state(), QAbstractAnimation::Running);
    QTRY_COMPARE(drawer->animation()->state(), QAbstractAnimation::Stopped);
    QTRY_COMPARE(drawer->backdropOpacity(), SlidingMenu::kBackdropOpacity);
    shoot(window, QStringLiteral("drawer"));

    MenuItem *contactsRow = nullptr;
    QTRY_VERIFY((contactsRow = visibleChild<MenuItem>(window, QStringLiteral("ContactList"))));
    click(contactsRow);
    ContactWidget *contact = nullptr;
    const auto listed = [&] {
        for (ContactWidget *candidate : window->findChildren<ContactWidget *>(QStringLiteral("ContactWidget"))) {
            if (candidate->isVisible() && candidate->contact().memberID() == kPeer)
                contact = candidate;
        }
        return contact != nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(listed(), kWaitMs);
    shoot(window, QStringLiteral("contacts"));
    click(contact);
    QAbstractButton *sendMessage = nullptr;
    QTRY_VERIFY((sendMessage = visibleChild<QAbstractButton>(window, QStringLiteral("sendMessageButton"))));
    click(sendMessage);
    QTRY_VERIFY_WITH_TIMEOUT(shownChat(), kWaitMs);
    ChatWindow *chat = shownChat();

    // An exchange, then an answer to the partner's reply, sent with the reply bar open.
    QString reply;
    QVERIFY(exchange(chat, QStringLiteral("Yes, after lunch."), QStringLiteral("Great, at the café?"), &reply));
    chat->replyMessage(chat->history()->messageWidget(reply)->getMessage());
    QTRY_VERIFY(chat->replyBar()->isVisible());
    QString last;
    QVERIFY(exchange(chat, QStringLiteral("Sure, see you there "), QStringLiteral("See you!"), &last,
                     QStringLiteral("\U0001F642")));
    shoot(window, QStringLiteral("chat"));

    // Closed to no chat and opened again from its entry: the whole chat, on top.
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(window->contentPanel()->hasNoChatWindow());
    click(m_servers->tab()->chatWidget(kPeer));
    QTRY_VERIFY(shownChat() == chat);
    QTRY_VERIFY_WITH_TIMEOUT(!chat->loadingSign()->isVisible(), kWaitMs);
    shoot(window, QStringLiteral("chat-reopened"));

    window->resize(kOnePanel);
    QTRY_COMPARE(window->windowMode(), OnePanelMode);
    shoot(window, QStringLiteral("one-panel-chat"));
    click(chat->title()->backButton());
    QVERIFY(slideEnded());
    shoot(window, QStringLiteral("one-panel-list"));
    window->resize(kTwoPanels);
    QTRY_COMPARE(window->windowMode(), TwoPanelMode);
}

void tst_Tour::otherPages()
{
    MessengerMainWindow *window = m_servers->window();
    SidePanelFooter *footer = m_servers->sidePanel()->footer();
    click(footer->button(SidePanel::SettingPage));
    QTRY_VERIFY(m_servers->sidePanel()->settingPage()->isVisible());
    shoot(window, QStringLiteral("settings"));

    click(footer->button(SidePanel::MarketPage));
    QTRY_VERIFY(m_servers->sidePanel()->marketPage()->isVisible());
    const auto loaded = [window] {
        for (const WaitingSpinnerWidget *sign : window->findChildren<WaitingSpinnerWidget *>()) {
            if (sign->isVisible() && sign->isSpinning())
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(loaded(), kWaitMs);
    shoot(window, QStringLiteral("market"));
    click(footer->button(SidePanel::ChatPage));

    window->lockPressed();
    QTRY_VERIFY(window->lockPage()->isVisible());
    shoot(window, QStringLiteral("lock"));
    window->unlockWindow();

    // The chat server gone: the strip over the list says so.
    ConnectionStatusWidget *strip = m_servers->sidePanel()->connectionStrip();
    m_servers->rig.stop();
    QTRY_VERIFY_WITH_TIMEOUT(strip->isVisible(), kWaitMs);
    QTRY_COMPARE(strip->statusText(), QCoreApplication::translate("ConnectionStatusWidget", "_disconnected"));
    shoot(window, QStringLiteral("connection-lost"));
}

bool tst_Tour::exchange(ChatWindow *chat, const QString &mine, const QString &theirs, QString *answer,
                        const QString &emoji)
{
    ChatPeer *peer = m_servers->peer(kPeer);
    const int before = peer->arrivedOfMinorType(MessageMinorType::Text).size();
    chat->composer()->input()->setFocus();
    KeyboardText::type(chat->composer()->input(), mine);
    // An emoji comes from the picker, as a user's does.
    if (!emoji.isEmpty())
        chat->addTag(emoji);
    QTest::keyClick(chat->composer()->input(), Qt::Key_Return);
    if (!QTest::qWaitFor([&] { return peer->arrivedOfMinorType(MessageMinorType::Text).size() > before; }, kWaitMs))
        return false;
    // The partner reads it, then answers.
    const Message arrived = peer->arrivedOfMinorType(MessageMinorType::Text).last();
    SeenMessage seen;
    seen.set(m_servers->user(), arrived.messageId(), {arrived.messageId()});
    seen.setSeenTime(ServerTime::currentMSecsSinceEpoch());
    Message receipt;
    receipt.setContent(seen);
    receipt.setUserId(kPeer);
    receipt.setSendTimeInGmt(ServerTime::currentMSecsSinceEpoch());
    if (!peer->send(receipt, m_servers->user()))
        return false;
    *answer = m_servers->peerSends(kPeer, theirs);
    return !answer->isEmpty() && QTest::qWaitFor([&] {
        const ChatMessageWidget *own = chat->history()->messageWidget(arrived.messageId());
        return chat->history()->isMessageShown(*answer) && own && own->getMessage().state() == MessageState::Seen;
    }, kWaitMs);
}

bool tst_Tour::slideEnded() const
{
    return QTest::qWaitFor([this] { return !m_servers->window()->panelAnimation(); }, kWaitMs);
}

void tst_Tour::fixClockTexts()
{
    QWidget *root = m_servers->window();
    if (!root)
        return;
    for (ChatMessageWidget *bubble : root->findChildren<ChatMessageWidget *>())
        bubble->setTime(kMessageTime.toMSecsSinceEpoch());
    for (ChatMessageContainer *day : root->findChildren<ChatMessageContainer *>())
        day->setDate(kMessageTime.date());
    for (QLabel *time : root->findChildren<QLabel *>(QStringLiteral("ChatWidgetLastActivity"))) {
        if (!time->text().isEmpty())
            time->setText(DateConverter::listDateText(kMessageTime));
    }
    if (ChatWindow *chat = shownChat())
        chat->setLastSeenTime(kPeer, kNow.addSecs(-10));
}

void tst_Tour::shoot(QWidget *window, const QString &name)
{
    QImage previous;
    QImage shot;
    int alike = 0;
    const auto settled = [&] {
        fixClockTexts();
        shot = window->grab().toImage();
        alike = shot == previous ? alike + 1 : 0;
        previous = shot;
        return alike == kAlikeShots;
    };
    // Slides, fades and ripples end, and answers on their way arrive: the window stays the
    // same for a while. A sign still turning after that is a fault to see.
    bool still = false;
    for (QElapsedTimer waited; !still && (!waited.isValid() || waited.elapsed() < 15000);) {
        if (!waited.isValid())
            waited.start();
        still = settled();
        if (!still)
            QTest::qWait(kShotIntervalMs);
    }
    QVERIFY2(still, qPrintable(name + QStringLiteral(" never settled")));
    const QString folder = TestSupport::dataDir() + QStringLiteral("/references");
    QDir().mkpath(folder);
    const QString file = QStringLiteral("tour-%1-%2").arg(name, m_language);
    if (!ScreenshotReference::matches(shot, folder, file, m_update))
        m_mismatches << file;
    // The words by value: a picture may differ in a glyph's edge, a text not at all (a
    // missing translation shows its key, which the picture's tolerance would let pass).
    QStringList texts;
    collectShownTexts(window, &texts);
    const QString difference = textsDiffer(texts, folder, file);
    if (!difference.isEmpty())
        m_mismatches << file + QStringLiteral(".txt (") + difference + QLatin1Char(')');
}

QString tst_Tour::textsDiffer(const QStringList &texts, const QString &folder, const QString &name) const
{
    const QByteArray shown = texts.join(QLatin1Char('\n')).toUtf8() + '\n';
    QFile reference(folder + QLatin1Char('/') + name + QStringLiteral(".txt"));
    if (m_update) {
        if (!reference.open(QIODevice::WriteOnly | QIODevice::Truncate) || reference.write(shown) != shown.size())
            return QStringLiteral("cannot write the reference");
        return QString();
    }
    if (!reference.open(QIODevice::ReadOnly))
        return QStringLiteral("no reference");
    const QStringList expected = QString::fromUtf8(reference.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (expected == texts)
        return QString();
    QFile kept(QDir::tempPath() + QLatin1Char('/') + name + QStringLiteral(".txt"));
    if (kept.open(QIODevice::WriteOnly))
        kept.write(shown);
    for (int i = 0; i < qMax(expected.size(), texts.size()); ++i) {
        const QString want = expected.value(i);
        const QString got = texts.value(i);
        if (want != got)
            return QStringLiteral("line %1: \"%2\" instead of \"%3\"").arg(i + 1).arg(got, want);
    }
    return QString();
}

QTEST_MAIN(tst_Tour)
#include "tst_tour.moc"
