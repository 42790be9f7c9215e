/*
 * Builds and paints the quote block of a bubble: a vertical bar beside a column with a name line
 * above a summary line. The two texts let mouse events through, so a release over them lands on
 * this widget, which answers a left one with clicked() and the stored id. setMessage() fills the
 * id and the summary but not the name, which comes separately through setSenderName(). Both look
 * setters end in setLook(), which changes the bar and the two texts together.
 */
#include "bubbles/ReplyMessageOutLine.h"

#include "bubbles/MessageUtility.h"
#include "kit/DoubleStateElidedTextbrowser.h"
#include "kit/DoubleStateTextBrowser.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/LanguageManager.h"
#include "kit/UiScale.h"
#include "model/message/Message.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {

const QString kSenderName = QStringLiteral("ReplyMessageOutLine");
const QString kSummaryName = QStringLiteral("ReplyMessageOutLineMessage");
const QString kOwnBar = QStringLiteral("ReplyMessageOutLineThickLineMe");
const QString kOtherBar = QStringLiteral("ReplyMessageOutLineThickLineOther");
// The texts' inner margins stay unscaled: they only keep the glyphs off the bar.
constexpr int kTextMargin = 5;

// A template because the two lines are of different classes and are given the same set-up calls.
template <typename Text>
void setUpLine(Text *line, const QString &name, const QMargins &margins)
{
    line->setObjectName(name);
    line->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    line->setContentsMargins(margins);
    // The cap sits two units above the font size, so a long text cannot make the quote taller than
    // its one row.
    line->setMaximumHeight(NORMAL_FONT_SIZE + 2);
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace

ReplyMessageOutLine::ReplyMessageOutLine(QWidget *parent)
    : QWidget(parent)
    , m_senderName(new DoubleStateTextBrowser(this))
    , m_summary(new DoubleStateElidedTextbrowser(this))
    , m_bar(new QFrame(this))
{
    setUpLine(m_senderName, kSenderName, QMargins(0, 0, kTextMargin, 0));
    m_senderName->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // No margins: the text area the line was before had its margins taken by its frame.
    setUpLine(m_summary, kSummaryName, QMargins());
    m_bar->setFrameShape(QFrame::VLine);
    m_bar->setLineWidth(scale(3));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(scale(2), scale(2), scale(2), scale(2));
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addSpacerItem(new QSpacerItem(scale(2), 1, QSizePolicy::Fixed, QSizePolicy::Fixed));
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *nameRow = new QHBoxLayout;
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->addWidget(m_senderName);
    column->addLayout(nameRow);
    column->addWidget(m_summary);
    layout->addLayout(column);
    LanguageManager::setLayoutDirection(this);
}

void ReplyMessageOutLine::setMessage(const Message &quoted)
{
    // Stored for an empty message too, so that a click can still name the quoted message while its
    // content is not at hand.
    m_quotedId = quoted.messageId();
    // A quoted message the device does not hold (yet) still says that the bubble answers
    // one, so the quote never stands blank.
    m_summary->setText(quoted.isEmpty() ? tr("_quotedMessageUnknown") : MessageUtility::getMessageSummary(quoted));
    // Nobody to name yet: no empty name line above the neutral one.
    m_senderName->setVisible(!quoted.isEmpty());
}

void ReplyMessageOutLine::setSenderName(const QString &name)
{
    m_senderName->setText(name);
}

QString ReplyMessageOutLine::senderName() const
{
    return m_senderName->getText(0, -1);
}

QString ReplyMessageOutLine::summary() const
{
    return m_summary->fullText();
}

void ReplyMessageOutLine::setOwnStyle()
{
    setLook(kOwnBar, true);
}

void ReplyMessageOutLine::setOtherStyle()
{
    setLook(kOtherBar, false);
}

void ReplyMessageOutLine::setLook(const QString &barName, bool own)
{
    // A changed object name does not by itself make Qt match the style sheet again. Unpolishing
    // and polishing after the rename does; without it the bar would keep the look of its former
    // name.
    m_bar->setObjectName(barName);
    m_bar->style()->unpolish(m_bar);
    m_bar->style()->polish(m_bar);
    m_senderName->setState(own);
    m_summary->setState(own);
}

void ReplyMessageOutLine::paintEvent(QPaintEvent *)
{
    // A plain QWidget draws no style-sheet background unless asked to.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void ReplyMessageOutLine::enterEvent(QEvent *event)
{
    setCursor(Qt::PointingHandCursor);
    QWidget::enterEvent(event);
}

void ReplyMessageOutLine::leaveEvent(QEvent *event)
{
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}

void ReplyMessageOutLine::mouseReleaseEvent(QMouseEvent *event)
{
    // Accepting ends the event here, so the bubble below does not see the same release. Other
    // buttons go to the base class, which ignores them and so passes them on to the parent.
    if (event->button() == Qt::LeftButton) {
        emit clicked(m_quotedId);
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
