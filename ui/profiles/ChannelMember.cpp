/*
 * Shows one channel member as a row with avatar, name, shortened motto and an admin mark, and
 * turns clicks and menu choices into signals without acting on them itself. The stored profile is
 * the shared state: setProfile and setRole write it, and painting, the menu and the signals read
 * it. Costly parts are made on demand: avatar picture and hover fade at the first paint, the
 * ripple at the first press, the menu at its first request and the mark at the first admin role.
 */
#include "profiles/ChannelMember.h"

#include "kit/Fonts.h"
#include "kit/GraphicalSpacerWidget.h"
#include "kit/GlobalSizes.h"
#include "kit/IconViewer.h"
#include "kit/RowMenu.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialHoverStateMachine.h"
#include "kit/material/QtMaterialRippleOverlay.h"
#include "media/AvatarViewer.h"

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {

const char kAdminIcon[] = ":/Images/ic_admin.png";
const char kHoverColor[] = "recycler_item_hover";
// Shares of the row height the caller passes, which is not scaled again here. Results are cut to
// whole pixels: a height of 55 gives an avatar of 44 and an icon of 16.
const double kAvatarShare = 0.8;
const double kIconShare = 0.3;
const int kSideMargin = 18;
const int kMottoWidth = 220;
const int kSeparatorHeight = 10;

QLabel *rowLabel(const char *styleClass, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Names and mottos are the members' own words: never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QLatin1String(styleClass));
    label->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    // Lets the mouse through to the row, which handles presses and hovering for its whole area.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    return label;
}

bool isAdminRole(int role)
{
    return role == MemberRole::Owner || role == MemberRole::Admin;
}

} // namespace

ChannelMember::ChannelMember(ChannelMemberProfile profile, int viewerRole, int rowHeight, QWidget *parent)
    : QWidget(parent)
    , m_viewerRole(viewerRole)
    , m_rowHeight(rowHeight)
    , m_avatarSize(int(kAvatarShare * rowHeight))
    , m_iconSize(int(kIconShare * rowHeight))
    , m_avatar(new AvatarViewer(this))
    , m_name(rowLabel("PrimaryColoredText", this))
    , m_subtitle(rowLabel("SecondaryColoredText", this))
{
    // The widget is taller than the row proper, as the separator below belongs to it.
    setFixedHeight(slotHeight(rowHeight));
    m_avatar->setAvatarSize(QSize(m_avatarSize, m_avatarSize));
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    texts->addStretch();
    texts->addWidget(m_name);
    texts->addWidget(m_subtitle);
    texts->addStretch();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_layout = new QHBoxLayout;
    QHBoxLayout *layout = m_layout;
    outer->addLayout(layout);
    outer->addWidget(new GraphicalSpacerWidget(scale(kSeparatorHeight), this));
    layout->setContentsMargins(scale(kSideMargin), 0, scale(kSideMargin), 0);
    layout->setSpacing(0);
    layout->addWidget(m_avatar);
    layout->addSpacing(scale(kSideMargin));
    layout->addLayout(texts);
    layout->addStretch();

    setMouseTracking(true);
    // Makes Qt repaint the row when the pointer enters or leaves it.
    setAttribute(Qt::WA_Hover);

    // Needs the labels and the row layout in place, since setRole may add the admin icon to that
    // layout.
    setProfile(profile);
}

int ChannelMember::slotHeight(int rowHeight)
{
    return rowHeight + scale(kSeparatorHeight);
}

void ChannelMember::setProfile(ChannelMemberProfile profile)
{
    m_profile = profile;
    m_name->setText(profile.nickname());
    QString motto = profile.motto();
    if (!motto.isEmpty())
        motto = QFontMetrics(Fonts::getFont(NORMAL_FONT_SIZE, false)).elidedText(motto, Qt::ElideRight, scale(kMottoWidth));
    m_subtitle->setText(motto);
    // Before the first paint only the record is stored, and paintEvent then requests the avatar
    // from the latest one. After it, a new record has to refresh the picture here.
    if (m_avatarRequested)
        m_avatar->setAvatar(profile.username(), profile.avatarThumbnailURL());
    setRole(profile.role());
}

bool ChannelMember::showsAdminMark() const
{
    // Asks for the mark's own hidden flag, not isVisible, so the answer also holds while the row
    // or its parent is not on screen.
    return m_adminIcon && !m_adminIcon->isHidden();
}

void ChannelMember::setRole(int role)
{
    // Written back to the record so that the context menu and the emitted profiles carry the new
    // role.
    m_profile.setRole(MemberRole::Type(role));
    // Made for the first admin role only: most rows are plain members, and the icon's
    // picture is read anew for each one made.
    if (!m_adminIcon && isAdminRole(role)) {
        m_adminIcon = new IconViewer(QLatin1String(kAdminIcon), QSize(m_iconSize, m_iconSize), this);
        m_adminIcon->setFixedSize(m_iconSize, m_iconSize);
        m_adminIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Added after the stretch, so the mark stands at the far end of the row.
        m_layout->addWidget(m_adminIcon);
    }
    if (m_adminIcon)
        m_adminIcon->setVisible(isAdminRole(role));
}

QString ChannelMember::name() const
{
    return m_name->text();
}

QMenu *ChannelMember::contextMenu()
{
    if (!m_menu) {
        m_menu = new QMenu(this);
        m_menu->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
        m_viewProfile = new QAction(tr("_ViewProfile"), this);
        m_changeRole = new QAction(tr("_ChangeRoll"), this);
        m_delete = new QAction(tr("_Delete"), this);
        connect(m_viewProfile, &QAction::triggered, this, &ChannelMember::viewProfileTriggered);
        connect(m_changeRole, &QAction::triggered, this, &ChannelMember::changeRollTriggered);
        connect(m_delete, &QAction::triggered, this, &ChannelMember::deleteMemberTriggered);
    }
    // Built anew each time: the member's role may have changed since. The actions are the
    // row's, so clearing the menu keeps them.
    m_menu->clear();
    m_menu->addAction(m_viewProfile);
    const int role = m_profile.role();
    // An owner may change or delete anybody who is not an owner; an admin may only delete members
    // who are neither owner nor admin. So an admin opening the menu on another admin finds just
    // the profile entry, as do viewers of any other role.
    if (m_viewerRole == MemberRole::Owner && role != MemberRole::Owner) {
        m_menu->addAction(m_changeRole);
        m_menu->addAction(m_delete);
    } else if (m_viewerRole == MemberRole::Admin && !isAdminRole(role)) {
        m_menu->addAction(m_delete);
    }
    return m_menu;
}

void ChannelMember::changeRollTriggered()
{
    emit changeMemberRole(m_profile);
}

void ChannelMember::deleteMemberTriggered()
{
    emit deleteMember(m_profile);
}

void ChannelMember::viewProfileTriggered()
{
    emit openProfile(m_profile.username());
}

void ChannelMember::mousePressEvent(QMouseEvent *event)
{
    // Made on the first press: a page of rows then costs no layer for each row.
    if (!m_rippleOverlay) {
        m_rippleOverlay = new QtMaterialRippleOverlay(this);
        m_rippleOverlay->setGeometry(rect());
        m_rippleOverlay->show();
    }
    // The base handler is not called, so the press stays accepted and the matching release comes
    // to this row.
    m_rippleOverlay->addRowRipple(event->localPos().toPoint());
}

void ChannelMember::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left release inside the row opens the profile: dragging off before letting go cancels
    // the click. Other releases go to the base class.
    if (event->button() == Qt::LeftButton && rect().contains(event->pos())) {
        emit openProfile(m_profile.username());
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ChannelMember::paintEvent(QPaintEvent *)
{
    // The avatar and the hover fade are made when the row first comes into view, so only
    // the rows a user sees pay for them.
    if (!m_avatarRequested) {
        // Set together with the hover machine, so later paints can use the machine without a null
        // check. This first paint returns without drawing a hover.
        m_avatarRequested = true;
        m_avatar->setAvatar(m_profile.username(), m_profile.avatarThumbnailURL());
        m_hoverMachine = new QtMaterialHoverStateMachine(this, QtMaterialHoverStateMachine::EnterLeave, kHoverDuration);
        m_hoverMachine->setupProperties();
        m_hoverMachine->start();
        return;
    }
    QPainter painter(this);
    // The fade comes from the painter's opacity alone; the colour is made opaque below so that an
    // alpha in the theme does not weaken it a second time.
    painter.setOpacity(m_hoverMachine->overlayOpacity());
    QColor hover = ThemeHandler::instance()->getColor(QLatin1String(kHoverColor));
    hover.setAlpha(255);
    // Stops at the row height, leaving the separator strip uncoloured.
    painter.fillRect(QRect(0, 0, width(), m_rowHeight), hover);
}

void ChannelMember::contextMenuEvent(QContextMenuEvent *event)
{
    // Sent before the menu opens, so directly connected receivers run first.
    emit contextMenuVisibled();
    popUpClearOfRow(contextMenu(), this, event->pos());
    event->accept();
}

void ChannelMember::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The flag means hidden: false when the row is shown, true when it is hidden.
    emit visibilityChanged(false);
}

void ChannelMember::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    emit visibilityChanged(true);
}
