/*
 * Draws one channel tile and runs its market action on a click. setAvatarUrl shows a generated
 * picture at once and hands the address to the viewer, whose finished or failed signal ends in
 * pictureSettled; that state decides whether the same address may be asked for again.
 * m_signTurning holds whether the loading sign should turn, apart from whether the sign exists, so
 * a request outlasts the time until loadingSign makes it. The tile handles press and release
 * itself: the first draws the ripple, the second sends m_action and m_actionData to
 * MarketActionHandler.
 */
#include "market/ChannelSuggestionWidget.h"

#include "kit/ElidedLabel.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/ThemeHandler.h"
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

// makeLine is called while the members are still being initialised, so it must not read any of
// them; it may rely only on the QWidget base.
ChannelSuggestionWidget::ChannelSuggestionWidget(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_avatar(new AvatarViewer(this))
    , m_title(makeLine(true, kTitleName))
    , m_subtitle(makeLine(false, kSubtitleName))
    , m_hoverMachine(new QtMaterialHoverStateMachine(this, QtMaterialHoverStateMachine::EnterLeave, kHoverMs))
{
    m_avatar->setAvatarSize(scale(kAvatarSize));
    m_avatar->setConversationType(ConversationType::Channel);
    // The picture and both lines let mouse events through, so press and release reach the tile and
    // not a child.
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_avatar, &AvatarViewer::avatarDownloadFinished, this,
            [this] { pictureSettled(PictureState::Arrived); });
    connect(m_avatar, &AvatarViewer::avatarDownloadFailed, this, [this] { pictureSettled(PictureState::Failed); });
    // The tile is not visible yet, so this sets only the flag; the sign itself is made in
    // showEvent if the picture is still awaited.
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

WaitingSpinnerWidget *ChannelSuggestionWidget::loadingSign()
{
    if (!m_loadingSign) {
        m_loadingSign = MarketLoadingSign::create(m_avatar, true);
        // Connected together with the sign's creation, so once per tile, and a tile that never
        // makes a sign is not called on a theme change.
        connect(ThemeHandler::instance(), &ThemeHandler::cssUpdated, this,
                &ChannelSuggestionWidget::updateLoadingSignColor);
        // Catches up with a showLoadingSign that came while there was no sign to start.
        if (m_signTurning)
            m_loadingSign->start();
    }
    return m_loadingSign;
}

QtMaterialRippleOverlay *ChannelSuggestionWidget::rippleOverlay()
{
    if (!m_rippleOverlay) {
        m_rippleOverlay = new QtMaterialRippleOverlay(this);
        // Made after the tile was laid out: it would learn its size only at the next resize.
        m_rippleOverlay->setGeometry(rect());
        m_rippleOverlay->show();
    }
    return m_rippleOverlay;
}

void ChannelSuggestionWidget::showLoadingSign()
{
    m_signTurning = true;
    // A hidden tile makes its sign when it shows (most pictures have settled by then).
    if (m_loadingSign || isVisible())
        loadingSign()->start();
}

void ChannelSuggestionWidget::hideLoadingSign()
{
    m_signTurning = false;
    if (m_loadingSign)
        m_loadingSign->stop();
}

void ChannelSuggestionWidget::updateLoadingSignColor()
{
    if (m_loadingSign)
        m_loadingSign->setColor(MarketLoadingSign::color());
}

void ChannelSuggestionWidget::pictureSettled(PictureState state)
{
    // Failed is what lets setAvatarUrl ask for the same address again; Waiting and Arrived make it
    // return early.
    m_pictureState = state;
    hideLoadingSign();
}

void ChannelSuggestionWidget::setAction(QString action, QString actionData)
{
    m_action = action;
    m_actionData = actionData;
}

void ChannelSuggestionWidget::setAvatarUrl(QString url)
{
    // An address not yet set equals no string, so a first call with an empty one still gets past
    // both tests, draws the generated picture and stops the sign.
    if (m_avatarUrl == url && m_pictureState != PictureState::Failed)
        return;
    if (m_avatarUrl == url) {
        // The viewer asks nothing for the address it holds: it forgets it to ask again.
        m_avatar->setAvatarUrl(QString());
        showLoadingSign();
    }
    m_avatarUrl = url;
    // Must come before the viewer gets the address: a result signalled during that call would
    // otherwise be overwritten with Waiting.
    m_pictureState = PictureState::Waiting;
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
    // Compared in simplified form, so "  My   channel " leaves a label that holds "My channel"
    // untouched.
    const QString shown = text.simplified();
    if (shown != m_title->fullText())
        m_title->setText(shown);
}

void ChannelSuggestionWidget::setSubtitle(QString text)
{
    if (text != m_subtitle->fullText())
        m_subtitle->setText(text);
}

void ChannelSuggestionWidget::mousePressEvent(QMouseEvent *event)
{
    MarketLook::addPressRipple(rippleOverlay(), event->localPos().toPoint(), kRippleStartShare * height(), height());
    QWidget::mousePressEvent(event);
}

void ChannelSuggestionWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the tile cancels the click: no action runs and the base class does not see
    // the event.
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

void ChannelSuggestionWidget::showEvent(QShowEvent *event)
{
    if (m_signTurning)
        loadingSign();
    QWidget::showEvent(event);
}

void ChannelSuggestionWidget::paintEvent(QPaintEvent *)
{
    // The opacity is the hover machine's current value, read anew at each repaint.
    MarketLook::paintHoverVeil(this, m_hoverMachine->overlayOpacity(), scale(kCornerRadius));
}
