#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// One post's like and view counts.
class LVItem
{
public:
    LVItem(const QString &messageId, int likes, int views);

    QString messageId() const { return m_messageId; }
    int likes() const { return m_likes; }
    int views() const { return m_views; }

private:
    QString m_messageId;
    int m_likes = 0;
    int m_views = 0;
};

// The counts of the posts of one conversation, the answer to a likes-and-views request.
// Entries added one by one never share a message id: the first counts of an id are kept.
class LVReply
{
public:
    LVReply() = default;
    explicit LVReply(const QString &conversationId);

    QString conversationId() const { return m_conversationId; }
    void setConversationId(const QString &conversationId) { m_conversationId = conversationId; }
    QList<LVItem> entries() const { return m_entries; }
    // Replaces the whole list as given, duplicates included.
    void setEntries(const QList<LVItem> &entries) { m_entries = entries; }

    // Empty when the conversation id is empty or there is no entry.
    bool isEmpty() const;
    bool isValid() const { return !isEmpty(); }
    void clear();

    // Appends unless an entry with that message id exists; an existing entry is not updated.
    void addEntry(const QString &messageId, int likes, int views);
    void addEntry(const LVItem &item);
    void addEntries(const QList<LVItem> &items);

    QStringList messageIds() const;
    // The counts of the first entry with that id; 0 when there is none.
    int likes(const QString &messageId) const;
    int views(const QString &messageId) const;

private:
    const LVItem *find(const QString &messageId) const;

    QString m_conversationId;
    QList<LVItem> m_entries;
};

Q_DECLARE_METATYPE(LVReply)
