/*
 * Paints one member row by hand and handles hover, clicks and the context menu on it. Setters
 * store a value and, where it is painted, ask for a repaint; paintEvent then takes geometry from
 * lines() and shortened texts from the shown... methods, which share the same fonts and widths.
 * Avatar, menu, ripple overlay and hover animation are created at first need, and the picture is
 * handed to the avatar at the first paint that finds one. Results leave as openProfile and
 * chatMemberDelete signals with the row's id, the latter only after a Yes in the shared
 * PopUpWarning.
 */
#include "profiles/ChatMember.h"

#include "kit/DateConverter.h"
#include "kit/DialogManager.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/PopupManager.h"
#include "kit/RowMenu.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialIconButton.h"
#include "kit/material/QtMaterialRipple.h"
#include "kit/material/QtMaterialRippleOverlay.h"
#include "kit/material/QtMaterialRole.h"
#include "kit/material/QtMaterialStyle.h"
#include "media/AvatarViewer.h"
#include "model/entity/LastSeen.h"
#include "profiles/ProfilePage.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QPropertyAnimation>
#include <QStyle>
#include <QVariantAnimation>

namespace {

const char kBadgeIcon[] = ":/Images/ic_group_admin.png";
const char kHoverColor[] = "recycler_item_hover";
const char kBarColor[] = "primary_color";
const char kNameColor[] = "text_primary_color";
const char kLastActivityColor[] = "text_secondary_color";
const int kRowHeight = 55;
const int kAvatarSide = 45;
const int kBadgeSide = 24;
const int kNameFont = 22;
const int kActivityFont = 19;
const int kBarWidth = 3;
const int kBarOpacityFactor = 5;
// Around the texts, and between the name and the badge.
const int kTextMargin = 3;
// Unscaled, as the rows of the member lists have always been.
const int kOuterGap = 10;
const int kAvatarGap = 6;
const int kRippleRadiusMs = 300;
const int kRippleOpacityMs = 450;
const double kRippleStartOpacity = 0.2;

// Measuring and painting both take the font from here; a different font in one of them would make
// the name overrun its rectangle or the badge.
QFont nameFont()
{
    return Fonts::getFont(scale(kNameFont), false);
}

QFont activityFont()
{
    return Fonts::getFont(scale(kActivityFont), false);
}

} // namespace

// Names the kind of question and holds no member id; the row adds its own m_id when it answers.
const QString ChatMember::kDeleteApplicator = QStringLiteral("DeleteClicked");

// Makes no avatar yet: a long list creates its rows cheaply, and showEvent adds the viewer.
ChatMember::ChatMember(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    setFixedHeight(rowHeight());
}

int ChatMember::rowHeight()
{
    return scale(kRowHeight);
}

// Works in left-to-right coordinates whatever the layout direction; users of the result mirror
// each rectangle through visual().
ChatMember::Lines ChatMember::lines() const
{
    const QFontMetrics nameMetrics(nameFont());
    const QFontMetrics activityMetrics(activityFont());
    const int margin = scale(kTextMargin);
    const int badgeSide = scale(kBadgeSide);
    const int left = textLeft();
    // The name line is as high as the badge, so that rows with and without one align.
    const int nameHeight = qMax(nameMetrics.height(), badgeSide);
    // Centres the two lines as one block, but never closer to the top than the margin. With line
    // heights 26 and 22 in a row of 55, (55 - 48) / 2 gives 3.
    const int top = qMax(margin, (height() - nameHeight - activityMetrics.height()) / 2);
    // As wide as the shortened name and no wider, so the badge stands right after a short name
    // instead of at the far edge.
    const int nameWidth = qMin(nameRoom(), nameMetrics.horizontalAdvance(shownName()));
    Lines lines;
    lines.name = QRect(left, top, nameWidth, nameHeight);
    // Calculated for every row; paintEvent draws the badge only for an admin.
    lines.badge = QRect(left + lines.name.width() + margin, top + (nameHeight - badgeSide) / 2, badgeSide, badgeSide);
    lines.lastActivity = QRect(left, top + nameHeight, textRoom(), activityMetrics.height());
    return lines;
}

// At scale 1 this is 10 + 45 + 6 + 3 = 64; the two gaps are not scaled, the avatar and the margin
// are.
int ChatMember::textLeft()
{
    return kOuterGap + scale(kAvatarSide) + kAvatarGap + scale(kTextMargin);
}

// At scale 1 a row 400 wide leaves 400 - 10 - 3 - 64 = 323. A row too narrow for any text gives 0,
// not a negative width.
int ChatMember::textRoom() const
{
    return qMax(0, width() - kOuterGap - scale(kTextMargin) - textLeft());
}

// An admin's name gives up room for the badge and its margin: 323 becomes 323 - 27 = 296 at scale
// 1.
int ChatMember::nameRoom() const
{
    return qMax(0, textRoom() - (m_isAdmin ? scale(kTextMargin) + scale(kBadgeSide) : 0));
}

// In a right-to-left layout the rectangle is mirrored within the row: the avatar at x 10, 45 wide,
// moves to x 345 in a row of 400.
QRect ChatMember::visual(const QRect &logical) const
{
    return QStyle::visualRect(layoutDirection(), rect(), logical);
}

QString ChatMember::shownName() const
{
    return QFontMetrics(nameFont()).elidedText(m_nameText, Qt::ElideRight, nameRoom());
}

QString ChatMember::shownLastActivity() const
{
    // A null text means it must be built again; setLastActivity and setOnline reset it to that.
    // The shortening below is repeated on every call because it depends on the current width.
    if (m_lastActivityText.isNull()) {
        LastSeen seen;
        seen.setDateTime(QDateTime::fromSecsSinceEpoch(m_lastActivitySeconds));
        if (m_online)
            seen.setPresence(LastSeen::Presence::Online);
        m_lastActivityText = DateConverter::lastSeenText(seen);
    }
    return QFontMetrics(activityFont()).elidedText(m_lastActivityText, Qt::ElideRight, textRoom());
}

QRect ChatMember::nameRect() const
{
    return visual(lines().name);
}

QRect ChatMember::badgeRect() const
{
    return visual(lines().badge);
}

QRect ChatMember::lastActivityRect() const
{
    return visual(lines().lastActivity);
}

// Does nothing once the viewer exists, so showEvent and avatar() may both call it in any order.
void ChatMember::makeAvatar()
{
    if (m_avatar)
        return;
    m_avatar = new AvatarViewer(this);
    // The viewer's own type is the user's; telling it again would draw a default avatar for
    // every row at once, in view or not.
    m_avatar->setAvatarSize(scale(QSize(kAvatarSide, kAvatarSide)));
    m_avatar->setAlignment(Qt::AlignCenter);
    connect(m_avatar, &AvatarViewer::onClick, this, &ChatMember::openProfileSlot);
    placeAvatar();
    // Made while the row is on screen, it would otherwise stay hidden.
    m_avatar->show();
}

// No layout manages the avatar, so it is placed by hand, and again on every resize, since in
// right-to-left its x depends on the row's width.
void ChatMember::placeAvatar()
{
    const int side = scale(kAvatarSide);
    m_avatar->move(visual(QRect(kOuterGap, (height() - side) / 2, side, side)).topLeft());
}

void ChatMember::showEvent(QShowEvent *event)
{
    makeAvatar();
    QWidget::showEvent(event);
}

void ChatMember::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_avatar)
        placeAvatar();
}

// Creates the viewer if the row has not been shown yet, so callers always get one.
AvatarViewer *ChatMember::avatar()
{
    makeAvatar();
    return m_avatar;
}

void ChatMember::setName(const QString &name)
{
    if (name == m_nameText)
        return;
    m_nameText = name;
    update();
}

void ChatMember::setId(const QString &id)
{
    m_id = id;
    // Before the first paint the id is only stored, and paintEvent passes it on together with the
    // url. The flag is set only when a viewer exists, so it also serves as the null check here and
    // in setAvatarUrl.
    if (m_avatarRequested)
        m_avatar->setUserId(id);
}

void ChatMember::setAvatarUrl(const QString &url)
{
    m_avatarUrl = url;
    if (m_avatarRequested)
        m_avatar->setAvatarUrl(url);
}

void ChatMember::setLastActivity(int seconds)
{
    if (seconds == m_lastActivitySeconds)
        return;
    m_lastActivitySeconds = seconds;
    m_lastActivityText = QString();
    update();
}

void ChatMember::setOnline(bool online)
{
    if (online == m_online)
        return;
    m_online = online;
    m_lastActivityText = QString();
    update();
}

// No repaint: the flag decides only the menu's contents and whether deleteClicked asks.
void ChatMember::setDeletable(bool deletable)
{
    m_deletable = deletable;
}

// Affects more than the badge: nameRoom() shrinks for an admin, so a long name may be cut shorter.
void ChatMember::setAdmin(bool admin)
{
    if (admin == m_isAdmin)
        return;
    m_isAdmin = admin;
    update();
}

QMenu *ChatMember::contextMenu()
{
    if (!m_menu) {
        m_menu = new QMenu(this);
        m_menu->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
        m_deleteAction = new QAction(tr("_Delete"), this);
        m_seeProfileAction = new QAction(tr("_SeeProfile"), this);
        connect(m_deleteAction, &QAction::triggered, this, &ChatMember::deleteClicked);
        connect(m_seeProfileAction, &QAction::triggered, this, &ChatMember::SeeProfieClicked);
    }
    // Refilled on every call, because m_deletable may have changed. The actions belong to the row
    // and not to the menu, so clear() removes them without deleting them.
    m_menu->clear();
    if (m_deletable)
        m_menu->addAction(m_deleteAction);
    m_menu->addAction(m_seeProfileAction);
    return m_menu;
}

void ChatMember::openProfileSlot()
{
    emit openProfile(m_id);
}

void ChatMember::SeeProfieClicked()
{
    emit openProfile(m_id);
}

void ChatMember::deleteClicked()
{
    // A row that may not remove its member never asks, whatever called it.
    if (!m_deletable)
        return;
    PopUpWarning *warning = PopUpWarning::instance();
    PopUpWarning::showWarning(tr("_DeleteUserWarning"), kDeleteApplicator, false, PopUpWarning::NoYesButtons);
    connect(warning, &PopUpWarning::popUpresponse, this, &ChatMember::popUpresponse, Qt::UniqueConnection);
    // Over the profile page the row stands on: handed to the popup manager, the question
    // would replace the page as the window's active popup and close it.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        // Climbs the parents until one is a ProfilePage; its own dialog manager then shows the
        // question.
        if (auto *page = qobject_cast<ProfilePage *>(w)) {
            page->dialogManager()->showDialog(warning);
            return;
        }
    }
    // Reached only when no profile page is among the row's parents.
    PopupManager::showPopUp(warning, false);
}

void ChatMember::popUpresponse(PopUpWarning::response res, QString applicator)
{
    // The warning is shared: whatever the answer, this row listens to it no longer.
    disconnect(PopUpWarning::instance(), nullptr, this, nullptr);
    if (res == PopUpWarning::Yes && applicator == kDeleteApplicator)
        emit chatMemberDelete(m_id);
}

// The event is not passed to QWidget, which would ignore it; the row thus keeps the press and
// receives the matching release.
void ChatMember::mousePressEvent(QMouseEvent *event)
{
    if (!m_ripples) {
        m_ripples = new QtMaterialRippleOverlay(this);
        m_ripples->show();
    }
    auto *ripple = new QtMaterialRipple(event->pos());
    ripple->setRadiusStartValue(height());
    // The ripple grows from the row's height to half its width, for example from 55 to 200 in a
    // row 400 wide.
    ripple->setRadiusEndValue(width() / 2.0);
    ripple->setOpacityStartValue(kRippleStartOpacity);
    ripple->setColor(Qt::black);
    ripple->radiusAnimation()->setDuration(kRippleRadiusMs);
    ripple->opacityAnimation()->setDuration(kRippleOpacityMs);
    m_ripples->addRipple(ripple);
}

void ChatMember::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the row cancels the click, and other buttons do not open the profile, so a
    // right click brings up just the menu.
    if (event->button() != Qt::LeftButton || !rect().contains(event->pos()))
        return;
    event->accept();
    emit openProfile(m_id);
}

void ChatMember::wheelEvent(QWheelEvent *event)
{
    // Left to the scroll area around the list.
    event->ignore();
}

void ChatMember::fadeHover(double to)
{
    if (!m_hoverFade) {
        m_hoverFade = new QVariantAnimation(this);
        m_hoverFade->setDuration(kHoverMs);
        connect(m_hoverFade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_hoverOpacity = value.toDouble();
            update();
        });
    }
    // Starts from the opacity reached so far: if the pointer leaves at 0.06, the fade runs from
    // 0.06 to 0 without a jump.
    m_hoverFade->stop();
    m_hoverFade->setStartValue(m_hoverOpacity);
    m_hoverFade->setEndValue(to);
    m_hoverFade->start();
}

void ChatMember::enterEvent(QEvent *event)
{
    fadeHover(kHoverOpacity);
    QWidget::enterEvent(event);
}

void ChatMember::leaveEvent(QEvent *event)
{
    fadeHover(0);
    QWidget::leaveEvent(event);
}

void ChatMember::paintEvent(QPaintEvent *)
{
    // Qt paints a row only when it comes into view, so rows never scrolled to do not ask for their
    // picture.
    if (!m_avatarRequested && m_avatar) {
        m_avatarRequested = true;
        m_avatar->setAvatar(m_id, m_avatarUrl);
    }
    QPainter painter(this);
    ThemeHandler *theme = ThemeHandler::instance();
    if (m_hoverOpacity > 0) {
        painter.setOpacity(m_hoverOpacity);
        QColor hover = theme->getColor(QLatin1String(kHoverColor));
        // Drops the theme colour's own transparency, leaving m_hoverOpacity alone to decide how
        // strong the hover is.
        hover.setAlpha(255);
        painter.fillRect(rect(), hover);
        // The bar fades in five times as fast as the background: a hover opacity of 0.1 gives 0.5,
        // and from 0.2 on it is fully opaque.
        painter.setOpacity(qMin(1.0, kBarOpacityFactor * m_hoverOpacity));
        const int bar = scale(kBarWidth);
        painter.fillRect(visual(QRect(0, 0, bar, height())), theme->getColor(QLatin1String(kBarColor)));
        painter.setOpacity(1);
    }
    // These rectangles are mirrored one by one as they are drawn. The text side is chosen by hand
    // to match, and AlignAbsolute stops Qt from swapping left and right a second time.
    const Lines parts = lines();
    // Another user's name and a server text: drawn as plain text, never read as markup.
    const int lineStart = Qt::AlignAbsolute | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    painter.setFont(nameFont());
    painter.setPen(theme->getColor(QLatin1String(kNameColor)));
    painter.drawText(visual(parts.name), lineStart | Qt::AlignBottom | Qt::TextSingleLine, shownName());
    if (m_isAdmin) {
        const QColor primary = QtMaterialStyle::instance().themeColor(QtMaterialRole::key(QtMaterialRole::Primary));
        painter.drawImage(visual(parts.badge), QtMaterialIconButton::tintedIcon(QLatin1String(kBadgeIcon),
                                                                                parts.badge.size(),
                                                                                devicePixelRatioF(), primary));
    }
    painter.setFont(activityFont());
    painter.setPen(theme->getColor(QLatin1String(kLastActivityColor)));
    painter.drawText(visual(parts.lastActivity), lineStart | Qt::AlignVCenter | Qt::TextSingleLine,
                     shownLastActivity());
}

void ChatMember::contextMenuEvent(QContextMenuEvent *event)
{
    popUpClearOfRow(contextMenu(), this, event->pos());
    event->accept();
}
