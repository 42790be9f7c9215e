#pragma once

#include "model/entity/ChannelMemberProfile.h"

#include <QWidget>

class AvatarViewer;
class IconViewer;
class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QtMaterialHoverStateMachine;
class QtMaterialRippleOverlay;

// One follower in a channel's follower list: avatar, name, motto and an admin mark. A left
// click opens the member's profile; the context menu offers what the viewer's role allows
// on this member (view the profile, switch between admin and member, remove). The avatar is
// asked for when the row is first painted, so a long list fetches only the pictures in
// view. The separator band under it is the row's own. Owned by the follower list; GUI
// thread.
class ChannelMember : public QWidget
{
    Q_OBJECT
public:
    ChannelMember(ChannelMemberProfile profile, int viewerRole, int rowHeight, QWidget *parent);

    // The height a row takes in its list: the row and the separator band under it.
    static int slotHeight(int rowHeight);

    void setProfile(ChannelMemberProfile profile);
    // Shows the admin mark for the owner and admins.
    void setRole(int role);
    QString name() const;

    ChannelMemberProfile profile() const { return m_profile; }
    int viewerRole() const { return m_viewerRole; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    // Whether the owner and admin mark is on.
    bool showsAdminMark() const;
    AvatarViewer *avatar() const { return m_avatar; }
    // Null until the first press and the first paint.
    QtMaterialRippleOverlay *rippleOverlay() const { return m_rippleOverlay; }
    QtMaterialHoverStateMachine *hoverMachine() const { return m_hoverMachine; }
    // The context menu as it stands for the member now (made on first use).
    QMenu *contextMenu();

    static constexpr int kHoverDuration = 150;

signals:
    // false when the row shows, true when it hides: its separator follows.
    void visibilityChanged(bool value);
    void contextMenuVisibled();
    void changeMemberRole(ChannelMemberProfile p);
    void deleteMember(ChannelMemberProfile p);
    void openProfile(QString);

public slots:
    void changeRollTriggered();
    void deleteMemberTriggered();
    void viewProfileTriggered();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    ChannelMemberProfile m_profile;
    int m_viewerRole;
    int m_rowHeight;
    int m_avatarSize;
    int m_iconSize;
    bool m_avatarRequested = false;
    AvatarViewer *m_avatar;
    QLabel *m_name;
    QLabel *m_subtitle;
    QHBoxLayout *m_layout;
    IconViewer *m_adminIcon = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_viewProfile = nullptr;
    QAction *m_changeRole = nullptr;
    QAction *m_delete = nullptr;
    QtMaterialRippleOverlay *m_rippleOverlay = nullptr;
    QtMaterialHoverStateMachine *m_hoverMachine = nullptr;
};
