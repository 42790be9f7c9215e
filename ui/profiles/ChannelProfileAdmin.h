#pragma once

#include "model/command/Command.h"
#include "model/control/ConversationMuteStatusUpdate.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/ChannelMemberRole.h"
#include "model/entity/ChannelMembersReply.h"
#include "profiles/ProfilePage.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

class AvatarViewer;
class ChannelAddMember;
class ChannelManagement;
class ChannelMemberViewer;
class EditChannel;
class FlatTextArea;
class QLabel;
class QtMaterialCheckBox;
class QtMaterialFlatButton;
class Thumbnail;

// The profile page of a channel as its owner or an admin sees it: avatar, name, member
// count, description and link, with adding members, the follower list (paged 20 at a time),
// notifications, editing, and deleting (owner) or leaving (admin) through the management
// menu. Every action leaves as a `command`; the answers come back through the profiles
// controller. One instance for the run, refilled for each channel; a record that differs
// from the one shown is applied, so a fresh record of the same channel always shows. Every
// text from outside is plain text. GUI thread.
class ChannelProfileAdmin : public ProfilePage
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;
    // The member list a follower page asks for: the followers.
    static constexpr int kFollowersKind = 1;

    explicit ChannelProfileAdmin(QWidget *parent = nullptr);

    void setChannelInfo(ChannelInfo ch);
    // Applies the record whatever its id (the refresh after the page's own changes).
    void updateChannelInfo(ChannelInfo ch);
    void setMemberProfile(ChannelMembersReply reply);
    void memberRemoved(ChannelMemberRole record);
    void memberRoleChanged(ChannelMemberRole record);
    void muteStatusChanged(ConversationMuteStatusUpdate update);
    QString channelID() const { return m_channel.channelID(); }

    ChannelInfo channel() const { return m_channel; }
    bool isRefreshPending() const { return m_refreshPending; }
    bool isFirstPagePending() const { return m_firstPagePending; }
    bool isNextPagePending() const { return m_nextPagePending; }
    int memberOffset() const { return m_memberOffset; }

    // The parts the tests drive.
    AvatarViewer *avatar() const { return m_avatar; }
    FlatTextArea *nameArea() const { return m_name; }
    QLabel *membersCountLabel() const { return m_membersCount; }
    QLabel *descriptionTitle() const { return m_descriptionTitle; }
    FlatTextArea *descriptionArea() const { return m_description; }
    QLabel *linkTitle() const { return m_linkTitle; }
    QLabel *linkLabel() const { return m_link; }
    // "Media" and the kinds under it, from the top.
    QList<QLabel *> mediaLabels() const { return m_mediaLabels; }
    QtMaterialCheckBox *notificationsBox() const { return m_notifications; }
    QtMaterialFlatButton *addMembersButton() const { return m_addMembers; }
    QtMaterialFlatButton *seeFollowersButton() const { return m_seeFollowers; }
    QtMaterialFlatButton *manageButton() const { return m_manage; }
    ChannelManagement *managementMenu() const { return m_management; }
    EditChannel *editPopup() const { return m_editPopup; }
    ChannelMemberViewer *followerList() const { return m_followers; }
    ChannelAddMember *addMemberPopup() const { return m_addMemberPopup; }

signals:
    void command(Command cm, QVariant var);

public slots:
    void avatarClicked();
    void backButtonPressed();
    void addMemberPressed();
    void changeNotifState();
    void manageChannelClicked();
    void watchFollowersClicked();
    void editChannelHid();
    void hideWidget();
    void DeleteChannelPressed();
    void EditChannelPressed();
    void setupEditChannelData();
    void commandFromEditChannel(Command cm, QVariant var);
    void changeMemberRole(ChannelMemberRole memberRole);
    void deleteMember(ChannelMemberRole memberRole);
    void getNextGroupOfMembers();
    void handleScrollReq();
    // The follower list's retry key: the page that failed is asked for again.
    void retryFailedPage();
    void addMember(QList<QString> contactsList);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Fills every row from the record; the menu's texts and the badge only when withMenu.
    void apply(const ChannelInfo &ch, bool withMenu);
    QLabel *makeLabel(const QString &text, const char *styleClass);
    QtMaterialFlatButton *makeButton(const QString &text);

    ChannelInfo m_channel;
    bool m_refreshPending = false;
    int m_memberOffset = 0;
    bool m_firstPagePending = false;
    bool m_nextPagePending = false;
    int m_sideMargin;
    AvatarViewer *m_avatar;
    FlatTextArea *m_name;
    QLabel *m_membersCount;
    QtMaterialFlatButton *m_addMembers;
    QLabel *m_descriptionTitle;
    FlatTextArea *m_description;
    QLabel *m_linkTitle;
    QLabel *m_link;
    QList<QLabel *> m_mediaLabels;
    QtMaterialCheckBox *m_notifications;
    QtMaterialFlatButton *m_seeFollowers;
    QtMaterialFlatButton *m_manage;
    EditChannel *m_editPopup;
    ChannelManagement *m_management;
    ChannelMemberViewer *m_followers;
    ChannelAddMember *m_addMemberPopup;
};
