#pragma once

#include "kit/PopUpWarning.h"

#include <QString>
#include <QWidget>

class AvatarViewer;
class QAction;
class QMenu;
class QVariantAnimation;
class QtMaterialRippleOverlay;

// One person in a group's member lists: avatar, name, an admin badge and the last activity.
// A left click opens the member's profile; the right-click menu offers "_SeeProfile" and,
// on rows the viewer may remove, "_Delete", which asks first over the profile page the row
// stands on. The row paints its name line, badge, last activity and hover tint itself
// (names as plain text, cut at the row's width): a long list shows a dozen new rows on a
// search keystroke, and label widgets, layouts and a hover state machine for each cost
// more than the keystroke may. The avatar viewer is made when the row is first shown and
// asks for its picture once the row is first painted. Owned by its list; GUI thread.
class ChatMember : public QWidget
{
    Q_OBJECT
public:
    // The applicator of the removal question.
    static const QString kDeleteApplicator;
    // The hover tint's full opacity and its fade.
    static constexpr double kHoverOpacity = 0.2;
    static constexpr int kHoverMs = 150;

    explicit ChatMember(QWidget *parent);

    // Every row's height, scaled.
    static int rowHeight();

    void setName(const QString &name);
    void setId(const QString &id);
    void setAvatarUrl(const QString &url);
    // Seconds since the Unix epoch.
    void setLastActivity(int seconds);
    // An online member reads online, whatever his last activity says.
    void setOnline(bool online);
    void setDeletable(bool deletable);
    // Shows the badge for an admin and hides it otherwise.
    void setAdmin(bool admin);

    bool isAdmin() const { return m_isAdmin; }
    bool isDeletable() const { return m_deletable; }
    QString id() const { return m_id; }
    QString name() const { return m_nameText; }
    QString avatarUrl() const { return m_avatarUrl; }
    // The texts as painted: the name (cut with an ellipsis where the row is too narrow)
    // and the last activity.
    QString shownName() const;
    QString shownLastActivity() const;
    // Where the name, the badge (painted for admins only) and the last activity stand.
    QRect nameRect() const;
    QRect badgeRect() const;
    QRect lastActivityRect() const;
    bool badgeShown() const { return m_isAdmin; }
    // The avatar viewer, made now if the row was not shown yet.
    AvatarViewer *avatar();
    // The hover tint's opacity now: 0 without the pointer, kHoverOpacity over the row.
    double hoverOpacity() const { return m_hoverOpacity; }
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
    void wheelEvent(QWheelEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Where the parts stand with the reading direction's left to right; mirrored for
    // right-to-left by visual().
    struct Lines {
        QRect name;
        QRect badge;
        QRect lastActivity;
    };
    Lines lines() const;
    // Where the texts start, and the room for the last activity and for the name.
    static int textLeft();
    int textRoom() const;
    int nameRoom() const;
    QRect visual(const QRect &logical) const;
    void makeAvatar();
    void placeAvatar();
    void fadeHover(double to);

    AvatarViewer *m_avatar = nullptr;
    QString m_nameText;
    int m_lastActivitySeconds = 0;
    bool m_online = false;
    // Told on first need: a date in local time asks the C library for the zone each time.
    mutable QString m_lastActivityText;
    double m_hoverOpacity = 0;
    // Made on the first hover, press and right click: most rows of a long list never see
    // any of them.
    QVariantAnimation *m_hoverFade = nullptr;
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
