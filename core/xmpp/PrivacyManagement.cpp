/*
 * Drives the block list as chains of requests in which the reply to one step sends the next. Each
 * request carries a fixed id, and `iqReceived` picks the handler by that id. A reading goes from
 * the list names to the items and ends in `receivedBlockList`; a first block goes from creation to
 * activation and default; a last unblock declines the active list, then the default, then removes
 * the list. `m_myBlockList` changes before the server has agreed, so a refused list change starts
 * a new reading. The count of unanswered changes keeps an older reading from overwriting a newer
 * local change.
 */
#include "xmpp/PrivacyManagement.h"

#include "platform/Logger.h"
#include "xmpp/PrivacyKeys.h"

#include <QXmppClient.h>
#include <QXmppUtils.h>

#include <algorithm>
#include <iterator>

namespace {

// One id per kind of request, not per request: two edits in flight share theirs, so a reply tells
// which step was answered but not which of the two edits. The count in `m_changesAwaited` makes up
// for that.
const QString kGetPrivacyListsId = QStringLiteral("dqt_get_privacy_lists");
const QString kGetMyBlockListId = QStringLiteral("dqt_get_myblocklist");
const QString kCreateMyBlockListId = QStringLiteral("dqt_create_myblocklist");
const QString kEditMyBlockListId = QStringLiteral("dqt_edit_myblocklist");
const QString kActivateBlockListId = QStringLiteral("dqt_activate_block_list");
const QString kSetDefaultId = QStringLiteral("dqt_set_myblocklist_default");
const QString kRemoveActiveId = QStringLiteral("dqt_remove_active_list");
const QString kRemoveDefaultId = QStringLiteral("dqt_remove_default_list");
const QString kRemoveMyBlockListId = QStringLiteral("dqt_remove_myblocklist");
const QChar kAddressSeparator = QLatin1Char('@');

// The requests whose refusal leaves the local list ahead of the server's: the list is read
// again so that nobody is shown blocked (or unblocked) against the server's word.
const QString *const kListChanges[] = {&kCreateMyBlockListId, &kEditMyBlockListId, &kRemoveActiveId,
                                       &kRemoveDefaultId, &kRemoveMyBlockListId};
// Every request that changes the server's lists, and the readings of them.
const QString *const kChanges[] = {&kCreateMyBlockListId, &kEditMyBlockListId, &kActivateBlockListId, &kSetDefaultId,
                                   &kRemoveActiveId,      &kRemoveDefaultId,   &kRemoveMyBlockListId};
// Held as pointers to the id constants above, so a new request needs its id in the right tables
// here as well as a route in `iqReceived`.
const QString *const kReadings[] = {&kGetPrivacyListsId, &kGetMyBlockListId};

// Compares the texts, not the pointers, since the id to look for comes from a received reply.
bool isOneOf(const QString &id, const QString *const *begin, const QString *const *end)
{
    return std::any_of(begin, end, [&id](const QString *known) { return *known == id; });
}

// Without a name the element has no "name" attribute at all. For "active" and "default" that is
// how the protocol declines the list in use, so the removal steps leave the name out on purpose.
QXmppElement namedElement(const QString &tag, const QString &name = QString())
{
    QXmppElement element;
    element.setTagName(tag);
    if (!name.isEmpty())
        element.setAttribute(PrivacyKeys::Name, name);
    return element;
}

// The privacy query of a reply; a null element, which has no children, when there is none.
QXmppElement findPrivacyQuery(const QXmppIq &iq)
{
    for (const QXmppElement &element : iq.extensions()) {
        // The namespace is checked too, because other protocols also call their payload "query".
        if (element.tagName() == PrivacyKeys::Query && element.attribute(PrivacyKeys::Xmlns) == PrivacyKeys::Namespace)
            return element;
    }
    return QXmppElement();
}

// A null query has no children, so a result without a privacy query reads the same as one that
// does not name the list.
bool findMyBlockListInPrivacyLists(const QXmppElement &query)
{
    for (QXmppElement list = query.firstChildElement(PrivacyKeys::List); !list.isNull();
         list = list.nextSiblingElement(PrivacyKeys::List)) {
        if (list.attribute(PrivacyKeys::Name) == PrivacyKeys::MyBlockList)
            return true;
    }
    return false;
}

// Whether the query's first element of this kind ("active" or "default") names our list.
bool namesMyBlockList(const QXmppElement &query, const QString &kind)
{
    // A missing element gives an empty attribute, which differs from the list's name, so "none
    // set" and "another list set" both answer false.
    return query.firstChildElement(kind).attribute(PrivacyKeys::Name) == PrivacyKeys::MyBlockList;
}

} // namespace

PrivacyManagement::PrivacyManagement()
{
    m_myBlockList.setName(PrivacyKeys::MyBlockList);
}

bool PrivacyManagement::handleStanza(const QDomElement &)
{
    return false;
}

QString PrivacyManagement::jidForUser(const QString &number)
{
    const QXmppConfiguration &config = client()->configuration();
    if (number.isEmpty())
        return config.jid();
    return number + kAddressSeparator + config.domain();
}

bool PrivacyManagement::isFromServerOrSelf(const QString &from)
{
    // No sender means the user's own account on the server.
    if (from.isEmpty())
        return true;
    const QXmppConfiguration &config = client()->configuration();
    const QString bare = QXmppUtils::jidToBareJid(from);
    return bare.compare(config.jidBare(), Qt::CaseInsensitive) == 0
        || bare.compare(config.domain(), Qt::CaseInsensitive) == 0;
}

QXmppIq PrivacyManagement::request(QXmppIq::Type type, const QString &id, const QXmppElement &payload)
{
    QXmppIq iq(type);
    iq.setId(id);
    iq.setFrom(jidForUser(QString()));
    QXmppElement query;
    query.setTagName(PrivacyKeys::Query);
    query.setAttribute(PrivacyKeys::Xmlns, PrivacyKeys::Namespace);
    // A query without payload is meaningful: sent as a "get", it asks for the names of the lists
    // and for which are active and default.
    if (!payload.isNull())
        query.appendChild(payload);
    iq.setExtensions({query});
    return iq;
}

bool PrivacyManagement::send(const QXmppIq &iq)
{
    // A request while the stream is down is lost; the next connection reads the list again.
    return client() && client()->sendPacket(iq);
}

bool PrivacyManagement::sendChange(const QXmppIq &iq)
{
    // Counted even when the stream is down: the next connection starts the count again.
    ++m_changesAwaited;
    return send(iq);
}

// If a block is sent while a reading is under way, the reading's answer lacks the new entry;
// handling it would put the old list back and show the user as not blocked. The answer is dropped,
// whether result or error, and `m_readAgain` remembers that one is still owed.
bool PrivacyManagement::isStaleReading(const QString &id)
{
    if (m_changesAwaited == 0 || !isOneOf(id, std::begin(kReadings), std::end(kReadings)))
        return false;
    KLOG(Logger::Debug,
         QStringLiteral("a change is on its way; read again after it: ") + id);
    m_readAgain = true;
    return true;
}

// Runs after the reply's handler, so a chain does not touch 0 between its steps: in a removal the
// count goes 1, then 2 as the handler sends the next change, then back to 1, and reaches 0 only
// after the last reply. Counting down first would let a held-back reading go out in the middle of
// the removal.
void PrivacyManagement::changeAnswered()
{
    // A reply that matches no counted change leaves the count at 0; below 0 the test for "none
    // left" would fail.
    if (m_changesAwaited > 0)
        --m_changesAwaited;
    if (m_changesAwaited == 0 && m_readAgain) {
        // However many readings were dropped, one new reading replaces them, as it starts again
        // from the names.
        m_readAgain = false;
        sendGetPrivacyList();
    }
}

// ---- Requests ----

void PrivacyManagement::clientConnected()
{
    // A chain cut by the lost stream is not finished: the list read now decides.
    m_createdForBlock = false;
    // Changes sent on the lost stream get no reply on this one. A count left over from them would
    // make the readings that follow look stale and hold the list back.
    m_changesAwaited = 0;
    m_readAgain = false;
    sendGetPrivacyList();
}

void PrivacyManagement::sendGetPrivacyList()
{
    // Sent with `send`, not `sendChange`: a reading alters nothing on the server and must not
    // count as a change.
    send(request(QXmppIq::Get, kGetPrivacyListsId));
}

void PrivacyManagement::sendGetMyBlockListItems()
{
    send(request(QXmppIq::Get, kGetMyBlockListId, namedElement(PrivacyKeys::List, PrivacyKeys::MyBlockList)));
}

// The protocol creates and edits a list with the same "set"; only the id differs. It decides what
// follows the reply: a created list must still be activated and made the default, an edited one is
// confirmed at once.
void PrivacyManagement::sendCreateMyBlockList()
{
    if (m_myBlockList.isEmpty())
        return;
    sendChange(request(QXmppIq::Set, kCreateMyBlockListId, m_myBlockList.toElement()));
}

void PrivacyManagement::editMyBlockList()
{
    KLOG(Logger::Debug, QStringLiteral("edit my block list called"));
    // An empty list cannot be sent as an edit, because a list without items is the protocol's
    // request for removal, and that has to wait until the list is out of use.
    if (m_myBlockList.isEmpty()) {
        KLOG(Logger::Debug, QStringLiteral("removing my block list"));
        removeMyBlockList();
        return;
    }
    KLOG(Logger::Debug, QStringLiteral("editing block list"));
    sendChange(request(QXmppIq::Set, kEditMyBlockListId, m_myBlockList.toElement()));
}

// Activation holds for this session only, so it has to be looked at again after each connection.
void PrivacyManagement::activateBlockList()
{
    sendChange(request(QXmppIq::Set, kActivateBlockListId, namedElement(PrivacyKeys::Active, PrivacyKeys::MyBlockList)));
}

// The default belongs to the account and applies to sessions that have no active list of their
// own.
void PrivacyManagement::sendSetMyBlockListAsDefault()
{
    sendChange(request(QXmppIq::Set, kSetDefaultId, namedElement(PrivacyKeys::Default, PrivacyKeys::MyBlockList)));
}

void PrivacyManagement::removeMyBlockList()
{
    // The server removes only a list no session uses: ours is declined first.
    sendChange(request(QXmppIq::Set, kRemoveActiveId, namedElement(PrivacyKeys::Active)));
}

void PrivacyManagement::sendRemoveDefaultPrivacyList()
{
    sendChange(request(QXmppIq::Set, kRemoveDefaultId, namedElement(PrivacyKeys::Default)));
}

// A list element with a name and no items asks the server to delete that list. Last step of the
// removal, sent once the default has been declined.
void PrivacyManagement::sendRemoveList()
{
    sendChange(request(QXmppIq::Set, kRemoveMyBlockListId, namedElement(PrivacyKeys::List, PrivacyKeys::MyBlockList)));
}

// Four outcomes: no list yet, so one is created; a list without this address, so it is added; a
// denied address that stays denied, so nothing is sent; otherwise the entry is removed or turned
// into a denial and the whole list sent. Unblocking an address that is not in the list does
// nothing.
void PrivacyManagement::sendBlockUser(const QString &number, bool block)
{
    const QString jid = jidForUser(number);
    if (m_myBlockList.isEmpty()) {
        KLOG(Logger::Debug, QStringLiteral("myBlockList is EMPTY"));
        if (!block)
            return;
        m_myBlockList.addBlockedJid(jid);
        // Set before the request goes out: the reply that makes the list the default reads it to
        // tell this block from a default asked for by a reading.
        m_createdForBlock = true;
        sendCreateMyBlockList();
        return;
    }
    KLOG(Logger::Debug, QStringLiteral("myBlockList is not empty"));
    BlockListItem item;
    if (!m_myBlockList.findItem(jid, &item)) {
        KLOG(Logger::Debug, QStringLiteral("myBlockList does not contain number"));
        if (!block)
            return;
        m_myBlockList.addBlockedJid(jid);
        editMyBlockList();
        return;
    }
    KLOG(Logger::Debug, QStringLiteral("myBlockList contains number"));
    if (!block) {
        // If this was the last entry the list is now empty, and `editMyBlockList` below starts the
        // removal instead of an edit.
        m_myBlockList.removeJid(jid);
    } else if (item.action() == BlockListItem::Deny) {
        return;
    } else {
        // `item` is the copy filled by `findItem`; it goes back with only its action changed.
        item.setAction(BlockListItem::Deny);
        m_myBlockList.insertItem(item);
    }
    editMyBlockList();
}

// ---- Replies ----

void PrivacyManagement::iqReceived(const QXmppIq &iq)
{
    struct Route {
        const QString *id;
        ReplyHandler handler;
    };
    // Replies with an id outside this table belong to other parts of the client and are left
    // alone.
    static const Route routes[] = {
        {&kEditMyBlockListId, &PrivacyManagement::processIqEditMyBlockList},
        {&kGetPrivacyListsId, &PrivacyManagement::processIqGetPrivacyLists},
        {&kCreateMyBlockListId, &PrivacyManagement::processIqCreateMyBlockList},
        {&kRemoveMyBlockListId, &PrivacyManagement::processIqRemoveMyBlockList},
        {&kRemoveActiveId, &PrivacyManagement::processIqRemoveActivePrivacyList},
        {&kRemoveDefaultId, &PrivacyManagement::processIqRemoveDefaultPrivacyList},
        {&kActivateBlockListId, &PrivacyManagement::processIqActivateBlock},
        {&kSetDefaultId, &PrivacyManagement::processIqSetMyBlockListAsDefault},
        {&kGetMyBlockListId, &PrivacyManagement::processIqMyBlockListItems},
    };
    const Route *route = std::find_if(std::begin(routes), std::end(routes),
                                      [&iq](const Route &r) { return *r.id == iq.id(); });
    if (route == std::end(routes))
        return;
    // Only the server speaks for the account's lists; anyone else answering under one of
    // these ids would edit what the user sees as blocked.
    if (!isFromServerOrSelf(iq.from())) {
        KLOG(Logger::Warning, QStringLiteral("refused a privacy reply from ") + iq.from());
        return;
    }
    // A "get" or "set" that happens to carry one of these ids is a request, not an answer, and
    // must not lower the count.
    if (iq.type() != QXmppIq::Result && iq.type() != QXmppIq::Error)
        return;
    // Only readings can be stale, so leaving here skips no change that has to be counted as
    // answered.
    if (isStaleReading(iq.id()))
        return;
    // The names reading handles its own refusal. Other refusals must not reach their handlers,
    // which take the reply as success and would confirm a block or send the next step.
    if (iq.type() == QXmppIq::Error && iq.id() != kGetPrivacyListsId)
        processRefusal(iq);
    else
        (this->*route->handler)(iq);
    // After the reply's own steps, which may be changes again.
    if (isOneOf(iq.id(), std::begin(kChanges), std::end(kChanges)))
        changeAnswered();
}

// A refused step also ends its chain, since only the handlers send the next one. Refusals outside
// `kListChanges` are just logged: they leave the entries as they were.
void PrivacyManagement::processRefusal(const QXmppIq &iq)
{
    KLOG(Logger::Warning, QStringLiteral("the server refused ") + iq.id());
    for (const QString *id : kListChanges) {
        if (*id == iq.id()) {
            // The block did not take: a default made later confirms nothing.
            m_createdForBlock = false;
            sendGetPrivacyList();
            return;
        }
    }
}

// The edited list is already in use, so the server's acceptance is enough for the block or unblock
// to count.
void PrivacyManagement::processIqEditMyBlockList(const QXmppIq &)
{
    emit receivedBlock();
    emit sendPrivacySyncMessage();
}

void PrivacyManagement::processIqGetPrivacyLists(const QXmppIq &iq)
{
    // A refused question says nothing about the list: the blocked users stay as they are
    // until the next reading.
    if (iq.type() == QXmppIq::Error) {
        KLOG(Logger::Warning, QStringLiteral("the server refused the list names"));
        return;
    }
    const QXmppElement query = findPrivacyQuery(iq);
    if (!findMyBlockListInPrivacyLists(query)) {
        KLOG(Logger::Debug, QStringLiteral("MY_BLOCK_LIST not found"));
        // No list on the server means nobody is blocked, so local entries go and the empty list is
        // reported.
        m_myBlockList.clear();
        emit receivedBlockList(m_myBlockList);
        return;
    }
    KLOG(Logger::Debug, QStringLiteral("MY_BLOCK_LIST FOUND"));
    if (namesMyBlockList(query, PrivacyKeys::Active)) {
        KLOG(Logger::Debug, QStringLiteral("MY_BLOCK_LIST is ACTIVE"));
    } else {
        KLOG(Logger::Debug, QStringLiteral("MY_BLOCK_LIST is not active"));
        activateBlockList();
    }
    if (namesMyBlockList(query, PrivacyKeys::Default)) {
        KLOG(Logger::Debug, QStringLiteral("MY_BLOCK_LIST is DEFAULT"));
    } else {
        KLOG(Logger::Debug, QStringLiteral("MY_BLOCK_LIST is not default"));
        sendSetMyBlockListAsDefault();
    }
    // Must come after the two changes above. The server answers in order, so their replies bring
    // the count from 2 to 0 before the items arrive; asked for earlier, the items would be dropped
    // as stale and the reading begun again.
    sendGetMyBlockListItems();
}

void PrivacyManagement::processIqCreateMyBlockList(const QXmppIq &)
{
    KLOG(Logger::Debug, QStringLiteral("MY_BLOCK_LIST created"));
    activateBlockList();
    // Sent second, so the activation has been answered by the time this reply confirms the block.
    sendSetMyBlockListAsDefault();
}

void PrivacyManagement::processIqRemoveMyBlockList(const QXmppIq &)
{
    m_myBlockList.clear();
    // Only the last unblock removes the list: it is in force now.
    emit receivedBlock();
    emit sendPrivacySyncMessage();
    // Finds the list gone and so reports the empty list through `receivedBlockList`.
    sendGetPrivacyList();
}

void PrivacyManagement::processIqRemoveActivePrivacyList(const QXmppIq &)
{
    KLOG(Logger::Debug, QStringLiteral("active privacy list removed"));
    sendRemoveDefaultPrivacyList();
}

void PrivacyManagement::processIqRemoveDefaultPrivacyList(const QXmppIq &)
{
    KLOG(Logger::Debug, QStringLiteral("removed default privacy list"));
    sendRemoveList();
}

void PrivacyManagement::processIqActivateBlock(const QXmppIq &)
{
    KLOG(Logger::Debug, QStringLiteral("MY_BLOCK_LIST activated"));
}

void PrivacyManagement::processIqSetMyBlockListAsDefault(const QXmppIq &)
{
    KLOG(Logger::Debug, QStringLiteral("MY_BLOCK_LIST set as default"));
    // True once per created list; a default set after a connection's reading skips the signal but
    // still tells the other clients.
    if (m_createdForBlock) {
        m_createdForBlock = false;
        emit receivedBlock();
    }
    emit sendPrivacySyncMessage();
}

// Last step of a reading: `receivedBlockList` goes out here or, when the list is missing, from the
// names step.
void PrivacyManagement::processIqMyBlockListItems(const QXmppIq &iq)
{
    m_myBlockList.fromElement(findPrivacyQuery(iq).firstChildElement(PrivacyKeys::List));
    KLOG(Logger::Debug, QStringLiteral("items: %1").arg(m_myBlockList.items().size()));
    emit receivedBlockList(m_myBlockList);
}
