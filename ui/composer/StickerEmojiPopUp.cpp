/*
 * Keeps one shared picker and fades it through a graphics effect whose opacity is also its state:
 * 0 is closed, 1 is fully shown, and both are compared exactly. open() places the widget, shows it
 * and starts the fade in; startClosing(), also run when the pointer leaves, only starts the fade
 * out, and animationFinished() does the hiding. The header's signal decides which of the two
 * panels is visible. What the panels emit is connected straight to signals of this class, so picks
 * and requests pass through without being handled here.
 */
#include "composer/StickerEmojiPopUp.h"

#include "composer/EmojiWidget.h"
#include "composer/StickersWidget.h"
#include "kit/LanguageManager.h"
#include "kit/UiScale.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Set by instance() and cleared by the destructor. It does not own the picker: once the picker has
// a parent, that parent deletes it.
StickerEmojiPopUp *g_instance = nullptr;

// Unscaled, like the height below; both go through scale() wherever they are used.
constexpr int kFrameWidth = 340;
constexpr int kFrameHeight = 400;
// The popup is this much larger than its frame in each direction.
constexpr int kFrameRoom = 5;
// Unscaled distances from the anchor.
constexpr int kSideInset = 10;
constexpr int kGapAbove = 5;
// The most the picker gives up of its height over a low window: its lists keep about two rows.
constexpr int kMostShortening = 200;
const QByteArray kOpacityProperty = QByteArrayLiteral("opacity");

} // namespace

StickerEmojiPopUp *StickerEmojiPopUp::instance()
{
    if (!g_instance)
        g_instance = new StickerEmojiPopUp;
    return g_instance;
}

StickerEmojiPopUp::StickerEmojiPopUp()
    : QWidget(nullptr)
    , m_frame(nullptr)
    , m_frameLayout(nullptr)
    , m_header(nullptr)
    , m_emojiWidget(nullptr)
    , m_stickersWidget(nullptr)
    , m_animation(nullptr)
    , m_opacityEffect(nullptr)
{
    // The outer widget is slightly larger than the frame centred in it. Both sizes are fixed, so
    // fitHeight() has to change the two together.
    setFixedSize(scale(kFrameWidth + kFrameRoom), scale(kFrameHeight + kFrameRoom));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("StickerEmojiPopUp"));
    m_frame->setFixedSize(scale(kFrameWidth), scale(kFrameHeight));
    layout->addWidget(m_frame, 0, Qt::AlignCenter);

    m_frameLayout = new QVBoxLayout(m_frame);
    m_frameLayout->setContentsMargins(0, 0, 0, 0);
    m_frameLayout->setSpacing(0);
    // Set for the whole picker whatever the interface language; child widgets inherit it unless
    // they set their own direction.
    setLayoutDirection(Qt::RightToLeft);

    m_header = new StickerEmojiPopUpHeader(m_frame);
    m_frameLayout->addWidget(m_header, 0, Qt::AlignTop);
    // The direct connection switches the panels before the header's select() returns, so the
    // marked tab and the visible panel agree by then.
    connect(m_header, &StickerEmojiPopUpHeader::panelSelected, this, &StickerEmojiPopUp::panelSelected,
            Qt::DirectConnection);

    m_emojiWidget = new EmojiWidget(m_frame);
    m_frameLayout->addWidget(m_emojiWidget, 0, Qt::AlignTop | Qt::AlignHCenter);
    connect(m_emojiWidget, &EmojiWidget::addTag, this, &StickerEmojiPopUp::addTag);
    connect(m_emojiWidget, &EmojiWidget::keyPressed, this, &StickerEmojiPopUp::keyPressed);

    m_stickersWidget = new StickersWidget(m_frame);
    m_stickersWidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_frameLayout->addWidget(m_stickersWidget, 0, Qt::AlignTop | Qt::AlignHCenter);
    // Matches the header, which starts on the emoji tab and sends no signal for it.
    m_stickersWidget->hide();
    connect(m_stickersWidget, &StickersWidget::requestInstalledStickersList, this,
            &StickerEmojiPopUp::requestInstalledStickersList);
    connect(m_stickersWidget, &StickersWidget::sendSticker, this, &StickerEmojiPopUp::sendSticker);
    connect(m_stickersWidget, &StickersWidget::removeStickerPackage, this, &StickerEmojiPopUp::removeStickerPackage);
    connect(m_stickersWidget, &StickersWidget::command, this, &StickerEmojiPopUp::command);
    connect(m_stickersWidget, &StickersWidget::stickerMarketRequested, this,
            &StickerEmojiPopUp::stickerMarketRequested);

    m_frameLayout->addSpacerItem(new QSpacerItem(1, kFrameRoom, QSizePolicy::Fixed, QSizePolicy::Fixed));

    m_opacityEffect = new QGraphicsOpacityEffect(this);
    // Starts in the closed state, transparent here and hidden at the end of the constructor, so
    // the first open() has a fade to run.
    m_opacityEffect->setOpacity(0.0);
    setGraphicsEffect(m_opacityEffect);

    m_animation = new QPropertyAnimation(m_opacityEffect, kOpacityProperty, this);
    m_animation->setDuration(kFadeMilliseconds);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, &StickerEmojiPopUp::animationValueChanged);
    connect(m_animation, &QAbstractAnimation::finished, this, &StickerEmojiPopUp::animationFinished);
    hide();
}

// The panel that adopted the picker may go first; the next caller then gets a new one.
StickerEmojiPopUp::~StickerEmojiPopUp()
{
    if (g_instance == this)
        g_instance = nullptr;
}

void StickerEmojiPopUp::setStickersList(const QList<StickerGroup> &list)
{
    m_stickersWidget->setStickersList(list);
}

void StickerEmojiPopUp::addPackage(const StickerGroup &group)
{
    m_stickersWidget->addPackage(group);
}

void StickerEmojiPopUp::removePackage(const QString &packageId)
{
    m_stickersWidget->removePackage(packageId);
}

void StickerEmojiPopUp::removeDB()
{
    m_emojiWidget->removeDB();
}

double StickerEmojiPopUp::opacity() const
{
    return m_opacityEffect->opacity();
}

void StickerEmojiPopUp::open(QWidget *emojiBtn)
{
    // Refreshed and placed before show(), so the picker does not appear with old recents or jump
    // from its former place. raise() then lifts it over its siblings.
    m_emojiWidget->refreshRecentPanel();
    resolvePosition(emojiBtn);
    show();
    raise();
    startShowAnimation();
}

void StickerEmojiPopUp::resolvePosition(QWidget *anchor)
{
    // Without an anchor, or without a parent further down, the picker stays where it was.
    if (!anchor)
        return;
    const QPoint global = anchor->mapToGlobal(QPoint(0, 0));
    // Still in screen coordinates. Outside Persian, an anchor at 100 that is 800 wide and a picker
    // 345 wide give 100 + 800 - 345 - 10 = 545, so the right edge lies at 890.
    const int x = LanguageManager::instance()->language() == LanguageManager::Persian
                      ? global.x() + kSideInset
                      : global.x() + anchor->width() - width() - kSideInset;
    if (QWidget *parent = parentWidget()) {
        // Over a low window there is less room above the composer than the picker's height:
        // it is made lower to stand between its parent's top and the composer; lower still,
        // it starts at its parent's top, which clips it, so the tab row stays in view.
        fitHeight(parent->mapFromGlobal(global).y() - kGapAbove);
        // height() must be read after fitHeight(), which may just have changed it; the bottom edge
        // would otherwise miss the gap above the anchor.
        const int y = global.y() - height() - kGapAbove;
        QPoint place = parent->mapFromGlobal(QPoint(x, y));
        place.setY(std::max(place.y(), 0));
        move(place);
    }
}

void StickerEmojiPopUp::fitHeight(int room)
{
    const int full = scale(kFrameHeight + kFrameRoom);
    // At scale 1 the full height is 405. A room of 300 shortens by 105, to 300; a room of 150 asks
    // for 255 but gets 200, leaving 205; a room of 500 gives 0. As the sum starts from the full
    // height, not the present one, the picker grows back when the window does.
    const int shortenBy = std::clamp(full - room, 0, scale(kMostShortening));
    if (shortenBy == m_shortenedBy)
        return;
    m_shortenedBy = shortenBy;
    setFixedSize(scale(kFrameWidth + kFrameRoom), full - shortenBy);
    m_frame->setFixedSize(scale(kFrameWidth), scale(kFrameHeight) - shortenBy);
    // Both panels, the hidden one too, get the total shortening, not the difference from the last
    // call.
    m_emojiWidget->shortenBy(shortenBy);
    m_stickersWidget->shortenBy(shortenBy);
}

void StickerEmojiPopUp::startShowAnimation()
{
    if (m_opacityEffect->opacity() == 1.0)
        return;
    fadeTo(1.0);
}

void StickerEmojiPopUp::startClosing()
{
    // Nothing to fade when already transparent. Otherwise the widget stays visible until the fade
    // ends, so it still gets pointer events and enterEvent() can bring it back.
    if (m_opacityEffect->opacity() == 0.0)
        return;
    fadeTo(0.0);
}

// A running fade keeps running, now towards the new end.
void StickerEmojiPopUp::fadeTo(double end)
{
    // start() does not reset the clock of a running animation: a fade turned round 350 ms in ends
    // 350 ms later, not after a new 700.
    m_animation->setStartValue(m_opacityEffect->opacity());
    m_animation->setEndValue(end);
    m_animation->start();
}

void StickerEmojiPopUp::enterEvent(QEvent *event)
{
    // A fade out is stopped first, so the fade in gets its full duration. Stopping short of the
    // end emits no finished(), so the picker is not hidden in between.
    if (m_animation->state() == QAbstractAnimation::Running && m_animation->endValue().toDouble() != 1.0) {
        m_animation->stop();
        startShowAnimation();
    }
    // Covers a picker that rests below full opacity with no fade running; after the branch above
    // the new fade is normally running and this is skipped.
    if (m_animation->state() == QAbstractAnimation::Stopped && m_opacityEffect->opacity() != 1.0)
        startShowAnimation();
    QWidget::enterEvent(event);
}

void StickerEmojiPopUp::leaveEvent(QEvent *event)
{
    startClosing();
    QWidget::leaveEvent(event);
}

// Losing the keyboard focus neither closes nor fades the picker.
void StickerEmojiPopUp::focusOutEvent(QFocusEvent *) {}

void StickerEmojiPopUp::animationFinished()
{
    // Both fades end here; the opacity tells them apart, and only a finished fade out hides the
    // widget.
    if (m_opacityEffect->opacity() == 0.0)
        hide();
}

void StickerEmojiPopUp::animationValueChanged(const QVariant &) {}

void StickerEmojiPopUp::panelSelected(StickerEmojiPopUpHeader::Panel panel)
{
    // The old panel is hidden before the new one is shown, so the two never share the frame's
    // fixed height.
    switch (panel) {
    case StickerEmojiPopUpHeader::Emoji:
        m_stickersWidget->hide();
        m_emojiWidget->showPanel();
        break;
    case StickerEmojiPopUpHeader::Sticker:
        m_emojiWidget->hide();
        m_stickersWidget->showUp();
        break;
    }
}
