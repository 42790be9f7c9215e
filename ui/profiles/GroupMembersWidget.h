#pragma once

#include "model/command/Command.h"
#include "model/entity/GroupInfo.h"
#include "model/entity/GroupInfoMembers.h"
#include "profiles/GroupMemberColumn.h"
#include "profiles/GroupMemberRows.h"

#include <QHash>
#include <QVariant>
#include <QWidget>

class ChatMember;
class CustomScrollArea;
class QLabel;
class QtMaterialFlatButton;
class QtMaterialIconButton;
class RowColumn;
class SearchBar;

// The searchable member page of a group's profile: a back arrow and title, a search bar,
// then the group's admins (the owner among them) above its ordinary members. Each member
// set brings the rows in line without rebuilding the unchanged ones; a search gathers both
// lists into one, admins first, and shows "_notFound" when no name holds the text. The rows
// stand in one column that places only those in view, so a group of thousands costs what
// the view shows. A row opens the member's profile or, where the viewer may, removes the
// member. Held by the group profile page, which feeds it; GUI thread.
class GroupMembersWidget : public QWidget
{
    Q_OBJECT
public:
    explicit GroupMembersWidget(QWidget *parent);

    void setMyRole(int role);
    void setGroupInfo(GroupInfo info);
    GroupInfo groupInfo() const { return m_group; }
    GroupMemberRows::Changes setGroupinfoMembers(GroupInfoMembers members);

    QHash<QString, GroupMember> admins() const { return m_rows.admins(); }
    QHash<QString, GroupMember> members() const { return m_rows.members(); }
    // Replace the tables; the rows stay as they are.
    void setAdmins(const QHash<QString, GroupMember> &admins) { m_rows.setAdmins(admins); }
    void setMembers(const QHash<QString, GroupMember> &members) { m_rows.setMembers(members); }
    void removeMemberRow(QString id);
    void removeAdminRow(QString id);
    void clearMembers();
    // The core's answer to the oldest removal not answered yet: a refused one brings the
    // member's row back while his group is still the one shown.
    void removalAnswered(bool accepted);

    // The rows of the two lists in their order; during a search the admins stand at the
    // top of the one list of members.
    QList<ChatMember *> adminRows() const;
    QList<ChatMember *> memberRows() const;
    // The rows the column lists now: both lists, or those a search found.
    QList<ChatMember *> listedRows() const;
    RowColumn *column() const { return m_column; }
    QLabel *notFoundLabel() const { return m_notFound; }
    SearchBar *searchBar() const { return m_searchBar; }
    QtMaterialIconButton *backButton() const { return m_back; }
    CustomScrollArea *scrollArea() const { return m_scrollArea; }

signals:
    void command(Command cm, QVariant var);
    void changeState();
    // A member the user chose to remove; the request has been sent and his row is gone.
    void memberRemoved(QString userID);
    // The removal of this member was refused; his row is back.
    void memberRestored(GroupMember member);

public slots:
    void chatMemberDeleteClicked(QString userID);
    void searchString(QString keyword);
    void openProfile(QString id);
    void clearSearchBar();
    void clearAndFocusSearchBar();

private:
    // A removal sent and not answered yet; the core answers them in the order sent.
    struct PendingRemoval {
        QString groupId;
        GroupMember member;
    };

    void wireRow(ChatMember *row);
    // "_notFound" while a search keeps no row.
    void showNotFound();

    CustomScrollArea *m_scrollArea;
    RowColumn *m_column;
    GroupMemberColumn m_placed;
    GroupMemberRows m_rows;
    GroupInfo m_group;
    QtMaterialIconButton *m_back;
    QLabel *m_title;
    QtMaterialFlatButton *m_addContact;
    SearchBar *m_searchBar;
    QLabel *m_notFound;
    QList<PendingRemoval> m_pendingRemovals;
};
