#pragma once

#include "chat/ChatWindow.h"
#include "conversations/ChatWidget.h"
#include "managers/Manager.h"
#include "model/control/DraftMessage.h"
#include "model/conversation/ChatWidgetData.h"
#include "model/conversation/MessageStateChange.h"
#include "model/message/MessagePair.h"

#include <QObject>
#include <QWidget>

#include <memory>

// A conversation-list entry and its chat window on the user's real core, as the side panel
// wires them: the entry's requests go to the central manager, and the answers about its
// conversation come back to the entry, which hands them to its window. Header only: the
// sending benchmark measures a chat so, without the rest of the program. Test thread.
class ChatOnCore
{
public:
    ChatOnCore(Manager *core, const ChatWidgetData &data) : m_entry(std::make_unique<ChatWidget>())
    {
        m_entry->setChatWidgetData(data);
        // Shown as the content panel shows it: the entry's own row is never on screen here.
        m_entry->chatWindow()->setParent(&m_panel);
        m_panel.show();
        QObject::connect(m_entry.get(), &ChatWidget::command, core, &Manager::processCommand);
        m_answers = QObject::connect(core, &CommandReceiver::commandResponse, m_entry.get(),
                                     [this](Command command, const QVariant &value) { answer(command, value); });
    }
    ~ChatOnCore() { QObject::disconnect(m_answers); }

    // The panel and the window fill the same room, as in the content panel.
    void resize(const QSize &size)
    {
        m_panel.resize(size);
        window()->resize(size);
    }
    ChatWidget *entry() const { return m_entry.get(); }
    ChatWindow *window() const { return m_entry->chatWindow(); }
    QString conversationId() const { return m_entry->chatWidgetData().conversationId(); }

private:
    void answer(Command command, const QVariant &value)
    {
        switch (command) {
        case CMD_MessageAdded:
        case CMD_EditMessage:
            m_entry->messageAdded(value.value<Message>());
            break;
        case CMD_MessagePairAdded:
            m_entry->messagePairAdded(value.value<MessagePair>());
            break;
        case CMD_MessageStateChanged: {
            const MessageStateChange change = value.value<MessageStateChange>();
            m_entry->messageStateChanged(change.messageId(), change.state());
            break;
        }
        case CMD_DraftMessage: {
            const DraftMessage draft = value.value<DraftMessage>();
            if (draft.conversationId() == conversationId())
                m_entry->setDraftMessage(draft);
            break;
        }
        case CMD_SetDraftMessage:
            m_entry->setDraftReplyMessage(value.value<Message>());
            break;
        default:
            break;
        }
    }

    // Before the entry: the entry deletes its window first.
    QWidget m_panel;
    std::unique_ptr<ChatWidget> m_entry;
    QMetaObject::Connection m_answers;
};
