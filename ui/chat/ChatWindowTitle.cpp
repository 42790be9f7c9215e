/*
 * Builds and paints the strip over a conversation, and switches it between a title page and a
 * selection page in a sliding stack. The setters write the name, subtitle, avatar and badge.
 * `m_savedSubtitle` holds the resting subtitle, which typing dots cover on the label and
 * `setComposing(false)` puts back. `m_contact` decides whether last-seen requests and answers are
 * handled at all. `m_selectionMode` names the page that should show, and the end of each slide is
 * checked against it.
 */
#include "chat/ChatWindowTitle.h"

#include "kit/AddDotsToText.h"
#include "kit/FlatTextArea.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/LanguageManager.h"
#include "kit/SlidingStackedWidget.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialIconButton.h"
#include "kit/material/QtMaterialRole.h"
#include "model/entity/BotData.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/GroupInfo.h"
#include "network/ServiceEndpoints.h"
#include "runtime/Globals.h"
#include "platform/Logger.h"
#include "kit/DateConverter.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

QString ChatWindowTitle::channelWebBase()
{
    // The trailing slash is needed, because `channelPageUrl` appends the encoded link directly to
    // this text.
    return ServiceEndpoints::webSitePage(QStringLiteral("channel/")).toString();
}

namespace {

const char kTitleName[] = "ChatWindowTitleMain";
const char kSubtitleName[] = "ChatWindowTitleSub";
const QString kOfficialIcon = QStringLiteral(":/Images/ic_official.png");
const char kHeaderColor[] = "conversation_page_header_color";
const char kBorderColor[] = "chatpage_top_buttom_border_line_color";
const char kViewInWebColor[] = "update_color";

// These are positions in `m_pages`, so they depend on the order of adding: the title page in the
// constructor, the selection page later in `buildSelectionPage`.
constexpr int kTitlePage = 0;
constexpr int kSelectionPage = 1;
constexpr int kOuterMarginX = 5;
constexpr int kOuterMarginY = 2;
constexpr int kAvatarSide = 40;
constexpr int kBackSide = 32;
constexpr int kOfficialSide = 16;
constexpr int kViewInWebMargin = 5;
constexpr int kViewInWebRadius = 10;
constexpr int kSelectionMarginX = 10;
constexpr int kSelectionMarginY = 5;
// Unscaled, as the selection bar has always spaced its buttons.
constexpr int kSelectionSpacing = 10;
constexpr int kBorderHeight = 1;

ChatWindowTitle::UrlOpener &urlOpener()
{
    // One opener is shared by all strips and is created on first use. While it is empty,
    // `openChannelLink` falls back to the desktop's handler, so setting an empty function restores
    // that.
    static ChatWindowTitle::UrlOpener opener;
    return opener;
}

int textSize()
{
    return NORMAL_FONT_SIZE;
}

} // namespace

void ChatWindowTitle::setUrlOpener(UrlOpener opener)
{
    urlOpener() = std::move(opener);
}

QUrl ChatWindowTitle::channelPageUrl(const QString &link)
{
    // The empty URL is the one sign of failure here, both for a missing link and for a refused
    // one; `openChannelLink` then does nothing. A link such as "a/b" is appended as "a%2Fb".
    if (link.isEmpty())
        return QUrl();
    const QString webBase = channelWebBase();
    const QUrl base(webBase, QUrl::StrictMode);
    // The link is the server's text: encoded whole, it stays one segment under the base,
    // whatever slashes, dots, schemes or escapes it holds.
    const QUrl page(webBase + QString::fromLatin1(QUrl::toPercentEncoding(link)), QUrl::StrictMode);
    // The built URL must keep the scheme and host of the base. The log line leaves out the link
    // itself.
    if (!page.isValid() || page.scheme() != base.scheme() || page.host() != base.host()) {
        KLOG(Logger::Warning, QStringLiteral("refused a channel link that leaves the web base"));
        return QUrl();
    }
    return page;
}

ChatWindowTitle::ChatWindowTitle(QWidget *parent)
    : QFrame(parent)
    , m_avatar(this)
    , m_viewInWebButton(this)
{
    LanguageManager::setLayoutDirection(this);
    // The page and the stack must exist before `buildTitlePage` runs, since it lays out both; so
    // must the title, which it puts in the first row.
    m_titlePage = new QWidget(this);
    m_titlePage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_pages = new SlidingStackedWidget(this);
    m_pages->setVerticalMode(true);
    // Two text lines plus three margins: the outer layout uses one above and one below, and the
    // third is slack. With a text size of 20 and a scaled margin of 2 the strip is 46 high.
    setFixedHeight(2 * textSize() + 3 * scale(kOuterMarginY));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The whole strip opens the profile: the hand shows over it, set on the strip itself so
    // that nothing outside it is left with the hand.
    setCursor(Qt::PointingHandCursor);

    m_title = new FlatTextArea(this, true);
    m_title->setObjectName(QLatin1String(kTitleName));
    m_title->setFont(Fonts::getFont(textSize(), false));
    m_title->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Maximum);
    // Mouse events pass through the text area to what lies beneath, so a click on the name still
    // counts as a click on the strip.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_title->setLineWrapMode(QTextEdit::NoWrap);
    m_title->setTextInteractionFlags(Qt::NoTextInteraction);
    m_title->setMaximumHeight(textSize());
    m_subtitle.setParent(this);
    m_subtitle.setObjectName(QLatin1String(kSubtitleName));
    m_subtitle.setFont(Fonts::getFont(textSize(), false));
    m_subtitle.setFixedHeight(textSize());
    // The subtitle can hold outside text such as a bot's handle; as plain text, any markup in it
    // is shown literally and not rendered.
    m_subtitle.setTextFormat(Qt::PlainText);

    buildTitlePage();
    m_pages->addWidget(m_titlePage);
    m_pages->setCurrentIndex(kTitlePage);
    // A slide asked for while another runs is dropped; the page that should show is
    // reached once the running one ends.
    connect(m_pages, &SlidingStackedWidget::animationFinished, this, [this] {
        // For example, if Cancel is pressed while the selection page is still sliding in, that
        // slide ends on page 1 while page 0 is wanted, so a second slide starts. When it ends the
        // indexes agree and nothing more is asked.
        const int wanted = m_selectionMode ? kSelectionPage : kTitlePage;
        if (m_pages->currentIndex() != wanted)
            slideTo(wanted);
    });

    m_typing = new AddDotsToText(this);
    // The dots write only to the label, never to `m_savedSubtitle`, which is why the resting text
    // can be restored when typing stops.
    connect(m_typing, &AddDotsToText::changeString, this, &ChatWindowTitle::changeSubtitleString);
}

void ChatWindowTitle::buildTitlePage()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(scale(kOuterMarginX), scale(kOuterMarginY), scale(kOuterMarginX), scale(kOuterMarginY));
    outer->setSpacing(0);
    outer->addWidget(m_pages);
    // Takes up any spare height, keeping the pages at the top of the strip.
    outer->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

    m_backButton = new QtMaterialIconButton(LanguageManager::backArrowIcon(layoutDirection()), this);
    m_backButton->setIconSize(scale(QSize(kBackSide, kBackSide)));
    m_backButton->setFixedSize(scale(QSize(kBackSide, kBackSide)));
    m_backButton->setRole(QtMaterialRole::Primary);
    m_backButton->setOverlayShape(0);
    m_backButton->setOverlayStyle(1);
    m_backButton->hide();
    // Connected signal to signal: the strip only passes the click on, and the listener decides
    // what going back means.
    connect(m_backButton, &QAbstractButton::clicked, this, &ChatWindowTitle::goBackClicked);

    m_avatar.setAvatarSize(scale(QSize(kAvatarSide, kAvatarSide)));
    m_avatar.setClickable(false);
    m_avatar.hide();

    m_viewInWebButton.setText(tr("_ViewInWeb"));
    m_viewInWebButton.setFont(Fonts::getFont(textSize(), false));
    m_viewInWebButton.setContentsMargins(scale(kViewInWebMargin), scale(kViewInWebMargin), scale(kViewInWebMargin),
                                         scale(kViewInWebMargin));
    m_viewInWebButton.setCornerRadius(scale(kViewInWebRadius));
    m_viewInWebButton.setBackgroundColor(ThemeHandler::instance()->getColor(QLatin1String(kViewInWebColor)));
    m_viewInWebButton.setBackgroundMode(Qt::OpaqueMode);
    // Hidden until `setChannelInfo` shows it, as only a channel has a web page to open.
    m_viewInWebButton.hide();
    connect(&m_viewInWebButton, &QAbstractButton::clicked, this, &ChatWindowTitle::openChannelLink);

    m_titleRow = new QHBoxLayout;
    m_titleRow->setContentsMargins(0, 0, 0, 0);
    m_titleRow->addWidget(m_title);
    // The stretch takes the spare width, so the name stays at the leading edge, with the badge
    // that `setOfficial` inserts before it.
    m_titleRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *subtitleRow = new QHBoxLayout;
    subtitleRow->setContentsMargins(0, 0, 0, 0);
    subtitleRow->addWidget(&m_subtitle);
    subtitleRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    texts->addLayout(m_titleRow);
    texts->addLayout(subtitleRow);

    // Installing this layout on `m_titlePage` makes the widgets in it children of that page,
    // although they were created with the strip as parent. They therefore slide and hide together
    // with the page.
    auto *row = new QHBoxLayout(m_titlePage);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_backButton);
    row->addLayout(texts);
    row->addWidget(&m_viewInWebButton);
    row->addWidget(&m_avatar);
}

QtMaterialFlatButton *ChatWindowTitle::makeSelectionButton(const QString &text, bool opaque)
{
    auto *button = new QtMaterialFlatButton(text, this);
    button->setRole(QtMaterialRole::Primary);
    button->setOverlayStyle(QtMaterialFlatButton::TintedOverlay);
    button->setContentsMargins(scale(kSelectionMarginX), scale(kSelectionMarginY), scale(kSelectionMarginX),
                               scale(kSelectionMarginY));
    button->setFont(Fonts::getFont(textSize(), false));
    if (opaque)
        button->setBackgroundMode(Qt::OpaqueMode);
    return button;
}

void ChatWindowTitle::buildSelectionPage()
{
    // These two start without text because `setSelectedCount` writes their labels, count included,
    // each time it is called with a positive number.
    m_forwardButton = makeSelectionButton(QString(), true);
    m_deleteButton = makeSelectionButton(QString(), true);
    m_cancelButton = makeSelectionButton(tr("_cancel"), false);
    connect(m_forwardButton, &QAbstractButton::clicked, this, &ChatWindowTitle::forwardClicked);
    connect(m_deleteButton, &QAbstractButton::clicked, this, &ChatWindowTitle::deleteClicked);
    // Slots run in the order of connection, so a directly connected listener to `cancelPressed`
    // still finds `isSelectionMode()` true; `onCancelPressed` clears it afterwards.
    connect(m_cancelButton, &QAbstractButton::clicked, this, &ChatWindowTitle::cancelPressed);
    connect(m_cancelButton, &QAbstractButton::clicked, this, &ChatWindowTitle::onCancelPressed);

    m_selectionPage = new QWidget(this);
    m_selectionPage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(m_selectionPage);
    row->setSpacing(kSelectionSpacing);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_forwardButton);
    row->addWidget(m_deleteButton);
    row->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(m_cancelButton);
    // Added after the title page, so it gets index 1, as `kSelectionPage` expects. The caller
    // builds this page only while `m_selectionPage` is null, so it is added once.
    m_pages->addWidget(m_selectionPage);
}

// What the strip shows -------------------------------------------------------------------

void ChatWindowTitle::setChatWidgetData(const ChatWidgetData &data)
{
    // Only people and bots are filled in from here. Other types leave the strip as it was; groups
    // and channels have setters of their own.
    switch (data.conversationType()) {
    case ConversationType::User: {
        Contact contact = data.contactCopy();
        // A stranger's chat may come before any record of the person: the chat names them.
        if (contact.memberID().isEmpty())
            contact.setMemberID(data.conversationId());
        setContact(contact);
        break;
    }
    case ConversationType::Bot:
        setBotData(data.botData());
        break;
    default:
        break;
    }
}

void ChatWindowTitle::setTitleText(const QString &text)
{
    m_title->setText(text);
}

void ChatWindowTitle::showAvatar(ConversationType::Type type, const QString &id, const QString &url)
{
    m_avatar.setConversationType(type);
    m_avatar.setUserId(id);
    m_avatar.setAvatarUrl(url);
}

void ChatWindowTitle::setContact(const Contact &contact)
{
    // In a chat with oneself the subtitle is the own number. For anyone else it is left alone here
    // and filled by `setLastSeenTime`.
    if (contact.memberID() == Globals::userName()) {
        setTitleText(tr("_you"));
        m_subtitle.setText(contact.displayNumber());
    } else {
        setTitleText(contact.displayName());
    }
    showAvatar(ConversationType::User, contact.memberID(), contact.avatarThumbnailURL());
    setOfficial(contact.profile().officialUser());
    // From here on last-seen requests use this contact's ID, and answers for another ID are
    // dropped.
    m_contact = contact;
}

void ChatWindowTitle::setGroupInfo(const GroupInfo &group)
{
    setTitleText(group.groupName());
    // Saved as well as shown, so that the member count returns once typing dots stop.
    m_savedSubtitle = membersText(group.membersCount());
    m_subtitle.setText(m_savedSubtitle);
    showAvatar(ConversationType::Group, group.groupJID(), group.groupAvatarThumbnailURL());
}

void ChatWindowTitle::setChannelInfo(const ChannelInfo &channel)
{
    setTitleText(channel.name());
    // A count of zero gives an empty subtitle instead of "0 Members".
    m_savedSubtitle = channel.membersCount() != 0 ? membersText(int(channel.membersCount())) : QString();
    m_subtitle.setText(m_savedSubtitle);
    showAvatar(ConversationType::Channel, channel.channelID(), channel.avatarThumbnailURL());
    setOfficial(channel.isOfficial());
    m_viewInWebButton.show();
    // Stored as it came; the check is made by `channelPageUrl` when the button is clicked.
    m_channelLink = channel.link();
}

void ChatWindowTitle::setBotData(const BotData &bot)
{
    setTitleText(bot.name());
    m_subtitle.setText(bot.handle());
    // Bots wear the channels' look.
    showAvatar(ConversationType::Channel, bot.id(), bot.avatarThumbnailURL());
    setOfficial(bot.isOfficial());
}

QString ChatWindowTitle::membersText(int n)
{
    // The number is written separately, while `n` passed to `tr` selects the plural form of the
    // word.
    return QString::number(n) + QLatin1Char(' ') + tr("_members", nullptr, n);
}

void ChatWindowTitle::setOfficial(bool official)
{
    // The badge is created on the first call, even for a conversation that is not official, and
    // afterwards only shown or hidden. Position 0 puts it before the name.
    if (!m_officialBadge) {
        m_officialBadge = new QLabel(this);
        const QSize side = scale(QSize(kOfficialSide, kOfficialSide));
        m_officialBadge->setPixmap(
            QPixmap(kOfficialIcon).scaled(side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        m_officialBadge->setFixedSize(side);
        m_titleRow->insertWidget(0, m_officialBadge);
    }
    m_officialBadge->setVisible(official);
}

bool ChatWindowTitle::isOfficialShown() const
{
    // `isHidden` reports the badge's own state, so the answer is right even while the window
    // itself is not on screen, when `isVisible` would be false.
    return m_officialBadge && !m_officialBadge->isHidden();
}

QString ChatWindowTitle::title() const
{
    return m_title ? m_title->getText(0, -1) : QString();
}

void ChatWindowTitle::setDeleteAllowed(bool allowed)
{
    // Only remembered here; the Delete button takes it up at the next `setSelectedCount` with a
    // positive number, and may not exist before that.
    m_deleteAllowed = allowed;
}

void ChatWindowTitle::setBackButtonVisible(bool visible)
{
    m_backButton->setVisible(visible);
    m_avatar.setVisible(visible);
}

// Last seen and typing -----------------------------------------------------------------------

void ChatWindowTitle::requestLastSeenState()
{
    m_lastSeenRetried = false;
    emitLastSeenRequest();
}

void ChatWindowTitle::emitLastSeenRequest()
{
    if (m_contact.isEmpty())
        return;
    emit command(CMD_LastSeen, QVariant(m_contact.memberID()));
}

void ChatWindowTitle::setLastSeenTime(const QString &number, const QDateTime &dateTime,
                                      LastSeen::Presence presence)
{
    // A late answer for another person must not overwrite the present partner's subtitle.
    if (m_contact.isEmpty() || number != m_contact.memberID())
        return;
    if (dateTime.isValid()) {
        LastSeen seen;
        seen.setDateTime(dateTime);
        seen.setPresence(presence);
        m_savedSubtitle = DateConverter::lastSeenText(seen);
        m_subtitle.setText(m_savedSubtitle);
    } else {
        // A server that keeps answering without a time is asked once more, not forever.
        if (!m_lastSeenRetried) {
            // The flag is set before the request goes out: if the command were answered
            // synchronously, this method would be entered again and, without the flag, would keep
            // asking. A first answer without a time thus asks again, and a second only shows the
            // placeholder.
            m_lastSeenRetried = true;
            emitLastSeenRequest();
        }
        // The placeholder goes to the label alone, so `m_savedSubtitle` keeps the last real text.
        m_subtitle.setText(tr("_LastSeen..."));
    }
    m_subtitle.show();
}

void ChatWindowTitle::setComposing(bool typing)
{
    if (typing) {
        m_typing->setText(tr("_is typing"));
        m_typing->start();
        return;
    }
    m_typing->stop();
    // Someone who was typing a moment ago was last seen now, so the saved text is renewed before
    // it is shown. Without a contact, as in a group, the saved member count comes back unchanged.
    if (!m_contact.isEmpty())
        m_savedSubtitle = DateConverter::lastSeenText(DateConverter::now());
    m_subtitle.setText(m_savedSubtitle);
}

void ChatWindowTitle::presenceLost()
{
    if (m_contact.isEmpty())
        return;
    LastSeen online;
    online.setDateTime(DateConverter::now());
    online.setPresence(LastSeen::Presence::Online);
    // No field keeps the presence, so a partner shown as online is recognised by comparing the
    // saved text with the one an online partner would get. Any other subtitle is left as it is.
    if (m_savedSubtitle != DateConverter::lastSeenText(online))
        return;
    LastSeen seenNow = online;
    seenNow.setPresence(LastSeen::Presence::Offline);
    m_savedSubtitle = DateConverter::lastSeenText(seenNow);
    // While the dots run the label belongs to them; `setComposing(false)` writes the resting text
    // later.
    if (!m_typing->isRunning())
        m_subtitle.setText(m_savedSubtitle);
}

void ChatWindowTitle::changeSubtitleString(const QString &str)
{
    m_subtitle.setText(str);
}

// Selection ------------------------------------------------------------------------------------

void ChatWindowTitle::setSelectedCount(int n)
{
    if (n > 0) {
        if (!m_selectionPage)
            buildSelectionPage();
        // For n = 3 the suffix is " 3 " followed by the plural form of the word, and both buttons
        // put their verb before it.
        const QString count = QLatin1Char(' ') + QString::number(n) + QLatin1Char(' ') + tr("Message", nullptr, n);
        m_forwardButton->setText(tr("Forward") + count);
        m_deleteButton->setText(tr("Delete") + count);
        m_deleteButton->setVisible(m_deleteAllowed);
        m_forwardButton->show();
        // With the bar already up, a new count changes only the labels and starts no second slide.
        if (m_selectionMode) {
            m_titlePage->hide();
            return;
        }
        m_selectionMode = true;
        m_selectedCount = n;
        slideTo(kSelectionPage);
        return;
    }
    // Without a selection a count of 0 does nothing, so callers may report it freely without
    // causing a slide.
    if (m_selectedCount != 0)
        onCancelPressed();
}

void ChatWindowTitle::onCancelPressed()
{
    // The mode is changed before the slide is asked for. If a running slide makes the stack drop
    // the request, the handler in the constructor reads the mode at its end and goes to the title
    // page then.
    m_selectionMode = false;
    m_selectedCount = 0;
    slideTo(kTitlePage);
}

void ChatWindowTitle::slideTo(int page)
{
    m_pages->slideInIdx(page, SlidingStackedWidget::Automatic);
}

// Channel page -------------------------------------------------------------------------------

void ChatWindowTitle::openChannelLink()
{
    // The URL is rebuilt and checked at each click, so a missing or refused link opens nothing.
    const QUrl page = channelPageUrl(m_channelLink);
    if (page.isEmpty())
        return;
    const UrlOpener &opener = urlOpener();
    if (opener)
        opener(page);
    else
        QDesktopServices::openUrl(page);
}

// Pointer and painting -------------------------------------------------------------------------

void ChatWindowTitle::mouseReleaseEvent(QMouseEvent *event)
{
    // A widget that got the press also gets the release, even outside its bounds. The check lets
    // the user cancel by dragging off: a release at y = -3 emits nothing.
    const QPoint at = event->pos();
    if (event->button() == Qt::LeftButton && at.x() >= 0 && at.x() <= width() && at.y() >= 0 && at.y() <= height())
        emit clicked();
}

void ChatWindowTitle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeHandler *theme = ThemeHandler::instance();
    // Colours are read at every paint, so a changed theme shows at the next repaint.
    painter.fillRect(rect(), theme->getColor(QLatin1String(kHeaderColor)));
    const int band = scale(kBorderHeight);
    // Drawn after the background, which would otherwise cover it. In a strip 46 high with a band
    // of 1, the line lies at y = 45.
    painter.fillRect(QRect(0, height() - band, width(), band), theme->getColor(QLatin1String(kBorderColor)));
}
