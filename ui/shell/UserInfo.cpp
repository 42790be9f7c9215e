#include "shell/UserInfo.h"

#include "kit/FlatTextArea.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialIconButton.h"
#include "runtime/Globals.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const char kTextName[] = "WhiteColoredText";
const char kCloudIcon[] = ":/Images/ic_cloud.png";
const char kCloudBackground[] = "#6b72fa";
const char kBackgroundColor[] = "primary_color";
constexpr int kAvatarSide = 80;
constexpr int kCloudSide = 32;

} // namespace

UserInfo::UserInfo(QWidget *parent)
    : QWidget(parent)
    , m_avatar(this)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    const QSize avatarSize(scale(kAvatarSide), scale(kAvatarSide));
    m_avatar.setAvatarSize(avatarSize);
    m_avatar.setFixedSize(avatarSize);
    m_avatar.setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The signed-in user's default avatar from the start: the own profile may come late.
    m_avatar.showDefaultAvatar(Globals::userName(), ConversationType::User);
    layout->addWidget(&m_avatar, 0, Qt::AlignCenter);

    m_nameText = new FlatTextArea(this, true);
    m_nameText->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    m_nameText->setObjectName(QLatin1String(kTextName));
    m_nameText->setMaximumHeight(NORMAL_FONT_SIZE + 2);
    m_nameText->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_numberLabel = new QLabel(this);
    m_numberLabel->setObjectName(QLatin1String(kTextName));
    m_numberLabel->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    const Qt::Alignment alignment =
            Qt::AlignAbsolute | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    // The name's paragraphs follow the language, as every flat text area's do.
    m_numberLabel->setAlignment(alignment);
    auto *texts = new QVBoxLayout;
    texts->addWidget(m_nameText);
    texts->addWidget(m_numberLabel);

    const QSize cloudSize(scale(kCloudSide), scale(kCloudSide));
    m_cloudButton = new QtMaterialIconButton(QLatin1String(kCloudIcon), this);
    m_cloudButton->setIconSize(cloudSize);
    m_cloudButton->setFixedSize(cloudSize);
    m_cloudButton->setBackgroundMode(Qt::OpaqueMode);
    m_cloudButton->setBackgroundColor(QColor(QLatin1String(kCloudBackground)));
    // A white cloud on a solid disc, not the kit's veil over the header.
    m_cloudButton->setBackgroundOpacity(1);
    m_cloudButton->setColor(Qt::white);
    connect(m_cloudButton, &QtMaterialIconButton::clicked, this, &UserInfo::personalCloudClicked);

    auto *row = new QHBoxLayout;
    row->addLayout(texts);
    row->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding));
    row->addWidget(m_cloudButton);
    layout->addLayout(row);
}

void UserInfo::setContact(const Contact &contact)
{
    m_nameText->setText(contact.nickname());
    m_numberLabel->setText(contact.displayNumber());
    if (!contact.avatarThumbnailURL().isEmpty()) {
        // Not the default first: the same picture again asks for nothing, and would be left
        // drawn over by the default avatar.
        m_avatar.setAvatar(contact.memberID(), contact.avatarThumbnailURL());
    } else {
        m_avatar.showDefaultAvatar(contact.memberID(), ConversationType::User);
        // A picture of an earlier profile goes too.
        m_avatar.setAvatarUrl(QString());
    }
    m_contact = contact;
}

QString UserInfo::name() const
{
    return m_nameText->getText(0, -1);
}

QString UserInfo::number() const
{
    return m_numberLabel->text();
}

void UserInfo::personalCloudClicked()
{
    if (m_contact.memberID().isEmpty())
        return;
    emit personalCloud(m_contact);
}

void UserInfo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemeHandler::instance()->getColor(QLatin1String(kBackgroundColor)));
}
