/*
 * Fills and refills one popup card for a found item. A subclass passes two translation keys, hands
 * the item's texts to showItem() and supplies act() for the action button. Lines without text are
 * hidden, not removed, and the getters read that hidden state, so they report what the card would
 * show even while the popup itself is closed. The description takes a path of its own through
 * setDescription(), which measures the wrapped text at the popup's width and sizes the scroll area
 * by it.
 */
#include "profiles/LookupViewer.h"

#include "kit/CustomScrollArea.h"
#include "kit/FlatTextArea.h"
#include "kit/Fonts.h"
#include "kit/LanguageManager.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "media/AvatarViewer.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The constructor gets its button keys at run time, so they are looked up under this context; a
// translation filed under another context would not be found.
const char kContext[] = "LookupViewer";
constexpr int kCardRadius = 10;
constexpr int kAvatarSide = 100;
constexpr int kMinimumWidth = 300;
constexpr int kMaximumWidth = 400;
constexpr int kFontSize = 21;
constexpr int kSpacing = 15;
constexpr int kSideMargin = 20;
constexpr int kEndMargin = 10;
constexpr int kButtonSpacing = 10;
constexpr int kButtonSideMargin = 10;
constexpr int kButtonEndMargin = 5;
// Kit colour roles of the two buttons.
constexpr int kReturnRole = 5;
constexpr int kActionRole = 1;

QLabel *textLabel(QWidget *parent, const char *styleClass)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(styleClass));
    // What a lookup finds is other people's text: never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Uses isHidden(), which is true only for a label hidden itself. isVisible() would also be false
// while the popup is closed, and the text would then read as empty.
QString visibleText(const QLabel *label)
{
    return label->isHidden() ? QString() : label->text();
}

} // namespace

// The description's parent is the scroll area, so m_descriptionScroll has to stay declared before
// m_description in the class: members are initialised in declaration order, whatever the order of
// this list.
LookupViewer::LookupViewer(const char *actionKey, const char *returnKey, QWidget *parent)
    : AbstractPopUp(parent)
    , m_avatar(new AvatarViewer(this))
    , m_title(textLabel(this, "PrimaryColoredText"))
    , m_handle(textLabel(this, "AccentColoredText"))
    , m_detail(textLabel(this, "SecondaryColoredText"))
    , m_descriptionScroll(new CustomScrollArea(this, true))
    , m_description(new FlatTextArea(m_descriptionScroll, true))
    , m_return(new QtMaterialFlatButton(QCoreApplication::translate(kContext, returnKey), this))
    , m_action(new QtMaterialFlatButton(QCoreApplication::translate(kContext, actionKey), this))
{
    LanguageManager::setLayoutDirection(this);
    setMinimumWidth(scale(kMinimumWidth));
    setMaximumWidth(scale(kMaximumWidth));
    m_avatar->setAvatarSize(QSize(scale(kAvatarSide), scale(kAvatarSide)));
    m_handle->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_description->setObjectName(QStringLiteral("PrimaryColoredText"));
    m_description->setCenterAligned(true);
    m_description->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Lets the text area follow the width of the viewport; its height is fixed separately in
    // setDescription().
    m_descriptionScroll->setWidgetResizable(true);
    m_descriptionScroll->setWidget(m_description);
    m_descriptionScroll->hide();
    m_return->setRole(kReturnRole);
    m_action->setRole(kActionRole);
    for (QtMaterialFlatButton *button : {m_return, m_action}) {
        button->setBackgroundMode(Qt::OpaqueMode);
        button->setContentsMargins(scale(kButtonSideMargin), scale(kButtonEndMargin), scale(kButtonSideMargin),
                                   scale(kButtonEndMargin));
        button->setFont(Fonts::getFont(scale(kFontSize), false));
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    // Gives every text a font from the start; a subclass can call it again with other sizes.
    setTextSizes(kFontSize, kFontSize);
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
    layout->addWidget(m_handle);
    layout->addWidget(m_detail);
    layout->addSpacing(scale(kSpacing));
    layout->addWidget(m_descriptionScroll);
    layout->addSpacing(scale(kSpacing));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(scale(kButtonSpacing));
    buttons->addWidget(m_return);
    buttons->addWidget(m_action);
    layout->addLayout(buttons);
    hide();
}

// Takes sizes before scaling and scales them here, so a caller that passes an already scaled size
// would have it scaled twice.
void LookupViewer::setTextSizes(int titleSize, int textSize)
{
    m_title->setFont(Fonts::getFont(scale(titleSize), true));
    for (QWidget *text : {static_cast<QWidget *>(m_detail), static_cast<QWidget *>(m_description)})
        text->setFont(Fonts::getFont(scale(textSize), false));
    // The handle is an id or an address, whole: its digits stay as written, so that it can be
    // typed back (the Persian cut draws Latin digits as Persian ones).
    m_handle->setFont(Fonts::getEngNumFont(scale(textSize), false));
}

void LookupViewer::showItem(ConversationType::Type kind, const QString &id, const QString &avatarUrl,
                            const QString &title, const QString &handle, const QString &detail,
                            const QString &description)
{
    // The default picture is set first, for every item. An item without an address thus replaces
    // the picture of the one before it, and an item with one has its own set after the default.
    m_avatar->showDefaultAvatar(id, kind);
    if (!avatarUrl.isEmpty())
        m_avatar->setAvatarUrl(avatarUrl);
    m_title->setText(title);
    m_handle->setText(handle);
    m_handle->setVisible(!handle.isEmpty());
    m_detail->setText(detail);
    m_detail->setVisible(!detail.isEmpty());
    setDescription(description);
}

void LookupViewer::setDescription(const QString &description)
{
    // The emptiness test comes before the trimming: a text of blanks shows an empty area.
    if (description.isEmpty()) {
        // The old text is dropped as well as hidden, so that it cannot come back when the area is
        // shown for a later item.
        m_description->clear();
        m_descriptionScroll->hide();
        return;
    }
    m_description->setText(description.trimmed());
    // Laid out at the width the popup gives it, so its height is that of the wrapped text;
    // the scroll area is as high as the text, and scrolls when the window is lower.
    const int popupWidth = qBound(minimumWidth(), width(), maximumWidth());
    const int textWidth = popupWidth - 2 * scale(kSideMargin);
    QTextDocument *document = m_description->document();
    // Has to come before size() is read: the document wraps at this width, and its height depends
    // on where the lines break.
    document->setTextWidth(textWidth);
    const QMargins margins = m_description->contentsMargins();
    // Rounded up, since a height of 57.2 cut to 57 could clip the last line or leave something to
    // scroll.
    const int height = int(std::ceil(document->size().height())) + margins.top() + margins.bottom();
    // The text keeps its full height while the scroll area only gets an upper limit, so the layout
    // can make the area lower than the text and the rest is scrolled.
    m_description->setFixedHeight(height);
    m_descriptionScroll->setMaximumHeight(height);
    m_descriptionScroll->show();
}

// The count is used twice: written in front as plain digits without grouping, and passed to
// translate() to choose the plural form. A count of 1200 gives "1200", a space and the translated
// word.
QString LookupViewer::membersText(int count)
{
    return QString::number(count) + QLatin1Char(' ') + QCoreApplication::translate(kContext, "_Members", nullptr, count);
}

QString LookupViewer::title() const
{
    return m_title->text();
}

QString LookupViewer::handle() const
{
    return visibleText(m_handle);
}

// Skips hidden labels before joining, so a lone detail line comes without a leading line break.
QString LookupViewer::detail() const
{
    QStringList lines;
    for (const QLabel *label : {m_handle, m_detail}) {
        if (!label->isHidden())
            lines << label->text();
    }
    return lines.join(QLatin1Char('\n'));
}

QString LookupViewer::description() const
{
    return m_descriptionScroll->isHidden() ? QString() : m_description->getText(0, -1);
}

bool LookupViewer::isDescriptionShown() const
{
    return !m_descriptionScroll->isHidden();
}

void LookupViewer::paintEvent(QPaintEvent *)
{
    paintCard(kCardRadius);
}
