#pragma once

#include "kit/AbstractPopUp.h"
#include "model/command/Command.h"
#include "model/entity/ChannelMemberProfile.h"
#include "model/entity/ChannelMemberRole.h"
#include "model/entity/ChannelMembersReply.h"

#include <QHash>
#include <QVector>
#include <QVariant>

class ChannelMember;
class CustomScrollArea;
class QLabel;
class RowColumn;
class QtMaterialFlatButton;
class SearchBar;

// The follower list of a channel for its owner and admins: one row per member, appended
// page by page as the user scrolls near the end, until as many rows as the channel has
// members are listed. Rows offer the member's profile and, by the viewer's role, a role
// switch and removal; the list reports those as signals and changes a row only when the
// answer comes back. Each opening starts empty: hiding drops every row. The list is never a
// blank white box: a note line over the rows says while the first page is on its way, when
// the channel has nobody to list, when a page could not be loaded (with a key that asks for
// it again) and when a search finds nobody. Owned by the channel's admin page; GUI thread.
// The rows sit in a column that places and shows only those in view, so a long list costs
// what its view shows.
class ChannelMemberViewer : public AbstractPopUp
{
    Q_OBJECT
public:
    ChannelMemberViewer(int rowHeight, QWidget *parent);

    void setMembersCount(int count);
    // The viewer's own role; rows made later offer what it allows.
    void setMyRole(int role);
    void addMembers(ChannelMembersReply page);
    // The page asked for could not be had: the note says so and offers to ask again.
    void pageFailed();
    void updateMemberRole(ChannelMemberRole record);
    void removeMember(ChannelMemberRole record);

    int membersCount() const { return m_membersCount; }
    int myRole() const { return m_myRole; }
    int rowCount() const { return m_rowCount; }
    bool isLoading() const { return m_loading; }
    ChannelMember *row(const QString &username) const { return m_rows.value(username); }
    QList<ChannelMember *> rows() const { return m_rows.values(); }
    QLabel *titleLabel() const { return m_title; }
    QLabel *noteLabel() const { return m_note; }
    QtMaterialFlatButton *retryButton() const { return m_retry; }
    SearchBar *searchBar() const { return m_search; }
    CustomScrollArea *scrollArea() const { return m_scrollArea; }
    RowColumn *column() const { return m_content; }
    QtMaterialFlatButton *confirmButton() const { return m_confirm; }

signals:
    void command(Command cm, QVariant var);
    void changeMemberRole(ChannelMemberRole);
    void deleteMemberSignal(ChannelMemberRole);
    void scrolledToEnd();
    // The user asked again for the page that failed.
    void retryRequested();

public slots:
    void searchMember(QString text);
    void setContextMenuVisibled();
    void changeMemberRole(ChannelMemberProfile p);
    void deleteMember(ChannelMemberProfile p);
    void confirmClicked();
    void sliderValueChanged(int value);
    void openProfile(QString id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    enum class Note { None, Loading, NoFollowers, Failed, NotFound };

    void updateTitle();
    void showNote(Note note);
    void followScrolling();

    int m_membersCount = 0;
    int m_rowHeight;
    int m_myRole = MemberRole::Admin;
    bool m_contextMenuShown = false;
    bool m_loading = false;
    int m_rowCount = 0;
    QHash<QString, ChannelMember *> m_rows;
    // Every listed row in the order it came, the hidden ones included.
    QVector<ChannelMember *> m_listed;
    QLabel *m_title;
    SearchBar *m_search;
    CustomScrollArea *m_scrollArea;
    RowColumn *m_content;
    QWidget *m_noteBox;
    QLabel *m_note;
    QtMaterialFlatButton *m_retry;
    QtMaterialFlatButton *m_confirm;
};
