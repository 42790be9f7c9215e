#pragma once

#include "kit/PopUpWarning.h"

#include <QString>
#include <QWidget>

class AvatarViewer;
class IconViewer;
class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QtMaterialHoverStateMachine;
class QtMaterialRippleOverlay;

// One person in a group's member lists: avatar, name (plain text), an admin badge and the
// last activity. A left click opens the member's profile; the right-click menu offers
// "_SeeProfile" and, on rows the viewer may remove, "_Delete", which asks first over the
// profile page the row stands on. Its parts are made when it is first shown and the avatar
// is fetched once it is first painted, so a long list that shows only the rows in view pays
// for those alone. Owned by its list; GUI thread.
class ChatMember : public QWidget
{
    Q_OBJECT
public:
    // The applicator of the removal question.
    static const QString kDeleteApplicator;

    explicit ChatMember(QWidget *parent);

    // Every row's height, scaled.
    static int rowHeight();

    void setName(const QString &name);
    void setId(const QString &id);
    void setAvatarUrl(const QString &url);
    // Seconds since the Unix epoch.
    void setLastActivity(int seconds);
    void setDeletable(bool deletable);
    // Shows the badge for an admin and hides it otherwise.
    void setAdmin(bool admin);

    bool isAdmin() const { return m_isAdmin; }
    bool isDeletable() const { return m_deletable; }
    QString id() const { return m_id; }
    QString name() const;
    QString avatarUrl() const { return m_avatarUrl; }
    // The parts, made now if the row was not shown yet.
    QLabel *nameLabel();
    QLabel *lastActivityLabel();
    AvatarViewer *avatar();
    // Null until the row is first marked admin.
    IconViewer *adminBadge() const { return m_badge; }
    bool badgeShown() const;
    QtMaterialHoverStateMachine *hoverMachine() const { return m_hover; }
    // The right-click menu as it stands for the row now ("_Delete" only when deletable).
    QMenu *contextMenu();
    // Whether the avatar was asked for yet.
    bool avatarRequested() const { return m_avatarRequested; }

signals:
    void chatMemberDelete(QString id);
    void openProfile(QString id);

public slots:
    void openProfileSlot();
    void deleteClicked();
    void SeeProfieClicked();
    void popUpresponse(PopUpWarning::response res, QString applicator);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void showName();
    void showLastActivity();
    void showBadge();

    bool m_built = false;
    AvatarViewer *m_avatar = nullptr;
    QLabel *m_name = nullptr;
    QHBoxLayout *m_nameLine = nullptr;
    // Made when the row is first marked admin: an icon button with its own ripple layer
    // and state machine is too dear to make for each of a thousand members.
    IconViewer *m_badge = nullptr;
    QLabel *m_lastActivity = nullptr;
    QtMaterialHoverStateMachine *m_hover = nullptr;
    QString m_nameText;
    int m_lastActivitySeconds = 0;
    // Made on the first press and the first right click: most rows of a long list never
    // see either.
    QtMaterialRippleOverlay *m_ripples = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_deleteAction = nullptr;
    QAction *m_seeProfileAction = nullptr;
    QString m_id;
    QString m_avatarUrl;
    bool m_deletable = false;
    bool m_isAdmin = false;
    bool m_avatarRequested = false;
};
