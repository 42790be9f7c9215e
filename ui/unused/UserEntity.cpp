/*
 * Builds a row from five child labels filled with sample values and places them by arithmetic
 * instead of a Qt layout. The avatar takes one edge, the tick and bubble share a column at the
 * other, and the name and message get the width left between.
 */
#include "unused/UserEntity.h"


#include <QLabel>

namespace {

const int kMargin = 10;
const int kTickSide = 20;
const char *const kSampleName = "Kelvani+";
const char *const kSampleMessage = "Hello!";
const char *const kSampleUnread = "3";
const char kTickIcon[] = ":/Images/ic_done_all.png";
// The radius is half of `BubbleSide` (24), which makes the square label a circle; the two must
// change together.
const char kBubbleStyle[] = "background-color:#527ea5; color:white; border-radius:12px;";

} // namespace

UserEntity::UserEntity(QWidget *parent)
    : PrototypeWidget(parent)
    , m_avatar(new QLabel(this))
    , m_name(new QLabel(QString::fromUtf8(kSampleName), this))
    , m_lastMessage(new QLabel(QString::fromUtf8(kSampleMessage), this))
    , m_unread(new QLabel(QString::fromUtf8(kSampleUnread), this))
    , m_tick(new QLabel(this))
{
    setFixedHeight(FixedHeight);
    setMinimumWidth(MinimumWidth);
    m_avatar->setPixmap(sampleAvatar(AvatarSide));
    m_name->setObjectName(QStringLiteral("PrimaryColoredText"));
    m_lastMessage->setObjectName(QStringLiteral("SecondaryColoredText"));
    // A label's default format detects markup; plain text shows it literally.
    for (QLabel *text : {m_name, m_lastMessage, m_unread})
        text->setTextFormat(Qt::PlainText);
    m_unread->setAlignment(Qt::AlignCenter);
    m_unread->setStyleSheet(QString::fromLatin1(kBubbleStyle));
    m_tick->setPixmap(QPixmap(QString::fromLatin1(kTickIcon)).scaled(kTickSide, kTickSide, Qt::KeepAspectRatio,
                                                                      Qt::SmoothTransformation));
}

void UserEntity::mousePressEvent(QMouseEvent *)
{
    emit Clicked();
}

void UserEntity::layoutChildren()
{
    const int textX = kMargin + AvatarSide + kMargin;
    const int trailX = width() - kMargin - BubbleSide;
    // At the minimum width of 256, `textX` is 80 and `trailX` 222, leaving 132 for the text; the
    // clamp keeps a narrower row from giving a negative width.
    const int textWidth = qMax(0, trailX - kMargin - textX);
    const int half = height() / 2;
    place(m_avatar, QRect(kMargin, (height() - AvatarSide) / 2, AvatarSide, AvatarSide));
    place(m_name, QRect(textX, half - m_name->sizeHint().height() - 2, textWidth, m_name->sizeHint().height()));
    place(m_lastMessage, QRect(textX, half + 2, textWidth, m_lastMessage->sizeHint().height()));
    // Centred over the wider bubble, so 2 pixels in; at height 80 the tick spans 18 to 38 and the
    // bubble starts at 42.
    place(m_tick, QRect(trailX + (BubbleSide - kTickSide) / 2, half - kTickSide - 2, kTickSide, kTickSide));
    place(m_unread, QRect(trailX, half + 2, BubbleSide, BubbleSide));
}
