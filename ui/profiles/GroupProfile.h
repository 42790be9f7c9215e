#pragma once

#include "kit/PopUpWarning.h"
#include "model/command/Command.h"
#include "model/entity/GroupInfo.h"
#include "model/entity/GroupInfoMembers.h"
#include "profiles/GroupMemberColumn.h"
#include "profiles/GroupMemberRows.h"
#include "profiles/ProfilePage.h"

#include <QPointer>
#include <QVariant>

class AvatarViewer;
class ConversationMuteStatusUpdate;
class EditGroup;
class FlatTextArea;
class GroupMembersWidget;
class QLabel;
class QtMaterialCheckBox;
class QtMaterialFlatButton;
class QtMaterialIconButton;
class RowColumn;
class SlidingStackedWidget;
class Thumbnail;

// The profile page of a private group: avatar, name, member count and description (all
// plain text), the notifications box, leaving the group, the admins and members (only those
// in view built and shown), and a
// second page sliding in with the searchable member list. Owners and admins edit the group
// through the group editor over the page. While the same group is shown the member rows
// follow each member set; another group empties them first. One instance for the run,
// owned by the profiles controller, which fills it and hands it the answers about groups;
// answers for another group are ignored. Closing hides it and keeps the group. GUI thread.
class GroupProfile : public ProfilePage
{
    Q_OBJECT
public:
    // The applicators of the two questions the page asks.
    static const QString kLeaveApplicator;
    static const QString kDeleteHistoryApplicator;

    explicit GroupProfile(QWidget *parent = nullptr);
    ~GroupProfile() override;

    // Answer to opening a group's profile.
    void setGroupInfo(const GroupInfo &group);
    // After every opening answer, once the page is on screen: asks for the members of a
    // group the user still belongs to and shows the main page from its top.
    void prepareShow();
    GroupMemberRows::Changes setGroupinfoMembers(const GroupInfoMembers &members);
    void setMuteStatus(const ConversationMuteStatusUpdate &update);
    // The result code of the edit the group editor sent (200: done).
    void groupEditResult(int code);
    QString groupJID() const { return m_group.groupJID(); }
    GroupInfo groupInfo() const { return m_group; }

    // The parts the controller and the tests reach.
    GroupMembersWidget *memberList() const { return m_memberList; }
    SlidingStackedWidget *stack() const { return m_stack; }
    EditGroup *groupEditor() const { return m_editor; }
    AvatarViewer *avatar() const { return m_avatar; }
    FlatTextArea *nameArea() const { return m_name; }
    QLabel *memberCountLabel() const { return m_memberCount; }
    QLabel *descriptionTitle() const { return m_descriptionTitle; }
    FlatTextArea *descriptionArea() const { return m_description; }
    QLabel *mediaTitle() const { return m_mediaTitle; }
    QtMaterialFlatButton *picturesButton() const { return m_pictures; }
    QtMaterialCheckBox *notificationsBox() const { return m_mute; }
    QtMaterialFlatButton *editButton() const { return m_edit; }
    QtMaterialFlatButton *addAdminButton() const { return m_addManager; }
    QtMaterialFlatButton *leaveButton() const { return m_leave; }
    QtMaterialFlatButton *deleteHistoryButton() const { return m_deleteHistory; }
    QtMaterialFlatButton *linkButton() const { return m_link; }
    QtMaterialIconButton *searchButton() const { return m_search; }
    // The admins' and the members' rows in their order, and the column they stand in.
    QList<ChatMember *> adminRows() const { return m_placed.adminOrder(); }
    QList<ChatMember *> memberRows() const { return m_placed.memberOrder(); }
    RowColumn *memberColumn() const { return m_memberColumn; }

signals:
    void command(Command cm, QVariant var);
    void groupProfileHidden();

public slots:
    void backButtonPressed();
    void DeleteHistoryPressed();
    void DeleteGroupListPressed();
    void warningPopupResponse(PopUpWarning::response res, QString applicator);
    void EditGroupPressed();
    void GroupInfoEdited(GroupInfo newInfo);
    void AddManagerPressed();
    void AddContactPressed();
    void selectedAdmin(QList<QString> ids);
    void selectedNormalUser(QList<QString> ids);
    void ignorClicked();
    void muteCheckBoxClicked();
    void avatarClicked();
    void openProfile(QString id);
    void changeState(int state);
    void showSearchPage();
    void showMainPage();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildStack();
    QLayout *buildContent();
    void askWarning(const QString &text, const QString &applicator);
    void wireRow(ChatMember *row);
    void emitAddPair(Command command, const QList<QString> &ids);

    GroupInfo m_group;
    SlidingStackedWidget *m_stack = nullptr;
    QWidget *m_mainPage = nullptr;
    GroupMembersWidget *m_memberList;
    EditGroup *m_editor;
    AvatarViewer *m_avatar;
    FlatTextArea *m_name;
    QLabel *m_memberCount;
    QLabel *m_descriptionTitle;
    FlatTextArea *m_description;
    QLabel *m_mediaTitle;
    QLabel *m_membersTitle;
    QtMaterialCheckBox *m_mute;
    QtMaterialFlatButton *m_edit;
    QtMaterialFlatButton *m_addManager;
    QtMaterialFlatButton *m_deleteHistory;
    QtMaterialFlatButton *m_leave;
    QtMaterialFlatButton *m_reportAbuse;
    QtMaterialFlatButton *m_pictures;
    QtMaterialFlatButton *m_voices;
    QtMaterialFlatButton *m_links;
    QtMaterialFlatButton *m_groupLinkTitle;
    QtMaterialFlatButton *m_link;
    QtMaterialFlatButton *m_deleteLink;
    QtMaterialFlatButton *m_createLink;
    QtMaterialIconButton *m_search;
    // The admins above the members in one column, which builds and shows only the rows in
    // the page's view: a group of a thousand costs what the view shows.
    RowColumn *m_memberColumn;
    GroupMemberColumn m_placed;
    GroupMemberRows m_rows;
    // Made on the first avatar click; the full-screen viewer takes it while it shows.
};
