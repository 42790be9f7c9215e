#pragma once

#include "kit/CustomScrollArea.h"
#include "model/entity/Contact.h"

#include <QHash>
#include <QLabel>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVector>

class ContactWidget;
class ConversationMuteStatusUpdate;
class RowColumn;

// The list of the user's contacts in name order (lower-cased, by code point), filtered by a
// search text. Entries are made lazily: 30 when the list arrives, 15 more at each scroll to
// the bottom and while the list is too short to scroll, and all of them for a search; only
// those in view are placed and shown, and their children made when first seen. Fed
// only by the core's contact answers, which the side panel hands on; the contacts popup
// hosts it and hears its clicks. One for the whole run, created on first use without a
// parent (made again should a host have deleted it); GUI thread.
class ContactTab : public CustomScrollArea
{
    Q_OBJECT

public:
    // Entries made when a list arrives, and per scroll to the bottom.
    static constexpr int kFirstEntries = 30;
    static constexpr int kMoreEntries = 15;

    static ContactTab *instance();

    // Merges the contacts into the list: entries that exist are updated in place, new ones
    // made up to the first 30 of the sorted answer and held back after that.
    void setContactList(QHash<QString, Contact> contacts);
    void addContact(Contact contact);
    void removeContact(QString memberId);
    void muteStatusUpdated(ConversationMuteStatusUpdate update);
    // A non-empty text makes every held contact an entry and shows only the entries it
    // matches; an empty text clears the search.
    void searchString(QString text);
    void clearSearch();
    void loadMoreContacts();

    // The contact of an entry or a held one; an empty record when there is neither.
    Contact contact(const QString &memberId) const;
    ContactWidget *contactWidget(const QString &memberId) const { return m_contactWidgets.value(memberId); }
    // The entries in display order, shown or not.
    QList<ContactWidget *> entries() const;
    // Whether the entry is in the list the user scrolls (not left out by the search), in
    // view or not.
    bool isShown(const ContactWidget *entry) const;
    int heldCount() const { return m_pendingContacts.size(); }
    QLabel *noContactLabel() { return &m_noContactLabel; }
    QWidget *contentWidget() const;

signals:
    void contactClicked(Contact c);

public slots:
    void contactWidgetClicked(Contact c);
    void verticalScrollBarValueChanged(int value);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // An entry in display order, with the key it was placed by and whether the search
    // leaves it in the list.
    struct Placed {
        QString key;
        ContactWidget *entry;
        bool shown;
    };
    // A held contact's place in name order: its key, then its member id.
    using HeldKey = QPair<QString, QString>;

    ContactTab();

    static QString sortKey(const Contact &contact);
    // Each contact's key and member id, in name order.
    static QVector<HeldKey> sortContacts(const QHash<QString, Contact> &contacts);
    // Puts the entry at its place by name, before entries of an equal name; an entry
    // already placed (not `isNew`) moves only when its name changed and stays shown or
    // not, a new one is shown as `shown` says.
    void insertContactWidget(ContactWidget *entry, bool isNew, bool shown = false);
    void loadAllContacts();
    void filterContacts(const QString &text);

    // addContact without sizing the content: a new entry is shown when `show` is set.
    void placeContact(const Contact &contact, bool show);
    // Makes entries for the first `count` held contacts in name order (all for -1).
    void loadHeld(int count, bool show);
    // key: the contact's sort key when known already.
    void hold(const Contact &contact, const QString &key = QString());
    void releaseHeld(const QString &memberId);
    // Lists the shown entries in the column and sizes it, as the scroll bar then follows.
    void fitContent();
    // Loads batches while contacts are held and the list is too short to scroll.
    void fillView();
    void showSelf();

    RowColumn *m_list;
    QLabel m_noContactLabel;
    QMap<QString, ContactWidget *> m_contactWidgets;
    QHash<QString, Contact> m_pendingContacts;
    // The held contacts in name order, beside m_pendingContacts.
    QMap<HeldKey, bool> m_heldOrder;
    QVector<Placed> m_placed;
    ContactWidget *m_selectedWidget = nullptr;
    QString m_currentSearch;
};
