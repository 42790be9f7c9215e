#pragma once

#include "xmpp/BlockListItem.h"

#include <QJsonObject>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

class QXmppElement;

// The user's block list as the chat server keeps it: one privacy list, its items by order
// number (at most one per number, walked in ascending order). Travels by value from the
// privacy extension through the messaging client and manager to the contact manager.
class BlockList
{
public:
    bool isEmpty() const { return m_items.isEmpty(); }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    // Removes every item; the name stays.
    void clear() { m_items.clear(); }
    QMap<int, BlockListItem> items() const { return m_items; }

    // The smallest order from 1 to 999 no item uses, or the largest in use plus one.
    int nextFreeOrder() const;
    // Stores the item under its order, replacing one with the same order.
    void insertItem(const BlockListItem &item);
    // Gives the item `nextFreeOrder` and inserts it.
    void addItem(BlockListItem item);
    void removeOrder(int order) { m_items.remove(order); }
    bool containsJid(const QString &jid) const;
    // The first item (ascending order) matching the address; false, `item` untouched,
    // when none does.
    bool findItem(const QString &jid, BlockListItem *item) const;
    // A deny item for the address, unless some item matches it already.
    void addBlockedJid(const QString &jid);
    // Removes the first item matching the address.
    void removeJid(const QString &jid);

    // Reads a "list" element: its name and items (a repeated order replaces the earlier
    // item; an item whose address could not be written back is left out); false, the list
    // unchanged, for another tag.
    bool fromElement(const QXmppElement &element);
    QXmppElement toElement() const;
    QJsonObject toJson() const;
    // The user parts of the deny items' addresses, in order; items without one are left out.
    QStringList blockedNumbers() const;

    // The first non-empty piece of an address split at "@".
    static QString jidUserPart(const QString &jid);

private:
    QMap<int, BlockListItem> m_items;
    QString m_name;
};

Q_DECLARE_METATYPE(BlockList)
