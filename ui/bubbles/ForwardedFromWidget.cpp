#include "bubbles/ForwardedFromWidget.h"

#include "kit/DoubleStateLabel.h"
#include "kit/FlatButtonWithEmoji.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/LanguageManager.h"
#include "kit/UiScale.h"
#include "model/conversation/ConversationType.h"
#include "model/entity/BotData.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QTextDocument>
#include <QtMath>

namespace {

const QString kLabelName = QStringLiteral("ForwardedFromLabel");
const QString kButtonName = QStringLiteral("ForwardNameButtonStyle");
const QString kOwnBar = QStringLiteral("ForwardThickLineMe");
const QString kOtherBar = QStringLiteral("ForwardThickLineOther");
// Room around the name's line; unscaled like the rest of the button's padding.
constexpr int kButtonPadding = 10;
// Beyond the line's own width, as the kit's text areas ask: a fraction short wraps the last word.
constexpr int kLineSlack = 2;

} // namespace

ForwardedFromWidget::ForwardedFromWidget(bool own, QWidget *parent)
    : QWidget(parent)
    , m_label(new DoubleStateLabel(this))
    , m_nameButton(new FlatButtonWithEmoji(this))
    , m_bar(new QFrame(this))
{
    const QFont font = Fonts::getFont(NORMAL_FONT_SIZE, false);
    m_label->setObjectName(kLabelName);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setText(tr("_forwardedFrom"));
    m_label->setFont(font);
    m_label->setTextInteractionFlags(Qt::NoTextInteraction);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setState(own);

    m_nameButton->setObjectName(kButtonName);
    m_nameButton->setFont(font);
    m_nameButton->document()->setDefaultFont(font);
    m_nameButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_nameButton->setFixedHeight(NORMAL_FONT_SIZE + kButtonPadding);
    m_nameButton->setState(own);
    connect(m_nameButton, &FlatButtonWithEmoji::onClick, this, &ForwardedFromWidget::nameButtonClicked);

    m_bar->setFrameShape(QFrame::VLine);
    m_bar->setLineWidth(scale(3));
    m_bar->setObjectName(own ? kOwnBar : kOtherBar);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(scale(2), scale(2), scale(2), 0);
    layout->setSpacing(scale(4));
    layout->addWidget(m_bar);
    layout->addWidget(m_label);
    layout->addWidget(m_nameButton);
    layout->addSpacerItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Preferred));
    LanguageManager::setLayoutDirection(this);
}

void ForwardedFromWidget::setForwardInfo(const ForwardInfo &detail)
{
    m_detail = detail;
    m_nameButton->setText(detail.getOriginName());
    keepNameOnOneLine();
    m_nameButton->setMaximumHeight(m_nameButton->sizeHint().height());
}

void ForwardedFromWidget::keepNameOnOneLine()
{
    // The button's document wraps at the width the button has, and the button asks for the
    // width its document takes: a name arriving after the header was laid out around an
    // empty button broke over two lines and stayed so. The button asks for the name's whole
    // line instead, as far as a bubble may be wide.
    QTextDocument *name = m_nameButton->document();
    const qreal wrapWidth = name->textWidth();
    name->setTextWidth(-1);
    const QMargins margins = m_nameButton->contentsMargins();
    const int lineWidth = qCeil(name->size().width()) + margins.left() + margins.right() + kLineSlack;
    name->setTextWidth(wrapWidth);
    const QMargins outer = layout()->contentsMargins();
    const int room = MESSAGE_MAX_WIDTH - outer.left() - outer.right() - m_bar->sizeHint().width()
                     - m_label->sizeHint().width() - 2 * layout()->spacing();
    m_nameButton->setMinimumWidth(qMax(0, qMin(lineWidth, room)));
}

QString ForwardedFromWidget::originName() const
{
    return m_nameButton->getText(0, -1);
}

void ForwardedFromWidget::nameButtonClicked()
{
    switch (m_detail.getForwardGroupType()) {
    case ConversationType::Channel:
        emit command(CMD_ChannelPreview, QVariant(m_detail.getForwardUserId()));
        break;
    case ConversationType::User:
        emit command(CMD_OpenUserChat, QVariant(m_detail.getForwardUserId()));
        break;
    case ConversationType::Bot: {
        BotData bot = m_detail.getBotData();
        // The bot page lays its keyboard out row by row and expects at least one.
        if (bot.keyboard().rowCount() == 0) {
            CustomKeyboard keyboard;
            keyboard.setRows({CustomKeyboard::Row()});
            bot.setKeyboard(keyboard);
        }
        emit command(CMD_ViewBot, QVariant::fromValue(bot));
        break;
    }
    default:
        break;
    }
}
