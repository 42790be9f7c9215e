#pragma once

#include "model/entity/Contact.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class CustomScrollArea;
class FlowLayout;
class IContact;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QtMaterialFlatButton;
class SelectedContact;

// The contact picker the create and add-member pages share: a caption with the count of
// chosen contacts, a box of chips (one per chosen contact) ending in the search field, and
// the list of all contacts but the user, sorted by name without regard to case. Choosing
// works by click, by Up, Down and Return from the search field, and Backspace on an empty
// search un-chooses the last chip. It resets whenever it hides. One instance for the run,
// created on first use without a parent and reparented into each page that shows it; GUI
// thread.
class ContactSelect : public QWidget
{
    Q_OBJECT
public:
    // Shown in the counter only; nothing stops a larger choice.
    static constexpr int kMaximum = 50;

    static ContactSelect *instance();
    static void deleteInstance();

    // Replaces every row with one per contact of the hash, leaving out the user.
    static void setContacts(QHash<QString, Contact> contacts);
    // Refreshes the rows of known contacts (a renamed one moves to its new place) and adds rows
    // for new ones.
    static void updateContacts(QHash<QString, Contact> contacts);
    // The chosen member ids in the order they were chosen.
    static QList<QString> selectedContacts();

    void reset();

    // For the pages' tests and the benchmark.
    QLabel *counterLabel() const { return m_counter; }
    QLineEdit *searchField() const { return m_search; }
    QLabel *notFoundLabel() const { return m_notFound; }
    QList<IContact *> visibleRows() const { return m_visible; }
    IContact *row(const QString &id) const { return m_rows.value(id); }
    int rowCount() const { return m_rows.size(); }
    IContact *focusedRow() const { return m_focused; }
    QList<SelectedContact *> chips() const;
    CustomScrollArea *contactList() const { return m_list; }

signals:
    void closeWindow();
    void inviteList(QList<QString>);

public slots:
    void searchString(QString str);
    void iContactSelect(QString);
    void iContactUnselect(QString);
    void ignorClicked();
    void inviteClicked();
    void changeScrollArea(int x, int y);
    void changeFocusIContacts(IContact *icontact);
    void selectedContactClicked(QString);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    ContactSelect();
    void clearRows();
    void addRows(const QList<Contact> &contacts);
    void insertSorted(IContact *row);
    // Moves a refreshed row to the place of its (new) name.
    void placeRow(IContact *row);
    void updateCounter();
    void moveFocus(int step);
    bool searchKey(QKeyEvent *event);

    int m_rowHeight;
    int m_chosenCount = 0;
    bool m_hoverFollowsMouse = true;
    QLabel *m_counter;
    CustomScrollArea *m_chipBox;
    QWidget *m_chipBoard;
    FlowLayout *m_flow;
    QLineEdit *m_search;
    QLabel *m_notFound;
    CustomScrollArea *m_list;
    QWidget *m_listBoard;
    QVBoxLayout *m_listLayout;
    QtMaterialFlatButton *m_invite;
    QtMaterialFlatButton *m_ignore;
    // The contacts the rows were built from (the search runs over them), by member id.
    QHash<QString, Contact> m_contacts;
    QHash<QString, IContact *> m_rows;
    // Every row in list order, and their lower-cased names (the sort keys) beside them.
    QList<IContact *> m_sorted;
    QStringList m_sortKeys;
    QHash<QString, SelectedContact *> m_chips;
    QList<QString> m_chosen;
    QList<IContact *> m_visible;
    IContact *m_focused = nullptr;
    SelectedContact *m_lastAddedChip = nullptr;
    QString m_lastSearch;
};
