#include "market/ChannelSuggestionWidget.h"

#include "appearance/ThemeHandler.h"
#include "kit/ElidedLabel.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/UiScale.h"
#include "kit/WaitingSpinnerWidget.h"
#include "kit/material/QtMaterialHoverStateMachine.h"
#include "kit/material/QtMaterialRippleOverlay.h"
#include "market/MarketActionHandler.h"
#include "market/MarketLoadingSign.h"
#include "market/MarketLook.h"
#include "media/AvatarViewer.h"

#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

const QString kTitleName = QStringLiteral("PrimaryColoredText");
const QString kSubtitleName = QStringLiteral("SecondaryColoredText");
// The id the generated picture of a tile without an address is drawn for.
const QString kNoPictureId = QStringLiteral("market-channel");
const QSize kTileSize(80, 100);
const QSize kAvatarSize(40, 40);
constexpr int kTopMargin = 5;
constexpr int kBottomMargin = 2;
constexpr int kCornerRadius = 5;
constexpr double kRippleStartShare = 0.1;

} // namespace

ChannelSuggestionWidget::ChannelSuggestionWidget(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_avatar(new AvatarViewer(this))
    , m_loadingSign(MarketLoadingSign::create(m_avatar, true))
    , m_title(makeLine(true, kTitleName))
    , m_subtitle(makeLine(false, kSubtitleName))
    , m_hoverMachine(new QtMaterialHoverStateMachine(this, QtMaterialHoverStateMachine::EnterLeave, kHoverMs))
    , m_rippleOverlay(new QtMaterialRippleOverlay(this))
{
    connect(ThemeHandler::instance(), &ThemeHandler::cssUpdated, this,
            &ChannelSuggestionWidget::updateLoadingSignColor);
    m_avatar->setAvatarSize(scale(kAvatarSize));
    m_avatar->setConversationType(ConversationType::Channel);
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_avatar, &AvatarViewer::avatarDownloadFinished, this, &ChannelSuggestionWidget::hideLoadingSign);
    connect(m_avatar, &AvatarViewer::avatarDownloadFailed, this, &ChannelSuggestionWidget::hideLoadingSign);
    showLoadingSign();

    m_layout->setContentsMargins(0, scale(kTopMargin), 0, scale(kBottomMargin));
    m_layout->setSpacing(0);
    m_layout->addWidget(m_avatar, 0, Qt::AlignCenter);
    m_layout->addWidget(m_title, 0, Qt::AlignCenter);
    m_layout->addWidget(m_subtitle, 0, Qt::AlignCenter);
    setFixedSize(scale(kTileSize));

    m_hoverMachine->setupProperties();
    m_hoverMachine->start();
    setAttribute(Qt::WA_Hover);
    adjustSize();
}

ElidedLabel *ChannelSuggestionWidget::makeLine(bool bold, const QString &objectName)
{
    auto *line = new ElidedLabel(this);
    line->setFont(Fonts::getFont(NORMAL_FONT_SIZE, bold));
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    line->setFixedSize(scale(kTileSize.width()), NORMAL_FONT_SIZE);
    line->setDocumentMargin(0);
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->setObjectName(objectName);
    line->setCenterAligned(true);
    line->setText(QString());
    return line;
}

void ChannelSuggestionWidget::showLoadingSign()
{
    m_loadingSign->start();
}

void ChannelSuggestionWidget::hideLoadingSign()
{
    m_loadingSign->stop();
}

void ChannelSuggestionWidget::updateLoadingSignColor()
{
    m_loadingSign->setColor(MarketLoadingSign::color());
}

void ChannelSuggestionWidget::setAction(QString action, QString actionData)
{
    m_action = action;
    m_actionData = actionData;
}

void ChannelSuggestionWidget::setAvatarUrl(QString url)
{
    // The generated channel picture shows until a downloaded one replaces it, and stays when
    // the download fails.
    m_avatar->showDefaultAvatar(url.isEmpty() ? kNoPictureId : url, ConversationType::Channel);
    m_avatar->setAvatarUrl(url);
    // Nothing will be downloaded, so nothing would ever stop the sign.
    if (url.isEmpty())
        hideLoadingSign();
}

void ChannelSuggestionWidget::setTitle(QString text)
{
    m_title->setText(text.simplified());
}

void ChannelSuggestionWidget::setSubtitle(QString text)
{
    m_subtitle->setText(text);
}

void ChannelSuggestionWidget::mousePressEvent(QMouseEvent *event)
{
    MarketLook::addPressRipple(m_rippleOverlay, event->localPos().toPoint(), kRippleStartShare * height(), height());
    QWidget::mousePressEvent(event);
}

void ChannelSuggestionWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (!MarketLook::releasedInside(this, event))
        return;
    MarketActionHandler::instance()->doAction(m_action, m_actionData);
    QWidget::mouseReleaseEvent(event);
}

void ChannelSuggestionWidget::enterEvent(QEvent *event)
{
    setCursor(Qt::PointingHandCursor);
    QWidget::enterEvent(event);
}

void ChannelSuggestionWidget::leaveEvent(QEvent *event)
{
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}

void ChannelSuggestionWidget::paintEvent(QPaintEvent *)
{
    MarketLook::paintHoverVeil(this, m_hoverMachine->overlayOpacity(), scale(kCornerRadius));
}
