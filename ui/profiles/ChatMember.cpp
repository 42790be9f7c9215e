#include "profiles/ChatMember.h"

#include "appearance/LanguageManager.h"
#include "appearance/ThemeHandler.h"
#include "kit/DateConverter.h"
#include "kit/Fonts.h"
#include "kit/IconViewer.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialHoverStateMachine.h"
#include "kit/material/QtMaterialRipple.h"
#include "kit/material/QtMaterialRippleOverlay.h"
#include "media/AvatarViewer.h"
#include "profiles/ProfilePage.h"
#include "shell/DialogManager.h"
#include "shell/PopupManager.h"

#include <QAction>
#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPropertyAnimation>

namespace {

const char kNameObject[] = "ChatMemberUserName";
const char kLastActivityObject[] = "ChatMemberLastActivity";
const char kBadgeIcon[] = ":/Images/ic_group_admin.png";
const char kHoverColor[] = "recycler_item_hover";
const char kBarColor[] = "primary_color";
const int kRowHeight = 55;
const int kAvatarSide = 45;
const int kBadgeSide = 24;
const int kNameFont = 22;
const int kActivityFont = 19;
const int kBarWidth = 3;
const int kBarOpacityFactor = 5;
// Unscaled, as the rows of the member lists have always been.
const int kOuterGap = 10;
const int kAvatarGap = 6;
const int kHoverMs = 150;
const int kRippleRadiusMs = 300;
const int kRippleOpacityMs = 450;
const double kRippleStartOpacity = 0.2;

// Another user's name or a server text: never read as markup.
QLabel *plainLabel(QWidget *parent, const char *objectName, int fontSize)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QLatin1String(objectName));
    label->setFont(Fonts::getFont(scale(fontSize), false));
    return label;
}

} // namespace

const QString ChatMember::kDeleteApplicator = QStringLiteral("DeleteClicked");

ChatMember::ChatMember(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setFixedHeight(rowHeight());
}

int ChatMember::rowHeight()
{
    return scale(kRowHeight);
}

void ChatMember::build()
{
    if (m_built)
        return;
    m_built = true;
    m_avatar = new AvatarViewer(this);
    m_name = plainLabel(this, kNameObject, kNameFont);
    m_nameLine = new QHBoxLayout;
    m_lastActivity = plainLabel(this, kLastActivityObject, kActivityFont);

    // The viewer's own type is the user's; telling it again would draw a default avatar for
    // every row at once, in view or not.
    m_avatar->setAvatarSize(scale(QSize(kAvatarSide, kAvatarSide)));
    m_avatar->setAlignment(Qt::AlignCenter);
    connect(m_avatar, &AvatarViewer::onClick, this, &ChatMember::openProfileSlot);

    m_name->setAlignment(Qt::AlignRight);

    m_nameLine->setContentsMargins(0, 0, 0, 0);
    m_nameLine->setSpacing(0);
    m_nameLine->addWidget(m_name, 0, Qt::AlignLeft | Qt::AlignBottom);
    m_nameLine->addSpacing(scale(3));
    m_nameLine->addStretch();
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->setContentsMargins(scale(3), scale(3), scale(3), scale(3));
    texts->addLayout(m_nameLine);
    texts->addWidget(m_lastActivity);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(kOuterGap);
    layout->addWidget(m_avatar);
    layout->addSpacing(kAvatarGap);
    layout->addLayout(texts);
    layout->addStretch();
    layout->addSpacing(kOuterGap);

    m_hover = new QtMaterialHoverStateMachine(this, QtMaterialHoverStateMachine::EnterLeave, kHoverMs);
    m_hover->setupProperties();
    m_hover->start();

    showName();
    showLastActivity();
    showBadge();
    // Made while the row is on screen, the parts would otherwise stay hidden.
    for (QWidget *part : {static_cast<QWidget *>(m_avatar), static_cast<QWidget *>(m_name),
                          static_cast<QWidget *>(m_lastActivity)})
        part->show();
}

void ChatMember::showEvent(QShowEvent *event)
{
    build();
    QWidget::showEvent(event);
}

QLabel *ChatMember::nameLabel()
{
    build();
    return m_name;
}

QLabel *ChatMember::lastActivityLabel()
{
    build();
    return m_lastActivity;
}

AvatarViewer *ChatMember::avatar()
{
    build();
    return m_avatar;
}

void ChatMember::setName(const QString &name)
{
    m_nameText = name;
    showName();
}

void ChatMember::showName()
{
    if (!m_built)
        return;
    m_name->setText(m_nameText);
    m_name->adjustSize();
}

QString ChatMember::name() const
{
    return m_nameText;
}

void ChatMember::setId(const QString &id)
{
    m_id = id;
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
    m_lastActivitySeconds = seconds;
    showLastActivity();
}

void ChatMember::showLastActivity()
{
    if (!m_built)
        return;
    m_lastActivity->setText(DateConverter::lastSeenText(QDateTime::fromSecsSinceEpoch(m_lastActivitySeconds)));
    m_lastActivity->adjustSize();
    m_lastActivity->setFixedSize(m_lastActivity->size());
}

void ChatMember::setDeletable(bool deletable)
{
    m_deletable = deletable;
}

void ChatMember::setAdmin(bool admin)
{
    m_isAdmin = admin;
    showBadge();
}

void ChatMember::showBadge()
{
    if (!m_built)
        return;
    const bool admin = m_isAdmin;
    if (admin && !m_badge) {
        m_badge = new IconViewer(QLatin1String(kBadgeIcon), scale(QSize(kBadgeSide, kBadgeSide)), this);
        m_badge->setFixedSize(scale(QSize(kBadgeSide, kBadgeSide)));
        // After the name and its gap.
        m_nameLine->insertWidget(2, m_badge, 0, Qt::AlignVCenter);
    }
    if (m_badge)
        m_badge->setVisible(admin);
}

bool ChatMember::badgeShown() const
{
    // A row not built yet shows the badge as soon as it is.
    return m_built ? m_badge && !m_badge->isHidden() : m_isAdmin;
}

QMenu *ChatMember::contextMenu()
{
    if (!m_menu) {
        m_menu = new QMenu(this);
        m_deleteAction = new QAction(tr("_Delete"), this);
        m_seeProfileAction = new QAction(tr("_SeeProfile"), this);
        connect(m_deleteAction, &QAction::triggered, this, &ChatMember::deleteClicked);
        connect(m_seeProfileAction, &QAction::triggered, this, &ChatMember::SeeProfieClicked);
    }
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
        if (auto *page = qobject_cast<ProfilePage *>(w)) {
            page->dialogManager()->showDialog(warning);
            return;
        }
    }
    PopupManager::showPopUp(warning, false);
}

void ChatMember::popUpresponse(PopUpWarning::response res, QString applicator)
{
    // The warning is shared: whatever the answer, this row listens to it no longer.
    disconnect(PopUpWarning::instance(), nullptr, this, nullptr);
    if (res == PopUpWarning::Yes && applicator == kDeleteApplicator)
        emit chatMemberDelete(m_id);
}

void ChatMember::mousePressEvent(QMouseEvent *event)
{
    if (!m_ripples) {
        m_ripples = new QtMaterialRippleOverlay(this);
        m_ripples->show();
    }
    auto *ripple = new QtMaterialRipple(event->pos());
    ripple->setRadiusStartValue(height());
    ripple->setRadiusEndValue(width() / 2.0);
    ripple->setOpacityStartValue(kRippleStartOpacity);
    ripple->setColor(Qt::black);
    ripple->radiusAnimation()->setDuration(kRippleRadiusMs);
    ripple->opacityAnimation()->setDuration(kRippleOpacityMs);
    m_ripples->addRipple(ripple);
}

void ChatMember::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->pos()))
        return;
    event->accept();
    emit openProfile(m_id);
}

void ChatMember::mouseMoveEvent(QMouseEvent *)
{
}

void ChatMember::wheelEvent(QWheelEvent *event)
{
    // Left to the scroll area around the list.
    event->ignore();
}

void ChatMember::enterEvent(QEvent *)
{
}

void ChatMember::leaveEvent(QEvent *)
{
}

void ChatMember::paintEvent(QPaintEvent *)
{
    if (!m_built)
        return;
    if (!m_avatarRequested) {
        m_avatarRequested = true;
        m_avatar->setAvatar(m_id, m_avatarUrl);
    }
    const double opacity = m_hover->overlayOpacity();
    if (opacity <= 0)
        return;
    QPainter painter(this);
    painter.setOpacity(opacity);
    QColor hover = ThemeHandler::instance()->getColor(QLatin1String(kHoverColor));
    hover.setAlpha(255);
    painter.fillRect(rect(), hover);
    painter.setOpacity(qMin(1.0, kBarOpacityFactor * opacity));
    const int bar = scale(kBarWidth);
    const bool english = LanguageManager::instance()->language() == LanguageManager::English;
    const QRect edge = english ? QRect(0, 0, bar, height()) : QRect(width() - bar, 0, bar, height());
    painter.fillRect(edge, ThemeHandler::instance()->getColor(QLatin1String(kBarColor)));
}

void ChatMember::contextMenuEvent(QContextMenuEvent *event)
{
    contextMenu()->popup(event->globalPos());
    event->accept();
}
