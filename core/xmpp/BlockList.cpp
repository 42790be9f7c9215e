/*
 * Holds privacy items in a map keyed by order number and converts them to and from XML.
 * fromElement() replaces the contents with a received list, the edit methods change single
 * entries, and toElement() writes out the name and the items. Because the map is sorted, address
 * look-ups, address removals and output go from the lowest order up. Address look-ups compare the
 * whole text exactly, whatever the item's action or type.
 */
#include "xmpp/BlockList.h"

#include "platform/Logger.h"
#include "xmpp/PrivacyKeys.h"

#include <QJsonArray>
#include <QXmppElement.h>

#include <limits>

namespace {

const QString kItemsKey = QStringLiteral("items");
const QChar kAddressSeparator = QLatin1Char('@');
constexpr int kHighestPreferredOrder = 999;

// Whether text can travel back in an XML attribute: no control character but tab and line
// ends, no non-character.
bool isXmlText(const QString &text)
{
    for (const QChar c : text) {
        const ushort code = c.unicode();
        if ((code < 0x20 && code != '\t' && code != '\n' && code != '\r') || code == 0xFFFE || code == 0xFFFF)
            return false;
    }
    return true;
}

} // namespace

// Fills gaps first: with orders 1, 2 and 4 in use the result is 3; with 1 to 999 all taken and
// 1200 the largest, it is 1201.
int BlockList::nextFreeOrder() const
{
    for (int order = 1; order <= kHighestPreferredOrder; ++order) {
        if (!m_items.contains(order))
            return order;
    }
    // The map cannot be empty here, since the loop would have returned 1, so lastKey() is valid;
    // the comparison keeps the addition from overflowing.
    if (m_items.lastKey() < std::numeric_limits<int>::max())
        return m_items.lastKey() + 1;
    // A server's list that reaches the largest order: the first free one above the rest.
    int order = kHighestPreferredOrder + 1;
    while (m_items.contains(order))
        ++order;
    return order;
}

void BlockList::insertItem(const BlockListItem &item)
{
    m_items.insert(item.order(), item);
}

void BlockList::addItem(BlockListItem item)
{
    // Changes the by-value copy; the caller's item keeps its own order.
    item.setOrder(nextFreeOrder());
    insertItem(item);
}

bool BlockList::containsJid(const QString &jid) const
{
    BlockListItem found;
    return findItem(jid, &found);
}

bool BlockList::findItem(const QString &jid, BlockListItem *item) const
{
    for (const BlockListItem &candidate : m_items) {
        if (candidate.value() == jid) {
            *item = candidate;
            return true;
        }
    }
    return false;
}

void BlockList::addBlockedJid(const QString &jid)
{
    if (containsJid(jid))
        return;
    BlockListItem item;
    item.setValue(jid);
    item.setAction(BlockListItem::Deny);
    item.setType(BlockListItem::Jid);
    addItem(item);
}

void BlockList::removeJid(const QString &jid)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (it->value() == jid) {
            // erase() invalidates the iterator, so the walk ends with the first match.
            m_items.erase(it);
            return;
        }
    }
}

bool BlockList::fromElement(const QXmppElement &element)
{
    if (element.tagName() != PrivacyKeys::List)
        return false;
    m_items.clear();
    m_name = element.attribute(PrivacyKeys::Name);
    for (QXmppElement child = element.firstChildElement(PrivacyKeys::Item); !child.isNull();
         child = child.nextSiblingElement(PrivacyKeys::Item)) {
        BlockListItem item;
        item.fromElement(child);
        // Written back with the next edit, such an address would break the stream.
        if (!isXmlText(item.value())) {
            KLOG(Logger::Warning, QStringLiteral("refused an item with an unwritable address"));
            continue;
        }
        // Items without a readable order all read as 0, so the last of them is the one that stays.
        insertItem(item);
    }
    return true;
}

QXmppElement BlockList::toElement() const
{
    QXmppElement list;
    list.setTagName(PrivacyKeys::List);
    list.setAttribute(PrivacyKeys::Name, m_name);
    for (const BlockListItem &item : m_items)
        list.appendChild(item.toElement());
    return list;
}

QJsonObject BlockList::toJson() const
{
    QJsonArray items;
    for (const BlockListItem &item : m_items)
        items.append(item.toJson());
    return {{PrivacyKeys::Name, m_name}, {kItemsKey, items}};
}

QStringList BlockList::blockedNumbers() const
{
    QStringList numbers;
    for (const BlockListItem &item : m_items) {
        if (item.action() != BlockListItem::Deny)
            continue;
        const QString number = jidUserPart(item.value());
        if (!number.isEmpty())
            numbers << number;
    }
    return numbers;
}

// Splits a@b into a; a text without the separator comes back whole, and an empty one gives an
// empty result.
QString BlockList::jidUserPart(const QString &jid)
{
    const QStringList pieces = jid.split(kAddressSeparator, Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.first();
}
