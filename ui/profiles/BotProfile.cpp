#include "profiles/BotProfile.h"

#include "kit/Fonts.h"
#include "kit/GraphicalSpacerWidget.h"
#include "kit/LanguageManager.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "media/AvatarViewer.h"
#include "model/conversation/ConversationType.h"

#include <QBoxLayout>
#include <QLabel>

namespace {

const char kPrimaryText[] = "PrimaryColoredText";
const char kSecondaryText[] = "SecondaryColoredText";
const char kAccentText[] = "AccentColoredText";
const QSize kInitialSize(390, 450);
const int kAvatarSide = 120;
const int kNameFont = 28;
const int kTextFont = 22;
const int kEndMargin = 10;
// The caption rows stand as far inside the page as the picture above them, at both ends: the
// caption leads the row, at the page's left edge in English and its right edge in Persian.
const int kRowIndent = 20;
const int kWarningRole = 4;

} // namespace

BotProfile::BotProfile(QWidget *parent)
    : ProfilePage(scale(kInitialSize), parent)
{
    QWidget *page = content();
    const QFont font = Fonts::getFont(scale(kTextFont), false);
    // The page's labels in its own larger text size.
    const auto textLabel = [this, &font](const QString &text, const char *styleClass) {
        QLabel *label = makeLabel(text, styleClass);
        label->setFont(font);
        return label;
    };

    m_avatar = new AvatarViewer(page);
    m_avatar->setAvatarSize(QSize(scale(kAvatarSide), scale(kAvatarSide)));
    m_avatar->setUserId(QStringLiteral("0"));
    m_avatar->setAvatarUrl(QString());
    m_avatar->setConversationType(ConversationType::User);

    m_name = textLabel(QString(), kPrimaryText);
    m_name->setFont(Fonts::getFont(scale(kNameFont), false));
    m_name->setAlignment(Qt::AlignVCenter | m_name->alignment());
    m_name->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_idCaption = textLabel(tr("_id"), kSecondaryText);
    m_handle = textLabel(QString(), kAccentText);
    m_handle->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_descriptionCaption = textLabel(tr("_description"), kSecondaryText);
    m_description = textLabel(QString(), kPrimaryText);
    m_description->setAlignment(Qt::AlignAbsolute | Qt::AlignRight);
    m_description->setWordWrap(true);
    m_description->setContentsMargins(5, 0, 5, 0);
    m_description->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    m_stop = makeButton(tr("_stopBot"), kWarningRole);
    m_stop->setFont(font);
    m_stop->setOverlayStyle(1);
    connect(m_stop, &QAbstractButton::clicked, this, &BotProfile::stopBotPressed);

    auto *faceRow = new QHBoxLayout;
    faceRow->addSpacing(scale(kRowIndent));
    faceRow->addWidget(m_avatar);
    faceRow->addSpacing(scale(40));
    faceRow->addWidget(m_name);
    auto *idRow = new QHBoxLayout;
    idRow->setContentsMargins(scale(kRowIndent), 0, scale(kRowIndent), 0);
    idRow->addWidget(m_idCaption);
    idRow->addWidget(m_handle);
    idRow->addStretch();
    auto *descriptionRow = new QHBoxLayout;
    descriptionRow->setContentsMargins(scale(kRowIndent), 0, scale(kRowIndent), 0);
    descriptionRow->addWidget(m_descriptionCaption, 0, Qt::AlignTop);
    descriptionRow->addWidget(m_description);
    auto *stopBlock = new QVBoxLayout;
    stopBlock->setContentsMargins(scale(kEndMargin), scale(kEndMargin), scale(kEndMargin), scale(kEndMargin));
    stopBlock->addSpacing(scale(6));
    stopBlock->addWidget(m_stop, 0, Qt::AlignLeading);
    stopBlock->addStretch();

    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(faceRow);
    layout->addSpacing(scale(6));
    layout->addLayout(idRow);
    layout->addSpacing(scale(6));
    layout->addLayout(descriptionRow);
    layout->addSpacing(scale(14));
    layout->addWidget(new GraphicalSpacerWidget(page));
    layout->addLayout(stopBlock);
    layout->addStretch();
    page->setLayout(layout);
}

void BotProfile::setBotData(BotData data)
{
    m_bot = data;
    // The rows' layout places and sizes the labels: sized by hand while shown, the name
    // would stand at the page's corner until the next layout pass.
    m_name->setText(data.name());
    // The stop key stands while the bot runs for this user: its chat no longer offers the
    // start key (a stopped bot's blank key offers it too).
    m_stop->setVisible(!m_bot.keyboard().offeredKeys().hasStartBotKey());
    m_avatar->clear();
    m_avatar->setAvatar(data.id(), data.avatarThumbnailURL());
    m_handle->setText(data.handle());
    m_description->setText(data.description());
    m_avatar->setOfficialBadge(data.isOfficial());
}

void BotProfile::botDataUpdated(BotData data)
{
    if (m_bot.isEmpty() || data.id() != m_bot.id())
        return;
    setBotData(data);
}

void BotProfile::stopBotPressed()
{
    if (m_bot.isEmpty())
        return;
    emit command(CMD_BotStop, QVariant(m_bot.id()));
}
