#pragma once

#include <QHash>
#include <QMetaType>
#include <QString>

// The posts of one conversation whose like and view counts the chat view wants, or whose
// views it reports. Each post id maps to a second id: the forwarded channel post it shows,
// or empty. The view manager merges new requests into its pending one; present ids win.
class LVRequest
{
public:
    LVRequest() = default;
    LVRequest(const QString &conversationId, const QHash<QString, QString> &messages);

    QString conversationId() const { return m_conversationId; }
    void setConversationId(const QString &conversationId) { m_conversationId = conversationId; }
    QHash<QString, QString> messages() const { return m_messages; }
    void setMessages(const QHash<QString, QString> &messages) { m_messages = messages; }

    // Empty when the conversation id is empty or no post is listed.
    bool isEmpty() const;
    bool isValid() const { return !isEmpty(); }
    void clear();

    // Adds the pair only when `id` is not listed yet; a listed id keeps its second id.
    void addMessage(const QString &id, const QString &second);
    // addMessage for every entry of `other`; entries already present win.
    void mergeMessages(const QHash<QString, QString> &other);
    // The number of entries removed (0 or 1).
    int removeMessage(const QString &id);
    // Moves the first `n` entries out (fewer when there are fewer; none for n <= 0).
    QHash<QString, QString> takeMessages(int n);
    // True when `text` is a listed post id or one of the second ids.
    bool contains(const QString &text) const;
    int count() const { return m_messages.size(); }

private:
    QString m_conversationId;
    QHash<QString, QString> m_messages;
};

Q_DECLARE_METATYPE(LVRequest)
