/*
 * Subclasses the real chat window so that calls from a conversation list entry end up as plain
 * strings in one shared list. Two paths feed it: the overridden methods write through the private
 * helper, and the recording history, built in the constructor, reports its operations through a
 * callback. Tests install the factory first, let the entry make its window, act on the entry and
 * then read the list, filtered by operation name. Most overrides record and stop there, so the
 * real window's reaction to those calls does not take place.
 */
#pragma once

#include "chat/ChatWindow.h"
#include "conversations/ChatWidget.h"
#include "ui/chat/RecordingHistory.h"
#include "model/control/ChannelBulkMessageRemovedMessage.h"
#include "model/control/ConversationClearedMessage.h"
#include "model/control/DraftMessage.h"
#include "model/conversation/LVReply.h"
#include "model/conversation/MessageReply.h"
#include "model/entity/Members.h"
#include "model/message/ForwardInfo.h"
#include "model/message/MessagePair.h"

#include <QStringList>
#include <QUrl>

// A chat window that writes down each answer its list entry hands it or its history, as
// "operation id" words ("addNewMessage m1", "setMembersInfo c1", ...), for the list's routing
// tests.
class RoutedChatWindow : public ChatWindow
{
public:
    // The callback captures this while the base is still being built, and calls is constructed
    // after the base, so the history must not report anything before the constructor's body is
    // reached.
    explicit RoutedChatWindow(QWidget *parent = nullptr)
        : ChatWindow(parent, RecordingHistory::maker(
                                 {QStringLiteral("resetChatWindow"), QStringLiteral("addMessageList"),
                                  QStringLiteral("addNewMessage"), QStringLiteral("addMessagePair"),
                                  QStringLiteral("changeMessageState"), QStringLiteral("updateLikesAndViews"),
                                  QStringLiteral("setMessageForwardInfo"), QStringLiteral("removeDeletedMessage"),
                                  QStringLiteral("removeDeletedChannelMessages"),
                                  QStringLiteral("clearConversationHistory")},
                                 [this](const QString &operation, const QString &argument) {
                                     calls << (argument.isNull() ? operation : operation + QLatin1Char(' ') + argument);
                                 }))
    {
    }

    // Every entry made while it lives gets a recording window.
    struct Installer
    {
        // The factory is shared by the whole program, so the installer must exist before the entry
        // asks for its window; the destructor puts null back for the tests that follow.
        Installer()
        {
            ChatWidget::setChatWindowFactory([](QWidget *parent) { return new RoutedChatWindow(parent); });
        }
        ~Installer() { ChatWidget::setChatWindowFactory(nullptr); }
    };

    void hideLoadingSign() override { note("hideLoadingSign"); }
    // Unlike the other overrides this one also runs the base method, so the window really takes in
    // the members.
    void setMembersInfo(const Members &members) override
    {
        note("setMembersInfo", members.requesterId());
        ChatWindow::setMembersInfo(members);
    }
    void setDraftMessage(const DraftMessage &draft) override { note("setDraftMessage", draft.draftMessage()); }
    void setGroupProfile(const GroupInfo &group) override { note("setGroupProfile", group.groupName()); }
    void updateContactBlockState(const Contact &contact) override
    {
        note("updateContactBlockState", QString::number(contact.blocked()));
    }
    void setComposingState(int state) override { note("setComposingState", QString::number(state)); }
    void setMuteStatus(bool muted) override { note("setMuteStatus", QString::number(muted)); }
    void replyMessage(const Message &message) override { note("replyMessage", message.messageId()); }
    void clipboardData(const QList<QUrl> &urls) override
    {
        QStringList texts;
        for (const QUrl &url : urls)
            texts << url.toString();
        note("clipboardData", texts.join(QLatin1Char(',')));
    }
    void showProfile() override { note("showProfile"); }
    void onExitForwardState() override { note("onExitForwardState"); }

    // The calls whose words begin with `operation`.
    QStringList callsOf(const QString &operation) const
    {
        QStringList found;
        for (const QString &call : calls) {
            if (call == operation || call.startsWith(operation + QLatin1Char(' ')))
                found << call;
        }
        return found;
    }

    QStringList calls;

private:
    // A null argument gives the bare word, while an empty but non-null one leaves a trailing
    // space, as in "setDraftMessage ".
    void note(const char *operation, const QString &argument = QString())
    {
        calls << (argument.isNull() ? QLatin1String(operation) : QLatin1String(operation) + QLatin1Char(' ') + argument);
    }
};
