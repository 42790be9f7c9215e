/*
 * Test double for the chat window that appends a word to one shared list for each overridden call
 * and for the history callback, so a test can compare the order of calls. Showing and hiding still
 * reach the real window; the other overrides only record.
 */
#pragma once

#include "chat/ChatWindow.h"
#include "ui/chat/RecordingHistory.h"

#include <QDateTime>
#include <QStringList>

// A chat window that writes down what its panel asks of it, in order, as words
// ("hide", "show 1", "exitForward", "lastSeen id", ...).
class RecordingChatWindow : public ChatWindow
{
public:
    // The callback writes to calls, which is constructed after the ChatWindow base, so it must not
    // fire while that base is being built.
    explicit RecordingChatWindow(const QString &conversationId = QString())
        : ChatWindow(nullptr, RecordingHistory::maker({QStringLiteral("startWidgetsVisibilityAnalysis")},
                                                      [this](const QString &, const QString &) {
                                                          calls << QStringLiteral("analyse");
                                                      }))
    {
        Conversation conversation;
        conversation.setId(conversationId);
        ChatWidgetData data;
        data.setConversation(conversation);
        setChatWidgetData(data);
    }

    void refreshLastSeen() override { calls << QStringLiteral("refreshLastSeen"); }
    void setBackButtonVisible(bool visible) override { calls << QStringLiteral("back %1").arg(int(visible)); }
    void seen() override { calls << QStringLiteral("seen"); }
    void showChatWindow(bool needRequestMessages) override
    {
        // Recorded before the base runs, so words the base causes come after it. True gives "show
        // 1", false "show 0".
        calls << QStringLiteral("show %1").arg(int(needRequestMessages));
        ChatWindow::showChatWindow(needRequestMessages);
    }
    void hideChatWindow() override
    {
        calls << QStringLiteral("hide");
        ChatWindow::hideChatWindow();
    }
    void onExitForwardState() override { calls << QStringLiteral("exitForward"); }
    void setLastSeenTime(const QString &number, const QDateTime &dateTime, LastSeen::Presence) override
    {
        // The word holds only the number; the time is kept in lastSeenTime, where a later call
        // overwrites it.
        calls << QStringLiteral("lastSeen %1").arg(number);
        lastSeenTime = dateTime;
    }

    QStringList calls;
    QDateTime lastSeenTime;
};
