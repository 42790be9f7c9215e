#pragma once

#include "chat/ChatWindow.h"
#include "conversations/ChatWidget.h"
#include "conversations/ConversationTab.h"
#include "conversations/SidePanel.h"
#include "kit/IconButtonUnreadCount.h"
#include "localstack/ProsodyRig.h"
#include "managers/Manager.h"
#include "managers/messaging/XMPPManager.h"
#include "model/entity/Contact.h"
#include "model/message/MessageEnums.h"
#include "runtime/ServerTime.h"
#include "shell/ContentPanel.h"
#include "shell/MessengerMainWindow.h"
#include "support/AnswerLog.h"
#include "support/CoreOnServers.h"
#include "support/SignedInDesktop.h"
#include "xmpp/ServerInfo.h"

#include <QApplication>
#include <QPair>
#include <QStringList>
#include <QtTest>

#include <functional>
#include <map>
#include <memory>

// The whole program signed in (`SignedInDesktop`: the main window with the answer dispatch
// on the real core and its thread) against the test web API and a private chat server, with
// other accounts' messaging clients to talk to, and every answer of its core written down
// from its start on. Make it, add the web services the test needs to `program.rig`, then
// start. Header only: interface tests alone link the interface. Test thread.
class DesktopOnServers : public AnswerLog
{
public:
    static constexpr int WaitMs = SignedInDesktop::WaitMs;
    // Every partner's password on the chat server.
    static constexpr const char *kPartnerPassword = "partner-pw";

    ~DesktopOnServers()
    {
        QObject::disconnect(m_answers);
        program.desktop.reset();
        m_peers.clear();
    }

    // Starts the chat server with the user's and each partner's account, then the program
    // signed in; waits until its chat connection is up and its clock synchronised, shows
    // the window at `size` and makes it the active one, and signs the partners in. False,
    // with `error`, when a step failed.
    bool start(const QStringList &partners, const QSize &size, QString *error)
    {
        return startServers(partners, error) && startProgram(size, error);
    }

    // The two steps of start, for a test with more to do between them.
    bool startServers(const QStringList &partners, QString *error)
    {
        if (!CoreOnServers::prepareServers(rig, *program.rig, QStringLiteral("user-pw"), partners.value(0),
                                           kPartnerPassword, error))
            return false;
        for (const QString &name : partners.mid(1)) {
            if (!rig.addAccount(name, kPartnerPassword)) {
                *error = rig.errorString();
                return false;
            }
        }
        m_partners = partners;
        return true;
    }
    bool startProgram(const QSize &size, QString *error)
    {
        if (!program.start()) {
            *error = QStringLiteral("the program did not start signed in");
            return false;
        }
        return showProgram(size, error) && signInPartners(error);
    }
    // The program started again on what its last run left (`SignedInDesktop::startAgain`),
    // the partners still signed in; false, with `error`, when a step failed.
    bool restartProgram(const QSize &size, QString *error)
    {
        QObject::disconnect(m_answers);
        if (!program.startAgain()) {
            *error = QStringLiteral("the program did not start again signed in");
            return false;
        }
        return showProgram(size, error);
    }

    QString user() const { return program.rig->service.issuedUsername(); }
    MessengerMainWindow *window() const { return program.desktop ? program.desktop->mainWindow() : nullptr; }
    SidePanel *sidePanel() const { return window()->sidePanel(); }
    ConversationTab *tab() const { return sidePanel()->conversationTab(); }
    Manager *core() const { return program.desktop->core()->manager(); }
    ChatPeer *peer(const QString &name) const { return m_peers.at(name).get(); }
    // How a partner's client signs in to the chat server.
    ServerInfo peerRecord(const QString &name, const QString &password = QLatin1String(kPartnerPassword)) const
    {
        ServerInfo info;
        info.fromJson(rig.serverRecord(name, password, QStringLiteral("tls"), QStringLiteral("plain")));
        return info;
    }

    // What the window manager does for the window a user clicks into: a chat marks what
    // arrives seen only in the active window.
    static bool activate(QWidget *topLevel)
    {
        topLevel->activateWindow();
        QApplication::setActiveWindow(topLevel);
        return QTest::qWaitForWindowActive(topLevel);
    }

    // The chat window the content panel shows now; null when it shows none.
    ChatWindow *shownChat() const
    {
        ChatWindow *chat = window()->contentPanel()->currentChatWindow();
        return chat && chat->isVisible() ? chat : nullptr;
    }
    ChatWindow *shownChat(const QString &conversationId) const
    {
        ChatWindow *chat = shownChat();
        return chat && chat->conversationId() == conversationId ? chat : nullptr;
    }

    // Opens the chat with the partner as a contact's "send message" does and waits until the
    // content panel shows it; null when it does not.
    ChatWindow *openChat(const QString &partner)
    {
        Contact contact;
        contact.setMemberID(partner);
        contact.setFirstName(partner);
        window()->startMessaging(contact);
        if (!QTest::qWaitFor([&] { return shownChat(partner) != nullptr; }, WaitMs))
            return nullptr;
        return shownChat(partner);
    }

    // Clicks the tab (a `ConversationTab::Tab`), then the conversation's row there, and waits
    // until the content panel shows its chat; null when the row or the chat did not show.
    ChatWindow *openFromTab(int tabIndex, const QString &conversationId)
    {
        if (ChatWindow *shown = shownChat(conversationId))
            return shown;
        QTest::mouseClick(tab()->tabButton(tabIndex), Qt::LeftButton);
        ChatWidget *entry = nullptr;
        const auto listed = [&] {
            for (ChatWidget *candidate : sidePanel()->findChildren<ChatWidget *>()) {
                if (candidate->isVisible() && candidate->conversationId() == conversationId)
                    entry = candidate;
            }
            return entry != nullptr;
        };
        if (!QTest::qWaitFor(listed, WaitMs))
            return nullptr;
        QTest::mouseClick(entry, Qt::LeftButton);
        return QTest::qWaitFor([&] { return shownChat(conversationId) != nullptr; }, WaitMs) ? shownChat(conversationId)
                                                                                             : nullptr;
    }

    // A text from the partner to the user, stamped now; its id, or empty when the chat server
    // did not take it.
    QString peerSends(const QString &partner, const QString &text)
    {
        Message message(MessageMajorType::SimpleChat, partner, QString(), text);
        message.generateMessageId();
        message.setSendTimeInGmt(ServerTime::currentMSecsSinceEpoch());
        return peer(partner)->send(message, user()) ? message.messageId() : QString();
    }

    // Runs `work` with the core's central manager on the core's thread and waits for it.
    void onCoreThread(const std::function<void(Manager *)> &work) const
    {
        Manager *manager = core();
        QMetaObject::invokeMethod(manager, [&] { work(manager); }, Qt::BlockingQueuedConnection);
    }

    SignedInDesktop program;
    ProsodyRig rig;

private:
    bool showProgram(const QSize &size, QString *error)
    {
        m_answers = QObject::connect(core(), &CommandReceiver::commandResponse, &m_context,
                                     [this](Command command, QVariant value) { answers.append({int(command), value}); });
        if (!QTest::qWaitFor([this] { return window() && window()->isVisible(); }, WaitMs)) {
            *error = QStringLiteral("the main window did not show");
            return false;
        }
        const auto connected = [this] {
            bool synced = false;
            onCoreThread([&synced](Manager *manager) {
                XMPPManager *xmpp = manager->xmppManager();
                synced = xmpp && xmpp->clientState() == QXmppClient::ConnectedState && xmpp->calibrator().isSynced();
            });
            return synced;
        };
        if (!QTest::qWaitFor(connected, WaitMs)) {
            *error = QStringLiteral("the chat connection did not come up");
            return false;
        }
        window()->resize(size);
        if (!activate(window())) {
            *error = QStringLiteral("the main window did not become active");
            return false;
        }
        return true;
    }
    bool signInPartners(QString *error)
    {
        for (const QString &name : qAsConst(m_partners)) {
            auto peer = std::make_unique<ChatPeer>();
            if (!peer->signIn(peerRecord(name, kPartnerPassword))) {
                *error = QStringLiteral("the partner %1 could not sign in").arg(name);
                return false;
            }
            m_peers[name] = std::move(peer);
        }
        return true;
    }

    QStringList m_partners;
    std::map<QString, std::unique_ptr<ChatPeer>> m_peers;
    QObject m_context;
    QMetaObject::Connection m_answers;
};
