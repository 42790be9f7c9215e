#include "profiles/LookupViewer.h"

#include "appearance/LanguageManager.h"
#include "kit/Fonts.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "media/AvatarViewer.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kCardRadius = 10;
constexpr int kAvatarSide = 100;
constexpr int kMinimumWidth = 300;
constexpr int kMaximumWidth = 400;
constexpr int kFontSize = 21;
constexpr int kSpacing = 15;
constexpr int kSideMargin = 20;
constexpr int kEndMargin = 10;
constexpr int kButtonSpacing = 10;
// Kit colour roles of the two buttons.
constexpr int kReturnRole = 5;
constexpr int kActionRole = 1;

QLabel *textLabel(QWidget *parent, const char *styleClass, bool bold)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(styleClass));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(Fonts::getFont(scale(kFontSize), bold));
    return label;
}

} // namespace

LookupViewer::LookupViewer(const char *actionKey, QWidget *parent)
    : AbstractPopUp(parent)
    , m_avatar(new AvatarViewer(this))
    , m_title(textLabel(this, "PrimaryColoredText", true))
    , m_detail(textLabel(this, "SecondaryColoredText", false))
    , m_description(textLabel(this, "PrimaryColoredText", false))
    , m_return(new QtMaterialFlatButton(QCoreApplication::translate("LookupViewer", "_Return"), this))
    , m_action(new QtMaterialFlatButton(QCoreApplication::translate("LookupViewer", actionKey), this))
{
    LanguageManager::setLayoutDirection(this);
    setMinimumWidth(scale(kMinimumWidth));
    setMaximumWidth(scale(kMaximumWidth));
    m_avatar->setAvatarSize(QSize(scale(kAvatarSide), scale(kAvatarSide)));
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_return->setRole(kReturnRole);
    m_action->setRole(kActionRole);
    for (QtMaterialFlatButton *button : {m_return, m_action}) {
        button->setBackgroundMode(Qt::OpaqueMode);
        button->setFont(Fonts::getFont(scale(kFontSize), false));
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    connect(m_return, &QAbstractButton::clicked, this, &QWidget::hide);
    connect(m_action, &QAbstractButton::clicked, this, [this] {
        // Closed first: the action may open the next page over the window.
        hide();
        act();
    });

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(scale(kSpacing));
    layout->setContentsMargins(scale(kSideMargin), scale(kEndMargin), scale(kSideMargin), scale(kEndMargin));
    layout->addWidget(m_avatar, 0, Qt::AlignHCenter);
    layout->addWidget(m_title);
    layout->addWidget(m_detail);
    layout->addSpacing(scale(kSpacing));
    layout->addWidget(m_description);
    layout->addSpacing(scale(kSpacing));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(scale(kButtonSpacing));
    buttons->addWidget(m_return);
    buttons->addWidget(m_action);
    layout->addLayout(buttons);
    hide();
}

void LookupViewer::showItem(ConversationType::Type kind, const QString &id, const QString &avatarUrl,
                            const QString &title, const QString &detail, const QString &description)
{
    m_avatar->showDefaultAvatar(id, kind);
    if (!avatarUrl.isEmpty())
        m_avatar->setAvatarUrl(avatarUrl);
    m_title->setText(title);
    m_detail->setText(detail);
    m_detail->setVisible(!detail.isEmpty());
    m_description->setText(description.trimmed());
    m_description->setVisible(!description.isEmpty());
}

QString LookupViewer::membersText(int count)
{
    return QString::number(count) + QLatin1Char(' ') + QCoreApplication::translate("LookupViewer", "_Members");
}

QString LookupViewer::title() const
{
    return m_title->text();
}

QString LookupViewer::detail() const
{
    return m_detail->isHidden() ? QString() : m_detail->text();
}

QString LookupViewer::description() const
{
    return m_description->isHidden() ? QString() : m_description->text();
}

void LookupViewer::paintEvent(QPaintEvent *)
{
    paintCard(kCardRadius);
}
