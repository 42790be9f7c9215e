/*
 * Stands between a chat window and its history so that a test can see which calls arrive. Each
 * override first offers its operation name and one string to record(): true means the call was
 * noted and ends there, false sends it on to the ChatHistory version unchanged. The choice is made
 * per operation by a set fixed at construction, so one window can have some operations noted while
 * the rest still change its history. Noted calls leave no trace in the history itself.
 */
#pragma once

#include "chat/ChatHistory.h"
#include "chat/ChatWindow.h"
#include "model/control/ChannelBulkMessageRemovedMessage.h"
#include "model/control/ConversationClearedMessage.h"
#include "model/conversation/LVReply.h"
#include "model/conversation/MessageReply.h"
#include "model/message/ForwardInfo.h"
#include "model/message/MessagePair.h"

#include <QSet>
#include <QString>

#include <functional>
#include <utility>

// A chat window's history that writes down the answers named in `recorded` as an operation
// and its argument ("addNewMessage" "m1", "resetChatWindow" "1", ...) in place of taking
// them in; every other answer goes in as in any window. For the tests of who hands a window
// which answer.
class RecordingHistory : public ChatHistory
{
public:
    using Note = std::function<void(const QString &operation, const QString &argument)>;

    // While the ChatHistory constructor runs, virtual calls still reach its own versions, so
    // nothing done there is noted; the set and the note are filled in only afterwards.
    RecordingHistory(QWidget *window, const ChatWidgetData &data, BoardRequests &requests, QSet<QString> recorded,
                     Note note)
        : ChatHistory(window, data, requests)
        , m_recorded(std::move(recorded))
        , m_note(std::move(note))
    {
    }

    // A window's maker of such a history. The note is called only once the window is made.
    static ChatWindow::HistoryMaker maker(const QSet<QString> &recorded, const Note &note)
    {
        // Captured by copy: the maker is called after this function has returned, when the
        // arguments behind the references may be gone.
        return [recorded, note](QWidget *window, const ChatWidgetData &data, BoardRequests &requests) {
            return new RecordingHistory(window, data, requests, recorded, note);
        };
    }

    void reset(bool requestAgain) override
    {
        // The noted name differs from the method's: the set must hold "resetChatWindow", as
        // "reset" matches nothing. The flag is written as "1" or "0".
        if (!record("resetChatWindow", QString::number(requestAgain)))
            ChatHistory::reset(requestAgain);
    }
    void addMessageList(const MessageReply &reply) override
    {
        if (!record("addMessageList", reply.conversationId()))
            ChatHistory::addMessageList(reply);
    }
    void addNewMessage(const Message &message) override
    {
        if (!record("addNewMessage", message.messageId()))
            ChatHistory::addNewMessage(message);
    }
    void addMessagePair(const MessagePair &pair) override
    {
        if (!record("addMessagePair", pair.message().messageId()))
            ChatHistory::addMessagePair(pair);
    }
    void changeMessageState(const QString &messageId, int state) override
    {
        // Both values share one argument, parted by a space: id "m1" with state 3 gives "m1 3".
        if (!record("changeMessageState", messageId + QLatin1Char(' ') + QString::number(state)))
            ChatHistory::changeMessageState(messageId, state);
    }
    void updateLikesAndViews(const LVReply &reply) override
    {
        if (!record("updateLikesAndViews", reply.conversationId()))
            ChatHistory::updateLikesAndViews(reply);
    }
    void setMessageForwardInfo(const ForwardInfo &detail) override
    {
        if (!record("setMessageForwardInfo", detail.getMessageId()))
            ChatHistory::setMessageForwardInfo(detail);
    }
    void removeDeletedMessage(const Message &message) override
    {
        // Notes the sender, not the message id as addNewMessage does.
        if (!record("removeDeletedMessage", message.from()))
            ChatHistory::removeDeletedMessage(message);
    }
    void removeDeletedChannelMessages(const ChannelBulkMessageRemovedMessage &removed) override
    {
        if (!record("removeDeletedChannelMessages", removed.channelId()))
            ChatHistory::removeDeletedChannelMessages(removed);
    }
    void clearConversationHistory(const ConversationClearedMessage &cleared) override
    {
        if (!record("clearConversationHistory", cleared.conversationId()))
            ChatHistory::clearConversationHistory(cleared);
    }
    void initiateChatMessage() override
    {
        if (!record("initiateChatMessage", QString()))
            ChatHistory::initiateChatMessage();
    }
    void startWidgetsVisibilityAnalysis() override
    {
        if (!record("startWidgetsVisibilityAnalysis", QString()))
            ChatHistory::startWidgetsVisibilityAnalysis();
    }

private:
    // Returns true when the call was noted and the caller must not pass it on. A name missing from
    // the set, a misspelt one included, returns false without any sign.
    bool record(const char *operation, const QString &argument)
    {
        const QString name = QLatin1String(operation);
        if (!m_recorded.contains(name))
            return false;
        // Reached only for a name in the set, so an empty note does no harm as long as the set is
        // empty too; otherwise calling it throws.
        m_note(name, argument);
        return true;
    }

    const QSet<QString> m_recorded;
    const Note m_note;
};
