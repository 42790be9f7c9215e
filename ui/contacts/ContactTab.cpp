#include "contacts/ContactTab.h"

#include "contacts/ContactWidget.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/RowColumn.h"
#include "kit/UiScale.h"
#include "model/control/ConversationMuteStatusUpdate.h"
#include "model/conversation/ConversationType.h"

#include <QPointer>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int kNoContactHeight = 60;

} // namespace

ContactTab *ContactTab::instance()
{
    // A host that took the list as its child deletes it with itself; the next user then
    // gets a new, empty list instead of a dangling one.
    static QPointer<ContactTab> tab;
    if (!tab)
        tab = new ContactTab;
    return tab;
}

ContactTab::ContactTab()
    : CustomScrollArea(nullptr, true)
    , m_list(new RowColumn(this, scale(ContactWidget::kEntryHeight)))
    , m_noContactLabel(m_list)
{
    QPalette palette = m_list->palette();
    palette.setColor(QPalette::Window, Qt::transparent);
    palette.setColor(QPalette::Base, Qt::transparent);
    m_list->setPalette(palette);

    m_noContactLabel.setText(tr("No contact find."));
    m_noContactLabel.setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    m_noContactLabel.setFixedHeight(scale(kNoContactHeight));
    m_noContactLabel.setAlignment(Qt::AlignCenter);
    m_noContactLabel.setEnabled(false);
    m_noContactLabel.hide();
    m_list->setHeader(&m_noContactLabel);
    // An entry's children are made when it first comes into view, before it shows: shown
    // with it, they cost one layout pass instead of one each.
    connect(m_list, &RowColumn::rowShowing, this, [](QWidget *row) { static_cast<ContactWidget *>(row)->build(); });

    // The list sizes its content itself (fitContent), so that the scroll range is known as
    // soon as entries change, shown or not.
    setWidgetResizable(false);
    setWidget(m_list);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ContactTab::verticalScrollBarValueChanged);
}

QWidget *ContactTab::contentWidget() const
{
    return m_list;
}

QString ContactTab::sortKey(const Contact &contact)
{
    return contact.displayName().toLower();
}

QVector<ContactTab::HeldKey> ContactTab::sortContacts(const QHash<QString, Contact> &contacts)
{
    QVector<HeldKey> keys;
    keys.reserve(contacts.size());
    for (auto it = contacts.cbegin(); it != contacts.cend(); ++it)
        keys.append({sortKey(it.value()), it.key()});
    // Equal names keep no particular order among themselves.
    std::sort(keys.begin(), keys.end(), [](const HeldKey &a, const HeldKey &b) { return a.first < b.first; });
    return keys;
}

void ContactTab::setContactList(QHash<QString, Contact> contacts)
{
    if (contacts.isEmpty())
        return;
    // Sorted by key, which each contact held keeps: records are copied once, into the list.
    const QVector<HeldKey> sorted = sortContacts(contacts);
    m_pendingContacts.reserve(m_pendingContacts.size() + sorted.size());
    for (int i = 0; i < sorted.size(); ++i) {
        const Contact &contact = *contacts.constFind(sorted.at(i).second);
        // An entry that exists is updated in place wherever the contact now sorts.
        if (i < kFirstEntries || m_contactWidgets.contains(contact.memberID()))
            placeContact(contact, true);
        else
            hold(contact, sorted.at(i).first);
    }
    fitContent();
    fillView();
}

void ContactTab::addContact(Contact contact)
{
    placeContact(contact, true);
    fitContent();
}

void ContactTab::placeContact(const Contact &contact, bool show)
{
    const QString id = contact.memberID();
    if (ContactWidget *entry = m_contactWidgets.value(id)) {
        entry->setContact(contact);
        insertContactWidget(entry, false);
        return;
    }
    if (m_pendingContacts.contains(id)) {
        hold(contact);
        return;
    }
    auto *entry = new ContactWidget(m_list);
    // The list shows it when it comes into view, so that it is not shown (and styled)
    // before it is wanted.
    entry->setVisible(false);
    entry->setContact(contact);
    connect(entry, &ContactWidget::contactClicked, this, &ContactTab::contactWidgetClicked);
    m_contactWidgets.insert(id, entry);
    insertContactWidget(entry, true, show);
}

void ContactTab::insertContactWidget(ContactWidget *entry, bool isNew, bool shown)
{
    const QString key = sortKey(entry->contact());
    const auto byKey = [](const Placed &placed, const QString &k) { return placed.key < k; };
    // A new entry is placed nowhere yet: looking for it would cost the length of the list
    // for each of the thousands a search makes.
    const auto at = isNew ? m_placed.end()
                          : std::find_if(m_placed.begin(), m_placed.end(),
                                         [entry](const Placed &placed) { return placed.entry == entry; });
    if (at != m_placed.end()) {
        if (at->key == key)
            return;
        shown = at->shown;
        m_placed.erase(at);
    }
    const auto place = std::lower_bound(m_placed.begin(), m_placed.end(), key, byKey);
    m_placed.insert(place, {key, entry, shown});
}


void ContactTab::removeContact(QString memberId)
{
    if (ContactWidget *entry = m_contactWidgets.take(memberId)) {
        if (entry == m_selectedWidget)
            m_selectedWidget = nullptr;
        m_list->removeRow(entry);
        m_placed.erase(std::find_if(m_placed.begin(), m_placed.end(),
                                    [entry](const Placed &placed) { return placed.entry == entry; }));
        delete entry;
        fitContent();
    }
    releaseHeld(memberId);
}

void ContactTab::muteStatusUpdated(ConversationMuteStatusUpdate update)
{
    if (update.conversationType() != ConversationType::User)
        return;
    const QString id = update.conversationId();
    if (ContactWidget *entry = m_contactWidgets.value(id))
        entry->setMute(update.muteStatus());
    const auto held = m_pendingContacts.find(id);
    if (held != m_pendingContacts.end())
        held->setMute(update.muteStatus());
}

void ContactTab::searchString(QString text)
{
    if (text.isEmpty()) {
        // No text is no search: it would otherwise make an entry for every contact each
        // time the host opens with its search bar cleared.
        clearSearch();
        return;
    }
    m_currentSearch = text;
    loadAllContacts();
    filterContacts(text);
    showSelf();
}

void ContactTab::clearSearch()
{
    if (!m_currentSearch.isEmpty()) {
        m_currentSearch.clear();
        filterContacts(QString());
    }
    showSelf();
    fitContent();
}

void ContactTab::filterContacts(const QString &text)
{
    int shown = 0;
    for (Placed &placed : m_placed) {
        placed.shown = text.isEmpty() || placed.entry->matches(text);
        shown += placed.shown ? 1 : 0;
    }
    m_noContactLabel.setVisible(!text.isEmpty() && shown == 0);
    fitContent();
}

void ContactTab::loadMoreContacts()
{
    if (m_pendingContacts.isEmpty())
        return;
    loadHeld(kMoreEntries, true);
    fillView();
}

void ContactTab::loadAllContacts()
{
    // The search's filter decides which of them show.
    loadHeld(-1, false);
}

void ContactTab::loadHeld(int count, bool show)
{
    if (m_pendingContacts.isEmpty())
        return;
    QList<Contact> batch;
    for (auto it = m_heldOrder.cbegin(); it != m_heldOrder.cend() && batch.size() != count; ++it)
        batch.append(m_pendingContacts.value(it.key().second));
    for (const Contact &contact : qAsConst(batch)) {
        releaseHeld(contact.memberID());
        placeContact(contact, show);
    }
    fitContent();
}

void ContactTab::hold(const Contact &contact, const QString &key)
{
    const QString id = contact.memberID();
    releaseHeld(id);
    m_pendingContacts.insert(id, contact);
    m_heldOrder.insert({key.isNull() ? sortKey(contact) : key, id}, true);
}

void ContactTab::releaseHeld(const QString &memberId)
{
    const auto held = m_pendingContacts.find(memberId);
    if (held == m_pendingContacts.end())
        return;
    m_heldOrder.remove({sortKey(*held), memberId});
    m_pendingContacts.erase(held);
}

Contact ContactTab::contact(const QString &memberId) const
{
    if (const ContactWidget *entry = m_contactWidgets.value(memberId))
        return entry->contact();
    return m_pendingContacts.value(memberId);
}

QList<ContactWidget *> ContactTab::entries() const
{
    QList<ContactWidget *> ordered;
    ordered.reserve(m_placed.size());
    for (const Placed &placed : m_placed)
        ordered.append(placed.entry);
    return ordered;
}

void ContactTab::contactWidgetClicked(Contact c)
{
    if (m_selectedWidget) {
        m_selectedWidget->deselect();
        m_selectedWidget = nullptr;
    }
    m_selectedWidget = m_contactWidgets.value(c.memberID());
    emit contactClicked(c);
}

void ContactTab::verticalScrollBarValueChanged(int value)
{
    if (value == verticalScrollBar()->maximum())
        loadMoreContacts();
}

bool ContactTab::isShown(const ContactWidget *entry) const
{
    return m_list->indexOf(entry) >= 0;
}

void ContactTab::fitContent()
{
    QVector<QWidget *> rows;
    rows.reserve(m_placed.size());
    for (const Placed &placed : qAsConst(m_placed)) {
        if (placed.shown)
            rows.append(placed.entry);
    }
    m_list->setRows(rows);
    m_list->setFixedWidth(width());
    m_list->settle();
}

void ContactTab::fillView()
{
    while (!m_pendingContacts.isEmpty() && m_list->contentHeight() <= viewport()->height())
        loadHeld(kMoreEntries, true);
}

void ContactTab::showSelf()
{
    // Only inside a host: shown alone the list would open a window of its own.
    if (parentWidget())
        show();
}

void ContactTab::resizeEvent(QResizeEvent *event)
{
    fitContent();
    // The scroll area's own resize handling is left out: the scroll bars follow the content
    // as fitContent sizes it.
    QWidget::resizeEvent(event);
    fillView();
}
