/*
 * Draws one chat message as a bubble and carries out what the user does with it. The constructor,
 * or setUploadRequest for a file being sent, sets quote and direction, stores the message, which
 * lays out its text, then runs buildContent, which picks a layout by kind, and updateSizes, which
 * fits text, header rows and frame together. That order has to hold, because the build reads what
 * is already in place and installs its layouts once. Parts a kind lacks stay null, and later
 * setters test for them. Replies, edits, forwards, deletions and file results leave as signals.
 */
#include "bubbles/ChatMessageWidget.h"

#include "bubbles/CallMessageText.h"
#include "kit/InterfaceFileDialog.h"
#include "media/FileLocationOpener.h"
#include "bubbles/ForwardedFromWidget.h"
#include "bubbles/MessageLinks.h"
#include "bubbles/NoticeText.h"
#include "bubbles/OtherFileWidget.h"
#include "bubbles/PTTWidget.h"
#include "bubbles/PollWidget.h"
#include "bubbles/ReplyMessageOutLine.h"
#include "bubbles/Thumbnail.h"
#include "media/Viewer.h"
#include "files/UploadManager.h"
#include "kit/DateConverter.h"
#include "kit/DoubleStateButton.h"
#include "kit/DoubleStateLabel.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/FlatTextArea.h"
#include "kit/FlatTextView.h"
#include "kit/IconButton.h"
#include "kit/IconViewer.h"
#include "kit/LanguageManager.h"
#include "kit/ShadowPainter.h"
#include "kit/ThemeHandler.h"
#include "kit/ToastMessage.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialRole.h"
#include "media/DefaultAvatarColors.h"
#include "model/conversation/ConversationType.h"
#include "model/message/CallMessage.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "model/message/MessageStickerInfo.h"
#include "model/message/PollData.h"
#include "runtime/Formatters.h"
#include "runtime/Globals.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QSaveFile>
#include <QStyle>
#include <QStyleOption>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// The theme's style sheet selects on these object names and on the two property names below, so a
// value changed here has to change there as well.
const QString kBubbleName = QStringLiteral("ChatMessageWidget");
const QString kFrameName = QStringLiteral("ChatMessageWidgetFrame");
const QString kBodyName = QStringLiteral("ChatMessageWidgetBody");
const QString kTimeName = QStringLiteral("ChatMessageSentTime");
const QString kEditedName = QStringLiteral("ChatwindowEditIcon");
const QString kCutNoteName = QStringLiteral("ChatMessageCutNote");
const QString kThumbnailName = QStringLiteral("ThumbnailWidget");
const QString kOwnForwardName = QStringLiteral("ForwardWidgetByMe");
const QString kOtherForwardName = QStringLiteral("ForwardWidgetByOthers");
const char kFrameTypeProperty[] = "ChatMessageWidgetFrameType";
const char kBodyByUserProperty[] = "ChatMessageWidgetBodyByUser";
const QString kSender = QStringLiteral("Sender");
const QString kReceiver = QStringLiteral("Receiver");
const QString kSenderSelected = QStringLiteral("SenderSelected");
const QString kReceiverSelected = QStringLiteral("ReceiverSelected");
const QString kControlFrame = QStringLiteral("ControlMessage");
const QString kCallFrame = QStringLiteral("CallMessage");
const QString kShadowColor = QStringLiteral("chat_message_bubble_shadow_color");
constexpr qreal kShadowBlur = 5;
// The frames' largest corner radius in the style sheet: the shadow's corners reach this far.
constexpr int kShadowCornerRadius = 15;
const QString kControlTextColor = QStringLiteral("control_message_bubble_text_color");
const QString kLikeChecked = QStringLiteral("msgLikeButtonChecked");
const QString kLikeCheckedImage = QStringLiteral(":/Images/ic_message_like_fill.png");
const QString kLikeUnchecked = QStringLiteral("msgLikeButtonUnChecked");
const QString kLikeUncheckedImage = QStringLiteral(":/Images/ic_message_like_outline.png");
const QString kViewIcon = QStringLiteral(":/Images/ic_view_chat.png");
const QString kLikeIcon = QStringLiteral(":/Images/ic_like_chat.png");
const QString kNoCount = QStringLiteral("-");
const QString kUnknownFileType = QStringLiteral("FILE_TYPE_NONE | ");
const QString kFileTypeKey = QStringLiteral("FILE_TYPE");
// The save dialog's caption is the desktop's own wording, not the interface's.
const QString kSaveAsCaption = QStringLiteral("Save As...");
// Links, e-mail addresses, mentions and hashtags in a message's text.
constexpr int kTextEntityFlags = 25;
// A long text shows a head of about this size until the user asks for the rest: only the
// head is laid out, so a chat full of long texts opens as quickly as one of short ones.
constexpr int kFoldCharacters = 1000;
constexpr int kFoldLines = 16;
constexpr int kMenuMinimumWidth = 80;
// The text line of a control notice: the font's height and a little room, unscaled.
constexpr int kControlLineExtra = 6;
constexpr int kFlashAlpha = 80;
constexpr int kFlashAlphaStep = 10;
const QColor kFlashColor(100, 100, 100, kFlashAlpha);

// Pairs a delivery state with the resource path of its footer icon.
struct StateIcon {
    int state;
    const char *path;
};

// updateStateIcon searches this table in order. MessageState::None is handled before the search,
// and a state without an entry leaves the icon as it was.
const StateIcon kStateIcons[] = {
    {MessageState::NotSent, ":/Images/ic_message_schedule_white.png"},
    {MessageState::Sent, ":/Images/ic_message_tick_white.png"},
    {MessageState::Seen, ":/Images/ic_message_tick_double_green.png"},
    {MessageState::Failedsend, ":/Images/ic_danger_sign.png"},
};
// What an own message of unknown state shows in place of an icon.
const QString kUnknownStateText = QStringLiteral("o");

QString askWithFileDialog(QWidget *parent, const QString &caption, const QString &start, const QString &filter)
{
    return InterfaceFileDialog::saveFile(parent, caption, start, filter);
}

// One chooser shared by all bubbles, made on first use. The reference lets setSavePathChooser
// replace it in place, and saveFile calls whatever is stored at that moment.
ChatMessageWidget::SavePathChooser &savePathChooser()
{
    static ChatMessageWidget::SavePathChooser chooser = askWithFileDialog;
    return chooser;
}

void repolish(QWidget *widget)
{
    // A widget not yet polished takes its properties' looks when it first is: polishing it
    // before (a bubble sets its frame's type and text owner several times while it is
    // built) would only match the style sheet's rules against it again each time.
    if (!widget->testAttribute(Qt::WA_WState_Polished))
        return;
    // Qt does not watch the dynamic properties that style-sheet selectors test. Taking the style
    // off and applying it again matches the rules against the new values, and the update repaints
    // the widget even if its size stayed the same.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

// The width a text is first laid out at, to find its ideal width (see computeMaximumWidths).
int textMeasureWidth()
{
    return MESSAGE_MAX_WIDTH - 2 * MESSAGE_MARGIN;
}

// Rounds halves towards the larger value: 122.5 becomes 123 and 122.4 becomes 122. updateSizes
// uses it for the wrap width as well as for the area's size, so both land on the same whole pixel.
int roundHalfUp(qreal value)
{
    return int(std::floor(value + 0.5));
}

// Makes the footer-style labels: time, edited mark, counts and cut note. Plain text format keeps
// Qt from guessing that a string is rich text, and the state picks the look for an own or a
// received message.
DoubleStateLabel *smallLabel(QWidget *parent, const QString &name, bool own)
{
    auto *label = new DoubleStateLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::getFont(MESSAGE_FONT_SIZE, false));
    label->setObjectName(name);
    label->setState(own);
    return label;
}

} // namespace

// Makes a bubble that stands for the user's own message but has no content yet. No layout is
// installed until setUploadRequest supplies the message and builds it.
ChatMessageWidget::ChatMessageWidget(QWidget *parent)
    : UploaderWidget(parent)
{
    initUi();
    setDirection(0);
}

ChatMessageWidget::ChatMessageWidget(const Message &message, int direction, bool hasReply, const Message &replied,
                                     QWidget *parent)
    : UploaderWidget(parent)
{
    // The widgets come first, since each later step writes into them. The quote and the direction
    // go in before the message because storing the message already measures the bubble and may
    // create the cut note, and those read both.
    initUi();
    setReplyMessage(hasReply, replied);
    setDirection(direction);
    setMessage(message);
    setTime(message.sendTimeInGmt());
    buildContent(false);
    updateSizes();
}

ChatMessageWidget::~ChatMessageWidget()
{
    // A layout that a kind never installed (a sticker's text column, an upload bubble never
    // given its request) has no owner but the bubble.
    for (QLayout *layout : {static_cast<QLayout *>(m_bodyLayout), static_cast<QLayout *>(m_footerLayout),
                            static_cast<QLayout *>(m_frameLayout), static_cast<QLayout *>(m_mainLayout)}) {
        // The list runs from the inner layouts to the outer ones. A nested layout still has its
        // parent when it is tested and is left for the outer one to delete; the other way round,
        // the test would read a layout that its parent had just destroyed.
        if (layout && !layout->parent())
            delete layout;
    }
}

// Creates the parts that both constructors need and leaves the layouts uninstalled. Name line,
// edited mark, menu, quote and file rows are made later, when a message calls for them.
void ChatMessageWidget::initUi()
{
    // A window colour with zero alpha is the resting state of the background. highlight raises the
    // alpha and updateBgColor brings it back down to this value.
    QPalette transparent = palette();
    transparent.setColor(QPalette::Window, Qt::transparent);
    setPalette(transparent);
    setObjectName(kBubbleName);

    m_frameLayout = new QVBoxLayout;
    m_frameLayout->setSpacing(scale(2));
    m_frameLayout->setContentsMargins(MESSAGE_MARGIN, scale(5), MESSAGE_MARGIN, 0);
    m_bodyLayout = new QVBoxLayout;
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(scale(2));

    // The frame has to exist before the text view and the time label, which are its children, and
    // before setFrameType, which writes its property.
    m_frame = new QFrame(this);
    m_frame->setFrameShape(QFrame::NoFrame);
    m_frame->setObjectName(kFrameName);
    setFrameType(kReceiver);

    m_textBody = new FlatTextView(m_frame);
    m_textBody->setObjectName(kBodyName);
    m_textBody->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_textBody->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QFont textFont = Fonts::getFont(NORMAL_FONT_SIZE, false);
    m_textBody->setFont(textFont);
    m_textBody->document()->setDefaultFont(textFont);
    m_textBody->setMaximumWidth(MESSAGE_MAX_WIDTH);
    // The bubble sets the wrap width itself (updateSizes): a text area that re-wrapped its
    // document at its own width would lay the text out again at every resize.
    m_textBody->setLineWrapMode(QTextEdit::FixedPixelWidth);
    // The text goes in laid out at the width it is measured at: each layout shapes the whole
    // text again, and a first one at another width would only be thrown away.
    m_textBody->setLineWrapColumnOrWidth(textMeasureWidth());
    // A chat holds thousands of texts and shows a dozen: the texts out of use give their
    // documents up (the bubble changes its text only through the view, and measures after).
    m_textBody->setDocumentReleasable(true);
    m_textBody->setParseFlags(kTextEntityFlags);
    m_textBody->setFold(kFoldCharacters, kFoldLines, tr("_showMore"));
    connect(m_textBody, &FlatTextView::anchorClicked, this, &ChatMessageWidget::linkActivated);
    connect(m_textBody, &FlatTextView::unfolded, this, [this] {
        // Unfolding replaces the laid-out head by the whole text without passing through
        // setBodyText, so the cached ideal width has to be dropped by hand before the sizes are
        // worked out again.
        m_measureStale = true;
        updateSizes();
    });
    setBodyByUser(false);

    m_timeLabel = smallLabel(m_frame, kTimeName, true);
    m_timeLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_mainLayout = new QHBoxLayout;
    m_mainLayout->setContentsMargins(scale(10), scale(3), scale(10), scale(2));
    m_mainLayout->setSpacing(scale(5));



    // The timer is single-shot and updateBgColor starts it again for as long as there is colour
    // left to fade. A bubble at rest therefore has no timer running.
    m_flashTimer.setSingleShot(true);
    connect(&m_flashTimer, &QTimer::timeout, this, &ChatMessageWidget::updateBgColor);
}

// Adds the name line to a frame layout that may already be installed. setSenderName calls this at
// most once per bubble and fills in text and colour afterwards.
void ChatMessageWidget::createSenderName()
{
    // Made on first need: most bubbles (one-to-one chats, the user's own) never show one.
    const QFont textFont = Fonts::getFont(NORMAL_FONT_SIZE, false);
    m_senderName = new FlatTextArea(m_frame, true);
    m_senderName->setContentsMargins(0, 0, 0, 0);
    m_senderName->setFrameStyle(QFrame::NoFrame);
    m_senderName->setFont(textFont);
    m_senderName->document()->setDefaultFont(textFont);
    m_senderName->setTextInteractionFlags(Qt::NoTextInteraction);
    m_senderName->setLineWrapMode(QTextEdit::NoWrap);
    m_senderName->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Mouse events over the name pass to the widget beneath it, as the name itself reacts to
    // nothing.
    m_senderName->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Index 0 puts the name above the quote, the forwarded header and the content, whichever of
    // them were added before it.
    m_frameLayout->insertWidget(0, m_senderName);
}

// Called by updateEditedLabel, either while the footer is being built or later when an edit
// arrives. Without a footer, as in a notice, the label is made but joins no layout.
void ChatMessageWidget::createEditedLabel()
{
    // Made on first need: few messages are ever edited.
    m_editedLabel = smallLabel(m_frame, kEditedName, true);
    m_editedLabel->setText(tr("_Edited"));
    m_editedLabel->setContentsMargins(scale(5), 0, scale(5), 0);
    // The label starts hidden because its caller sets the look for the direction first and shows
    // it afterwards.
    m_editedLabel->hide();
    // Just before the time, after an own message's state mark.
    if (m_footerLayout)
        m_footerLayout->insertWidget(m_footerLayout->indexOf(m_timeLabel), m_editedLabel);
}

void ChatMessageWidget::createContextMenu()
{
    // Made on the first opening: a chat shows many bubbles and opens few menus.
    m_contextMenu = new QMenu(this);
    // The menu would otherwise inherit the bubble's layout direction, which tells own messages
    // from received ones and not one interface language from another.
    m_contextMenu->setLayoutDirection(LanguageManager::instance()->language() == LanguageManager::English
                                          ? Qt::LeftToRight
                                          : Qt::RightToLeft);
    m_contextMenu->setMinimumWidth(kMenuMinimumWidth);
    m_contextMenu->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    const auto make = [this](const QString &text, void (ChatMessageWidget::*slot)()) {
        // The bubble is the parent, not the menu. QMenu::clear deletes the actions the menu owns,
        // and buildContextMenu clears it at each opening, so menu-owned actions would be gone by
        // the second one.
        auto *action = new QAction(text, this);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    // replyMessage and editMessage each name both a slot without arguments and a signal that
    // carries the message. QOverload picks the slot; the bare name would be ambiguous.
    m_replyAction = make(tr("_ReplyMessage"), QOverload<>::of(&ChatMessageWidget::replyMessage));
    m_editAction = make(tr("_EditMessage"), QOverload<>::of(&ChatMessageWidget::editMessage));
    m_copySelectionAction = make(tr("_CopySelectedText"), &ChatMessageWidget::copySelectedText);
    m_copyTextAction = make(tr("_CopyText"), &ChatMessageWidget::copyText);
    m_forwardAction = make(tr("_Forward"), &ChatMessageWidget::forwardMsg);
    m_deleteAction = make(tr("_DeleteMsg"), &ChatMessageWidget::deleteMsg);
    m_cancelSendAction = make(tr("_CancelSend"), &ChatMessageWidget::cancelSend);
    m_openLocationAction = make(tr("_openFileLocation"), &ChatMessageWidget::openFileLocation);
    m_saveAsAction = make(tr("_saveAs"), &ChatMessageWidget::saveAs);
    m_resendAction = make(tr("_resendMessage"), &ChatMessageWidget::resendMessage);
}

// ---- Construction -------------------------------------------------------------------------

void ChatMessageWidget::setReplyMessage(bool hasReply, const Message &replied)
{
    m_hasReply = hasReply;
    if (!hasReply)
        return;
    // The quote is created as a child of the bubble and placed in no layout here. buildContent
    // adds it to the frame, while the notice and call layouts hide it.
    m_replyQuote = new ReplyMessageOutLine(this);
    m_replyQuote->setMessage(replied);
    m_replyQuote->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A copy of the quoted message stays with the bubble so that repliedUserId can answer later.
    // setQuotedMessage replaces the copy and the visible quote together.
    m_repliedMessage = std::make_unique<Message>(replied);
    connect(m_replyQuote, &ReplyMessageOutLine::clicked, this, &ChatMessageWidget::replyOutLineClicked);
}

// Direction 0 is the user's own message and 1 a received one. The value is stored for notices too,
// but their look is left alone, since buildControlMessageLayout gives them a frame type that
// belongs to neither side.
void ChatMessageWidget::setDirection(int direction)
{
    m_direction = direction;
    if (m_message.isNotice())
        return;
    const bool own = direction == 0;
    setFrameType(own ? kSender : kReceiver);
    setBodyByUser(own);
    m_timeLabel->setState(own);
    if (m_cutNote)
        m_cutNote->setState(own);
}

bool ChatMessageWidget::isChannelPost() const
{
    return m_message.majorType() == MessageMajorType::ChannelChat;
}

// True for a message forwarded out of a channel, whatever chat it now stands in. Such a bubble
// shows view and like counts, while the like button needs isChannelPost.
bool ChatMessageWidget::isFromChannel() const
{
    return m_message.isForwarded() && m_message.forwardGroupType() == ConversationType::Channel;
}

// Gives None for a message that is not a file, so callers can switch on the result without testing
// the minor type first. The kind is read from the stored message at each call and is therefore
// current after an edit.
int ChatMessageWidget::fileType() const
{
    if (m_message.minorType() != MessageMinorType::File)
        return MessageFileType::None;
    return FileMessage(m_message).getFileType();
}

// Assembles the bubble from top to bottom, once. Notices and calls have layouts of their own and
// return early. Otherwise the quote, the forwarded header, the file or place row, the text column
// and the footer are added in that order, and finalTouch installs the result. uploadMode is true
// for a bubble made by setUploadRequest and is handed on to the file row.
void ChatMessageWidget::buildContent(bool uploadMode)
{
    if (m_message.isNotice()) {
        buildControlMessageLayout();
        return;
    }
    if (m_message.isCall()) {
        buildCallMessageLayout();
        return;
    }
    if (m_replyQuote) {
        if (m_direction == 0)
            m_replyQuote->setOwnStyle();
        else
            m_replyQuote->setOtherStyle();
        m_frameLayout->addWidget(m_replyQuote);
    }
    addForwardedFromHeader();

    // The frame comes first and a stretch after it: the user's own messages stand on the
    // left and the others' on the right, posts in the user's own channel too, in either
    // language, so one's own words keep one side of the view wherever they were written.
    m_frame->setObjectName(kFrameName);
    // The main row runs from its leading edge, so this one setting puts the frame on the left or
    // the right and also moves the avatar and the like button to the matching side.
    setLayoutDirection(m_direction == 0 ? Qt::LeftToRight : Qt::RightToLeft);
    repolish(m_frame);

    // The counters have to exist before buildFooter runs, because it adds their row only if it
    // finds them. The like button stands outside the frame and is placed by finalTouch or by the
    // sticker layout.
    if (isChannelPost() || isFromChannel())
        createLikeViewCounters();
    if (isChannelPost())
        createLikeButton();

    switch (m_message.minorType()) {
    case MessageMinorType::Sticker:
        buildStickerLayout();
        // Stickers return here because their method has already built the footer and installed the
        // main layout. Going on would install the layouts a second time and draw a frame around
        // the picture.
        return;
    case MessageMinorType::File:
        buildFileBody(uploadMode);
        break;
    case MessageMinorType::Location:
        m_otherFile = new OtherFileWidget(this, 0, UploadRequest());
        m_otherFile->setLocation(m_direction == 0, m_message.location());
        m_otherFile->show();
        m_frameLayout->addWidget(m_otherFile, 0, Qt::AlignLeft);
        break;
    case MessageMinorType::Poll:
        m_poll = new PollWidget(this);
        m_poll->setPoll(PollData(m_message), m_direction == 0);
        // The text has joined this column when the message was stored, so index 0 puts the poll
        // above it.
        m_bodyLayout->insertWidget(0, m_poll);
        break;
    default:
        break;
    }
    addBodyLayout();
    buildFooter();
    finalTouch();
}

// Adds the row that shows the attached file. Pictures and other files go straight into the frame
// layout and voice into the text column. A caption ends up below either, since the column follows
// the rows already in the frame and takes the voice row ahead of text added later, or after text
// that is already there.
void ChatMessageWidget::buildFileBody(bool uploadMode)
{
    const FileMessage file(m_message);
    const bool own = m_direction == 0;
    const UploadRequest request = uploadRequest();
    switch (file.getFileType()) {
    case MessageFileType::Image:
    case MessageFileType::Video:
    case MessageFileType::Gif: {
        const bool gif = file.getFileType() == MessageFileType::Gif;
        const bool ownGroup = m_message.majorType() == MessageMajorType::GroupChat && own;
        // Without a name line or a quote above it, the picture keeps off the frame's top.
        if (!gif && !m_replyQuote && (m_message.majorType() == MessageMajorType::SimpleChat || ownGroup))
            m_frameLayout->addSpacerItem(new QSpacerItem(1, scale(5), QSizePolicy::Fixed, QSizePolicy::Fixed));
        m_thumbnail = new Thumbnail(this, uploadMode ? 1 : 0, request);
        // The connections are made before setFileMessage, so nothing the row emits while it takes
        // the file can be missed. The same order is kept for the voice row and for other files.
        connectUploadBody(m_thumbnail);
        connect(m_thumbnail, &Thumbnail::setFilePath, this, &ChatMessageWidget::setFilePathForMessage);
        // A GIF does not open the viewer and is not told whose message it is. It also gets no
        // spacer above it.
        if (!gif) {
            connect(m_thumbnail, &Thumbnail::showOnViewer, this, &ChatMessageWidget::showOnViewer);
            m_thumbnail->setOwnMessage(own);
        }
        m_thumbnail->setFileMessage(file);
        m_thumbnail->setObjectName(kThumbnailName);
        m_thumbnail->show();
        m_frameLayout->addWidget(m_thumbnail, 0, gif ? Qt::AlignHCenter : Qt::AlignCenter);
        break;
    }
    case MessageFileType::PushToTalk:
        m_voice = new PTTWidget(this, request);
        connectUploadBody(m_voice);
        m_voice->setFileMessage(file, own, uploadMode ? 1 : 0);
        m_voice->show();
        m_voice->setMinimumWidth(MEDIA_MESSAGE_MIN_WIDTH);
        m_bodyLayout->addWidget(m_voice, 0, Qt::AlignLeft);
        break;
    case MessageFileType::Other:
        m_otherFile = new OtherFileWidget(this, uploadMode ? 1 : 0, request);
        connectUploadBody(m_otherFile);
        connect(m_otherFile, &OtherFileWidget::setFilePath, this, &ChatMessageWidget::setFilePathForMessage);
        m_otherFile->setFileMessage(file, own);
        m_otherFile->show();
        m_otherFile->setMinimumWidth(MEDIA_MESSAGE_MIN_WIDTH);
        m_frameLayout->addWidget(m_otherFile, 0, Qt::AlignLeft);
        break;
    default: {
        // A file of a kind this client does not know says so rather than showing nothing.
        const QJsonValue raw = m_message.jsonObject().value(kFileTypeKey);
        // A string is shown as it stands and a number through its variant, so a stored 7 reads 7.
        // A missing key gives an empty word and leaves just the fixed prefix.
        const QString word = raw.isString() ? raw.toString() : raw.toVariant().toString();
        // A width of -1 removes the document's wrap limit, and the size limits are opened up
        // because hideTextBody may have pinned the view to 0 by 0. updateSizes wraps and limits it
        // again after the build.
        m_textBody->document()->setTextWidth(-1);
        m_textBody->setMinimumSize(0, 0);
        m_textBody->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setBodyText(kUnknownFileType + word);
        m_textBody->show();
        break;
    }
    }
}

// A sticker stands without frame or shadow. Frame layout and footer are still used, but in a plain
// container, so the time and the state icon appear under the picture as they do in other bubbles.
void ChatMessageWidget::buildStickerLayout()
{
    m_thumbnail = new Thumbnail(this, 0, UploadRequest());
    m_thumbnail->setFixedSize(STICKER_MESSAGE_SIZE);
    connect(m_thumbnail, &Thumbnail::stickerClicked, this, &ChatMessageWidget::stickerClicked);
    m_thumbnail->setStickerMessage(MessageStickerInfo(m_message));
    hideTextBody();
    // The time label and the counters were created as children of this frame. They stay visible
    // because the layout they join belongs to the container, and a layout moves its widgets to the
    // widget it is installed on.
    m_frame->hide();
    addAvatar();
    auto *container = new QWidget(this);
    container->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    container->setLayoutDirection(Qt::RightToLeft);
    container->setLayout(m_frameLayout);
    m_mainLayout->addWidget(container);
    m_frameLayout->addWidget(m_thumbnail, 0, Qt::AlignCenter);
    buildFooter();
    if (m_likeButton)
        m_mainLayout->addWidget(m_likeButton, 0, Qt::AlignBottom);
    // The stretch after the container takes the rest of the row and so keeps the sticker at the
    // side that the layout direction chose.
    m_mainLayout->addSpacerItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Preferred));
    m_mainLayout->setAlignment(Qt::AlignVCenter);
    setLayout(m_mainLayout);
}

// Adds the header with no details in it yet. setForwardInfo fills it once they are known and then
// measures the bubble again, because the header may widen it.
void ChatMessageWidget::addForwardedFromHeader()
{
    if (!m_message.isForwarded())
        return;
    const bool own = m_direction == 0;
    m_forwardedHeader = new ForwardedFromWidget(own, m_frame);
    connect(m_forwardedHeader, &ForwardedFromWidget::command, this, &ChatMessageWidget::command);
    m_forwardedHeader->setObjectName(own ? kOwnForwardName : kOtherForwardName);
    m_forwardedHeader->setMaximumWidth(int(m_replyForwardWidth));
    m_frameLayout->addWidget(m_forwardedHeader, 0, Qt::AlignLeft);
}

// Adds the text column to the frame if it holds something; an empty column would still cost a gap
// of spacing. The parent test keeps a column that is already placed from being added twice.
void ChatMessageWidget::addBodyLayout()
{
    if (!m_textBody->isEmpty() && m_bodyLayout->indexOf(m_textBody) < 0)
        m_bodyLayout->addWidget(m_textBody);
    // The bubble itself runs left to right for own messages and right to left for others. A
    // direction set on the frame is not inherited from it, so the rows inside run the same way in
    // both kinds.
    m_frame->setLayoutDirection(Qt::RightToLeft);
    if (m_bodyLayout->count() > 0 && !m_bodyLayout->parent())
        m_frameLayout->addLayout(m_bodyLayout);
}

// Builds the bottom row: state icon for own messages, time, edited mark, then the view and like
// counts if buildContent created them. It has to run after createLikeViewCounters and before the
// frame is shown complete.
void ChatMessageWidget::buildFooter()
{
    m_footerLayout = new QHBoxLayout;
    m_footerLayout->setContentsMargins(0, 0, 0, 0);
    if (m_direction == 0) {
        m_stateIcon = new IconViewer(m_frame);
        m_stateIcon->setIconSize(QSize(scale(14), scale(14)));
        m_stateIcon->setRole(QtMaterialRole::Tertiary);
        updateStateIcon();
        m_stateIcon->show();
        m_footerLayout->addWidget(m_stateIcon);
    }
    m_footerLayout->addWidget(m_timeLabel);
    // This follows the adding of the time label because createEditedLabel looks up that label's
    // index and inserts the mark in front of it.
    updateEditedLabel(m_message.userId(), m_message.condition() == MessageCondition::Edited);
    m_footerLayout->addSpacerItem(new QSpacerItem(5, 1, QSizePolicy::Expanding, QSizePolicy::Minimum));
    if (m_viewCountLabel) {
        // Two zeros are taken as counts not yet known and shown as dashes. With 0 likes and 3
        // views both numbers are shown, the likes as zero.
        if (m_message.likes() != 0 || m_message.views() != 0)
            setLikeViewCounts(m_message.likes(), m_message.views());
        else
            setLikeViewCounts(-1, -1);
        m_footerLayout->addWidget(m_viewCountLabel);
        m_footerLayout->addSpacerItem(new QSpacerItem(2, 1, QSizePolicy::Fixed, QSizePolicy::Minimum));
        m_footerLayout->addWidget(m_viewIcon);
        m_footerLayout->addSpacerItem(new QSpacerItem(10, 1, QSizePolicy::Fixed, QSizePolicy::Minimum));
        m_footerLayout->addWidget(m_likeCountLabel);
        m_footerLayout->addSpacerItem(new QSpacerItem(2, 1, QSizePolicy::Fixed, QSizePolicy::Minimum));
        m_footerLayout->addWidget(m_likeIcon);
    }
    m_frameLayout->addLayout(m_footerLayout);
}

// Gives the bubble a shadow, once. The offset shifts it from the frame: ordinary bubbles ask for
// half an unscaled pixel to the right and down, calls for none. Notices and stickers do not call
// this and so paint no shadow.
void ChatMessageWidget::addShadow(const QPointF &offset)
{
    if (m_shadow)
        return;
    // One plain connection per bubble: a unique one would walk every other bubble's
    // connection to the theme first, which made a chat's thousand bubbles quadratic.
    connect(ThemeHandler::instance(), &ThemeHandler::cssUpdated, this, &ChatMessageWidget::updateBubbleShadowColor);
    // Painted by the bubble under its frame: a graphics effect on the frame rendered it again
    // for every paint and made Qt bring every widget of the window up to date first.
    m_shadow = std::make_unique<ShadowPainter>(offset, kShadowBlur * uiScaleFactor,
                                               ThemeHandler::instance()->getColor(kShadowColor),
                                               scale(kShadowCornerRadius));
    // The shadow reaches past the frame, so the bubble repaints when the frame moves or resizes.
    m_frame->installEventFilter(this);
}

void ChatMessageWidget::finalTouch()
{
    addShadow(QPointF(0.5 * uiScaleFactor, 0.5 * uiScaleFactor));
    // Installing the layout makes the frame the parent of its rows. That includes the quote, the
    // picture and the file row, which were created as children of the bubble.
    m_frame->setLayout(m_frameLayout);
    // A hidden text view is pinned to zero size, so its width says nothing about the frame and is
    // left out here.
    if (!m_textBody->isHidden())
        m_frame->setMinimumWidth(m_textBody->width());
    m_frame->setMaximumWidth(int(m_frameWidth));
    m_frame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    addAvatar();
    m_mainLayout->addWidget(m_frame);
    if (m_likeButton)
        m_mainLayout->addWidget(m_likeButton, 0, Qt::AlignBottom);
    m_mainLayout->setAlignment(Qt::AlignVCenter);
    // The stretch comes last, after the frame and the like button, and pushes both to the leading
    // edge of the row.
    m_mainLayout->addSpacerItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Preferred));
    setLayout(m_mainLayout);
}

// Received messages in a group are the ones that get an avatar. It goes in front of whatever the
// row holds and stays hidden until setAvatar brings a picture, so no empty button shows in the
// meantime.
void ChatMessageWidget::addAvatar()
{
    if (m_avatar || m_message.majorType() != MessageMajorType::GroupChat || m_direction != 1)
        return;
    m_avatar = new IconButton(this);
    connect(m_avatar, &IconButton::clicked, this, &ChatMessageWidget::avatarClicked);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_avatar, 0, Qt::AlignBottom);
    m_avatar->hide();
    m_mainLayout->insertLayout(0, column);
}

// Makes the four footer parts as one set: buildFooter tests the view label alone and then uses all
// of them.
void ChatMessageWidget::createLikeViewCounters()
{
    if (m_viewCountLabel || m_viewIcon || m_likeCountLabel || m_likeIcon)
        return;
    const bool own = m_direction == 0;
    const QSize iconSize(scale(16), scale(16));
    m_viewCountLabel = smallLabel(m_frame, kTimeName, own);
    m_viewIcon = new IconViewer(kViewIcon, iconSize, m_frame);
    m_likeCountLabel = smallLabel(m_frame, kTimeName, own);
    m_likeIcon = new IconViewer(kLikeIcon, iconSize, m_frame);
}

void ChatMessageWidget::createLikeButton()
{
    if (m_likeButton)
        return;
    m_likeButton = new DoubleStateButton(this);
    m_likeButton->setImages(kLikeChecked, kLikeCheckedImage, kLikeUnchecked, kLikeUncheckedImage,
                            QSize(scale(25), scale(25)));
    // The button starts from the like stored in the message. A later click changes the count and
    // emits the signal in likeButtonClicked.
    m_likeButton->setState(m_message.liked());
    connect(m_likeButton, &DoubleStateButton::clicked, this, &ChatMessageWidget::likeButtonClicked);
}

// Lays a notice out as a centred strip: a stretch on each side of the frame, no time, no footer
// and no shadow. The text goes directly into the frame layout, and the unused text column is left
// for the destructor to delete.
void ChatMessageWidget::buildControlMessageLayout()
{
    if (m_replyQuote)
        m_replyQuote->hide();
    setLayout(m_mainLayout);
    m_timeLabel->hide();
    setFrameType(kControlFrame);
    m_mainLayout->addSpacerItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Preferred));
    m_mainLayout->addWidget(m_frame, 0, Qt::AlignCenter);
    m_mainLayout->addSpacerItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Preferred));
    m_frame->setLayout(m_frameLayout);
    m_frameLayout->addWidget(m_textBody);
    m_frameLayout->setContentsMargins(scale(2), scale(2), scale(2), scale(2));
}

// Lays a call out like a notice, centred between two stretches, but with a shadow and with the
// time under the text. No footer is built, so a call shows no state icon, edited mark or counts.
void ChatMessageWidget::buildCallMessageLayout()
{
    if (m_replyQuote)
        m_replyQuote->hide();
    setLayout(m_mainLayout);
    setFrameType(kCallFrame);
    addShadow(QPointF(0, 0));
    m_frame->setLayout(m_frameLayout);
    // A call reads the same whoever placed it.
    m_timeLabel->setState(false);
    setBodyByUser(false);
    m_mainLayout->addSpacerItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Preferred));
    m_mainLayout->addWidget(m_frame, 0, Qt::AlignCenter);
    m_mainLayout->addSpacerItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Preferred));
    m_frameLayout->setContentsMargins(MESSAGE_MARGIN, MESSAGE_MARGIN, MESSAGE_MARGIN, MESSAGE_MARGIN);
    m_frameLayout->insertWidget(0, m_textBody);
    m_frameLayout->insertWidget(1, m_timeLabel);
}

// ---- Text and sizes ---------------------------------------------------------------------------

void ChatMessageWidget::updateBodyText()
{
    if (m_message.isEmpty())
        return;
    const QString text = m_message.botText().trimmed();
    if (m_message.isNotice()) {
        showControlText(noticeText(m_message));
        return;
    }
    // The text is laid out at the widest it may be: that one layout shows whether it wraps,
    // which is all a long text's measure needs (computeMaximumWidths).
    wrapTextAt(int(MESSAGE_MAX_WIDTH - 2 * MESSAGE_MARGIN));
    if (m_message.isCall()) {
        setBodyText(callMessageText(CallMessage(m_message)));
        return;
    }
    if (text.isEmpty()) {
        hideTextBody();
        return;
    }
    // hideTextBody fixes the view at 0 by 0. Without opening the limits again, a caption added to
    // a message that had none would stay invisible.
    m_textBody->setMinimumSize(0, 0);
    m_textBody->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setBodyText(text);
    // Before the bubble is built the text only joins its column; buildContent places the
    // column under the header rows. Afterwards it goes back above the footer.
    if (m_bodyLayout->indexOf(m_textBody) < 0)
        m_bodyLayout->addWidget(m_textBody);
    updateCutNote();
    // The footer exists only in a bubble that is already built. Before that, buildContent places
    // the text column, and doing so here would put it above the quote and the picture.
    if (m_footerLayout)
        updateHeaderLayout();
    updateSizes();
}

// Texts other than notices go in through here. Setting the view directly would leave the cached
// width of the old text in force, because computeMaximumWidths measures again only when the flag
// is set.
void ChatMessageWidget::setBodyText(const QString &text)
{
    m_textBody->setText(text);
    // A new text, its emoji and its links ask for a new measure.
    m_measureStale = true;
}

// Shows a notice as one unwrapped line that can be neither selected nor followed as a link. Its
// height is fixed here and its width limited to the text's own, which is why updateSizes leaves
// the text view of a notice alone.
void ChatMessageWidget::showControlText(const QString &text)
{
    m_textBody->setParseFlags(0);
    m_textBody->setWordWrapMode(QTextOption::NoWrap);
    m_textBody->setLineWrapMode(QTextEdit::NoWrap);
    m_textBody->setFixedHeight(NORMAL_FONT_SIZE + kControlLineExtra);
    m_textBody->setTextInteractionFlags(Qt::NoTextInteraction);
    // The notice names peers (members, groups): their words are shown, never read as markup.
    const QString color = ThemeHandler::instance()->getColorName(kControlTextColor).toHtmlEscaped();
    m_textBody->setHtml(QStringLiteral("<font color=\"%1\">%2</font>").arg(color, text.toHtmlEscaped()));
    m_measureStale = true;
    m_textBody->setMaximumWidth(int(std::floor(m_textBody->document()->idealWidth())));
}

// Takes the text out of its column and pins it to zero size, so that it claims no room and no
// spacing. updateBodyText lifts the pin when text comes back.
void ChatMessageWidget::hideTextBody()
{
    m_bodyLayout->removeWidget(m_textBody);
    m_textBody->hide();
    m_textBody->setFixedSize(0, 0);
    // The note depends on the text being visible, so it is brought up to date after the view was
    // hidden and disappears with it.
    updateCutNote();
}

// Shows, creates or removes the line that says the text was shortened. It needs a cut length above
// zero and a visible text. The label is kept when it is removed, so a later edit can bring it
// back.
void ChatMessageWidget::updateCutNote()
{
    const bool cut = m_message.cutBodyLength() > 0 && !m_textBody->isHidden();
    if (!cut) {
        if (m_cutNote) {
            m_bodyLayout->removeWidget(m_cutNote);
            m_cutNote->hide();
        }
        return;
    }
    if (!m_cutNote) {
        m_cutNote = smallLabel(m_frame, kCutNoteName, m_direction == 0);
        m_cutNote->setWordWrap(true);
    }
    m_cutNote->setState(m_direction == 0);
    // What the sender wrote past the longest a message holds was not kept: the bubble says so.
    m_cutNote->setText(tr("_messageCut").arg(Message::kMaxBodyLength));
    // The note belongs directly below the text. With a poll at 0 and the text at 1 it goes in at
    // 2; if the text is not in the column, it goes to the end.
    const int textAt = m_bodyLayout->indexOf(m_textBody);
    if (m_bodyLayout->indexOf(m_cutNote) < 0)
        m_bodyLayout->insertWidget(textAt < 0 ? m_bodyLayout->count() : textAt + 1, m_cutNote);
    m_cutNote->show();
}

// Works out the widths that updateSizes applies. Pictures and videos have a fixed width. Otherwise
// the body is as wide as its text plus 2 pixels, widened to the broadest other row, or exactly the
// limit if the text wraps. The frame width is an upper bound and not the width it will have.
void ChatMessageWidget::computeMaximumWidths()
{
    const double margin = MESSAGE_MARGIN;
    const int type = fileType();
    if (type == MessageFileType::Image || type == MessageFileType::Video) {
        m_bodyWidth = m_replyForwardWidth = MESSAGE_DEFAULT_WIDTH - 2 * margin;
        m_frameWidth = MESSAGE_DEFAULT_WIDTH;
        return;
    }
    const double limit = textMeasureWidth();
    // Measured once per text, and at the limit rather than unwrapped: each layout shapes the
    // whole text again. A text that wraps there is wider than the limit; one that does not
    // has the same lines, and so the same ideal width, as without any limit.
    if (m_measureStale) {
        wrapTextAt(int(limit));
        QTextDocument *document = m_textBody->document();
        const double laidOut = document->idealWidth();
        bool wraps = false;
        for (QTextBlock block = document->begin(); block.isValid() && !wraps; block = block.next())
            wraps = block.layout()->lineCount() > 1 + block.text().count(QChar::LineSeparator);
        // Infinity marks a text that wraps. It exceeds any limit, so the comparison below takes
        // the full width, and the mark stays valid until the text changes.
        m_idealWidth = wraps ? std::numeric_limits<double>::infinity() : laidOut;
        m_measureStale = false;
    }
    const double ideal = m_idealWidth;
    m_frameWidth = MESSAGE_MAX_WIDTH;
    if (ideal > limit) {
        m_bodyWidth = m_replyForwardWidth = limit;
        return;
    }
    // With a limit of 400, say, an ideal width of 120 gives a body of 122. A voice row 200 wide
    // then raises it to 200, and a forwarded header of 180 after that changes nothing.
    m_bodyWidth = m_replyForwardWidth = ideal + 2;
    const auto widen = [this](double width) {
        if (width > m_bodyWidth)
            m_bodyWidth = m_replyForwardWidth = width;
    };
    // These widths can be read before the first layout pass, because the minimum width set in
    // buildFileBody makes Qt enlarge the widget at once.
    if (m_voice)
        widen(m_voice->width());
    if (m_otherFile && type == MessageFileType::Other)
        widen(m_otherFile->width());
    if (m_poll)
        widen(m_poll->width());
    if (m_forwardedHeader)
        widen(m_forwardedHeader->sizeHint().width());
    if (m_replyQuote)
        widen(MESSAGE_MIN_WIDTH);
}

// Compares both the view's setting and the document's actual width. They can differ, for instance
// after buildFileBody removed the document's limit, and then the text has to be laid out again. If
// both match, the costly layout is skipped.
void ChatMessageWidget::wrapTextAt(int width)
{
    if (m_textBody->lineWrapColumnOrWidth() != width || m_textBody->document()->textWidth() != width)
        m_textBody->setLineWrapColumnOrWidth(width);
}

// Gives the widths computed last, without measuring. Quote and forwarded header share one value,
// and an unknown kind gives 0.
double ChatMessageWidget::getMaximumWidth(int kind) const
{
    switch (kind) {
    case BodyWidth:
        return m_bodyWidth;
    case ReplyWidth:
    case ForwardWidth:
        return m_replyForwardWidth;
    case FrameWidth:
        return m_frameWidth;
    default:
        return 0;
    }
}

// Applies the computed widths to the header rows, the text and the frame. It has to be called
// after anything that changes the text, the forwarded header or the rows; it is cheap to repeat,
// since an unchanged text is neither measured nor wrapped again.
void ChatMessageWidget::updateSizes()
{
    computeMaximumWidths();
    if (m_forwardedHeader)
        m_forwardedHeader->setMaximumWidth(int(m_replyForwardWidth));
    if (m_replyQuote)
        m_replyQuote->setMaximumWidth(int(m_replyForwardWidth));
    if (!m_message.isNotice()) {
        // Laid out at the whole pixel width the area will have, and only when that changes.
        wrapTextAt(roundHalfUp(m_bodyWidth));
        // The document's size is read after the wrap, as its height depends on the width. It
        // becomes the view's maximum, so the view takes no more room than its lines.
        const QSizeF size = m_textBody->document()->size();
        m_textBody->setMaximumSize(roundHalfUp(size.width()), roundHalfUp(size.height()));
    }
    m_frame->setMaximumWidth(int(m_frameWidth));
    // Discards the size hints the layout remembered, then tells the parent layout that the frame
    // wants another size. Without this the bubble could keep its old size after an edit.
    m_frameLayout->invalidate();
    m_frame->updateGeometry();
}

// ---- Updates ----------------------------------------------------------------------------------

void ChatMessageWidget::setMessage(const Message &message)
{
    // The old message is kept for the comparisons below, while updateBodyText reads the new one
    // from the member, so the member has to be assigned in between.
    const Message previous = m_message;
    m_message = message;
    if (!previous.isEmpty() && previous.forwardUserId() != message.forwardUserId() && !message.isForwarded()
        && m_forwardedHeader) {
        m_frameLayout->removeWidget(m_forwardedHeader);
        delete m_forwardedHeader.data();
    }
    if (previous.isEmpty() || previous.messageBody() != message.messageBody())
        updateBodyText();
}

void ChatMessageWidget::setTime(qint64 msecs)
{
    // The time counts milliseconds since the epoch, which QDateTime turns into local time for
    // display.
    m_timeLabel->setText(DateConverter::timeText(QDateTime::fromMSecsSinceEpoch(msecs)));
}

// An empty id does not count as the user's own, even while the user name is itself empty and a
// plain comparison would match.
bool ChatMessageWidget::isOwnUser(const QString &userId) const
{
    return !userId.isEmpty() && userId == Globals::userName();
}

// An unedited message with no mark leaves without creating one. The author's id decides whether
// the mark takes the look of an own message.
void ChatMessageWidget::updateEditedLabel(const QString &userId, bool edited)
{
    if (!edited) {
        if (m_editedLabel)
            m_editedLabel->hide();
        return;
    }
    if (!m_editedLabel)
        createEditedLabel();
    const bool own = isOwnUser(userId);
    m_direction = own ? 0 : 1;
    m_editedLabel->setState(own);
    m_editedLabel->show();
}

// Shows an icon or a short text for the message's state and clears the other, so the two do not
// appear together. Received messages have no state icon and return at once.
void ChatMessageWidget::updateStateIcon()
{
    if (!m_stateIcon)
        return;
    const int state = m_message.state();
    if (state == MessageState::None) {
        m_stateIcon->setIconPath(QString());
        m_stateIcon->setText(kUnknownStateText);
        return;
    }
    for (const StateIcon &icon : kStateIcons) {
        if (icon.state == state) {
            m_stateIcon->setText(QString());
            m_stateIcon->setIconPath(QLatin1String(icon.path));
            return;
        }
    }
}

void ChatMessageWidget::changeMessageState(int state)
{
    m_message.setState(state);
    updateStateIcon();
}

// A negative count means unknown: it shows a dash and leaves the stored number as it was. Likes
// are taken as given and may fall.
void ChatMessageWidget::setLikeViewCounts(int likes, int views)
{
    if (!m_viewCountLabel || !m_likeCountLabel)
        return;
    if (views < 0) {
        m_viewCountLabel->setText(kNoCount);
    } else {
        // Views can only grow. With 120 stored, a report of 90 is ignored and 120 stays on show,
        // while 130 replaces it.
        if (views >= m_message.views())
            m_message.setViews(views);
        m_viewCountLabel->setText(formatCount(m_message.views()));
    }
    if (likes < 0) {
        m_likeCountLabel->setText(kNoCount);
    } else {
        m_message.setLikes(likes);
        m_likeCountLabel->setText(formatCount(likes));
    }
}

// Details are accepted if their chat and message ids match this bubble's own message, and dropped
// otherwise. The header's width may change with them, hence the new measure.
void ChatMessageWidget::setForwardInfo(const ForwardInfo &detail)
{
    if (!m_forwardedHeader || m_message.from() != detail.getChatId() || m_message.messageId() != detail.getMessageId())
        return;
    m_forwardedHeader->setForwardInfo(detail);
    updateSizes();
}

// Names the sender above a received message in any chat but a one-to-one chat. In other bubbles a
// name line that already exists is hidden and none is created.
void ChatMessageWidget::setSenderName(const QString &name)
{
    if (m_direction != 1 || m_message.isNotice() || m_message.isCall()
        || m_message.majorType() == MessageMajorType::SimpleChat) {
        if (m_senderName)
            m_senderName->hide();
        return;
    }
    if (!m_senderName)
        createSenderName();
    m_senderName->setFixedHeight(NORMAL_FONT_SIZE);
    m_senderName->setText(name);
    // The colour index comes from the user id and not from the name, so a sender keeps the same
    // colour after a change of name.
    const QColor color = defaultAvatarColors().at(colorIndexForText(m_message.userId()));
    // Through the palette: a style sheet of its own would give every name line its own
    // style object and re-polish its parts. The theme's rules leave the text colour alone.
    QPalette named = m_senderName->palette();
    named.setColor(QPalette::Text, color);
    m_senderName->setPalette(named);
    // Narrows the document to the text it holds, so that the line's width follows the name.
    m_senderName->document()->setTextWidth(m_senderName->document()->idealWidth());
    m_senderName->show();
    m_senderName->updateGeometry();
}

// The button exists if addAvatar made one while the bubble was built. A picture that arrives
// earlier, or for another kind of message, is ignored.
void ChatMessageWidget::setAvatar(const QPixmap &picture)
{
    if (m_message.majorType() != MessageMajorType::GroupChat || !m_avatar)
        return;
    m_avatar->setPixmap(picture);
    m_avatar->show();
}

void ChatMessageWidget::setReplySenderName(const QString &name)
{
    if (m_replyQuote)
        m_replyQuote->setSenderName(name);
}

// Replaces the contents of a quote that already exists; it does not add one to a message that was
// built without a reply.
void ChatMessageWidget::setQuotedMessage(const Message &quoted)
{
    if (!m_replyQuote)
        return;
    m_replyQuote->setMessage(quoted);
    m_repliedMessage = std::make_unique<Message>(quoted);
}

QString ChatMessageWidget::repliedUserId() const
{
    if (!m_replyQuote || !m_repliedMessage)
        return QString();
    return m_repliedMessage->userId();
}

// Puts text back into a bubble that is already built, for example when an edit gives a picture its
// first caption. Notices and calls are left out because their text sits directly in the frame
// layout.
void ChatMessageWidget::updateHeaderLayout()
{
    if (m_textBody->isEmpty() || m_message.isNotice() || m_message.isCall())
        return;
    if (m_bodyLayout->indexOf(m_textBody) < 0)
        m_bodyLayout->addWidget(m_textBody);
    if (!m_bodyLayout->parent()) {
        // The column goes in at the footer's own index. With quote, picture and footer at 0, 1 and
        // 2 it takes 2 and the footer moves to 3. Without a footer it goes to the end.
        const int footer = m_footerLayout ? m_frameLayout->indexOf(m_footerLayout) : -1;
        m_frameLayout->insertLayout(footer < 0 ? m_frameLayout->count() : footer, m_bodyLayout);
    }
    if (m_textBody->isHidden())
        m_textBody->show();
}

// Selection is shown through the frame's type, which the style sheet colours. Calls take the
// receiver's look whoever placed them.
void ChatMessageWidget::setSelected(bool on)
{
    m_selected = on;
    const bool receiverLook = m_direction != 0 || m_message.isCall();
    if (receiverLook)
        setFrameType(on ? kReceiverSelected : kReceiver);
    else
        setFrameType(on ? kSenderSelected : kSender);
    // The picture is told as well, since a sticker's frame is hidden and cannot show the
    // selection.
    if (m_thumbnail)
        m_thumbnail->setSelected(on);
}

QString ChatMessageWidget::frameType() const
{
    return m_frame->property(kFrameTypeProperty).toString();
}

// Stores the type where the style sheet can test it and polishes the frame again to apply it.
// paintEvent reads the same property for the shadow, so frame and shadow change together.
void ChatMessageWidget::setFrameType(const QString &type)
{
    m_frame->setProperty(kFrameTypeProperty, type);
    repolish(m_frame);
    // A selected frame is translucent, and casts a lighter shadow.
    if (m_shadow)
        update();
}

void ChatMessageWidget::setBodyByUser(bool own)
{
    m_textBody->setProperty(kBodyByUserProperty, own);
    repolish(m_frame);
    m_textBody->update();
}

// Fills the bubble's background with a translucent grey, holds it for kFlashHoldMs and then lets
// updateBgColor fade it. Calling it again during a fade restores the full colour and restarts the
// hold.
void ChatMessageWidget::highlight()
{
    QPalette flash = palette();
    // The colour is set for the active, inactive and disabled groups alike, so the flash looks the
    // same if the window loses the focus halfway.
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        flash.setColor(QPalette::ColorGroup(group), QPalette::Window, kFlashColor);
    setPalette(flash);
    setAutoFillBackground(true);
    m_flashTimer.start(kFlashHoldMs);
}

// Runs once per timer step. The alpha goes from 80 to 70 and so on, and reaches 0 at the eighth
// step; the ninth finds it at 0 and does not start the timer again. The lower bound of 0 matters
// if the start value is no multiple of the step.
void ChatMessageWidget::updateBgColor()
{
    QColor color = palette().color(QPalette::Window);
    if (color.alpha() > 0) {
        color.setAlpha(qMax(0, color.alpha() - kFlashAlphaStep));
        m_flashTimer.start(kFlashStepMs);
    }
    QPalette faded = palette();
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        faded.setColor(QPalette::ColorGroup(group), QPalette::Window, color);
    setPalette(faded);
}

void ChatMessageWidget::updateBubbleShadowColor()
{
    if (!m_shadow)
        return;
    m_shadow->setColor(ThemeHandler::instance()->getColor(kShadowColor));
    update();
}

// Resumes a video's moving preview when the bubble comes into view; widgetIsNotVisible pauses it.
// Other kinds, GIFs included, are not affected by either call.
void ChatMessageWidget::widgetIsVisible()
{
    if (m_thumbnail && fileType() == MessageFileType::Video)
        m_thumbnail->continueVideoGif();
}

void ChatMessageWidget::widgetIsNotVisible()
{
    if (m_thumbnail && fileType() == MessageFileType::Video)
        m_thumbnail->pauseGif();
}

// Passes the request to the row that shows the file, which decides whether its settings permit the
// download. Voice messages are not covered here.
void ChatMessageWidget::startDownloadIfAllowed()
{
    switch (fileType()) {
    case MessageFileType::Image:
    case MessageFileType::Video:
    case MessageFileType::Gif:
        if (m_thumbnail)
            m_thumbnail->startDownloadIfAllowed();
        break;
    case MessageFileType::Other:
        if (m_otherFile)
            m_otherFile->checkAutoDownload();
        break;
    default:
        break;
    }
}

// Asks the file row. Voice messages and messages without a file give false, which also keeps the
// save and location entries out of their menu.
bool ChatMessageWidget::isFileDownloaded() const
{
    switch (fileType()) {
    case MessageFileType::Image:
    case MessageFileType::Video:
    case MessageFileType::Gif:
        return m_thumbnail && m_thumbnail->isFileDownloaded();
    case MessageFileType::Other:
        return m_otherFile && m_otherFile->isDownloaded();
    default:
        return false;
    }
}

// With zeroWhenNone set, the stored second is given only if a view has been counted at some time;
// until then the answer is 0. Without it the stored second is given as it is.
qint64 ChatMessageWidget::lastViewCountTime(bool zeroWhenNone) const
{
    if (zeroWhenNone && !m_viewCounted)
        return 0;
    return m_lastCountedViewSecond;
}

// The counted flag is raised and not lowered again: a later call with counted false moves the time
// but keeps the fact that a view was counted.
void ChatMessageWidget::setLastViewCountTime(qint64 second, bool counted)
{
    m_lastCountedViewSecond = second;
    if (counted)
        m_viewCounted = true;
}

// ---- Menu and actions -------------------------------------------------------------------------

void ChatMessageWidget::contextMenuEvent(QContextMenuEvent *event)
{
    // The bubble opens no menu by itself, because whether the user may delete the message is
    // decided elsewhere. The receiver answers by calling showContextMenu, and has to do so during
    // this signal, as the event ends with the handler.
    emit contextMenuInitiated(event, m_message);
}

// Fills the menu for the present state of the message and runs it at the pointer. exec returns
// when the menu closes, and the chosen action's slot has been called by then.
void ChatMessageWidget::showContextMenu(QContextMenuEvent *event, bool canDelete)
{
    buildContextMenu(m_message.majorType(), m_message.minorType(), m_message.userId(), canDelete);
    m_contextMenu->exec(event->globalPos());
}

QList<QAction *> ChatMessageWidget::menuActions() const
{
    return m_contextMenu ? m_contextMenu->actions() : QList<QAction *>();
}

// Fills the menu afresh at each opening, because state, selection and download may have changed
// since the last one. An unsent message can be cancelled and a failed one also resent; sent and
// seen ones get reply, forward and the entries that depend on ownership and file. A copy entry
// follows in any state, except for control messages, which return before it.
void ChatMessageWidget::buildContextMenu(int majorType, int minorType, const QString &userId, bool canDelete)
{
    if (!m_contextMenu)
        createContextMenu();
    m_contextMenu->clear();
    // Delete can qualify twice, as the user's own message and through canDelete. The test keeps it
    // a single entry in its first position.
    const auto add = [this](QAction *action) {
        if (!m_contextMenu->actions().contains(action))
            m_contextMenu->addAction(action);
    };
    if (majorType == MessageMajorType::ControlMessage) {
        add(m_replyAction);
        if (canDelete)
            add(m_deleteAction);
        return;
    }
    switch (m_message.state()) {
    case MessageState::NotSent:
        add(m_cancelSendAction);
        break;
    case MessageState::Sent:
    case MessageState::Seen: {
        // A channel post can be answered only if it is the user's own; in other chats any message
        // can.
        if (majorType != MessageMajorType::ChannelChat || m_direction == 0)
            add(m_replyAction);
        add(m_forwardAction);
        const int type = fileType();
        if (majorType != MessageMajorType::Bot && isOwnUser(userId)) {
            add(m_deleteAction);
            // Text and files other than voice can be edited, the latter for their caption. A
            // forwarded message cannot, even though the user sent it.
            const bool editable = minorType == MessageMinorType::Text
                                  || (minorType == MessageMinorType::File && type != MessageFileType::PushToTalk);
            if (!m_message.isForwarded() && editable)
                add(m_editAction);
        }
        if (canDelete)
            add(m_deleteAction);
        if (minorType == MessageMinorType::File && type != MessageFileType::PushToTalk && isFileDownloaded()) {
            add(m_saveAsAction);
            add(m_openLocationAction);
        }
        break;
    }
    case MessageState::Failedsend:
        add(m_resendAction);
        add(m_cancelSendAction);
        break;
    default:
        break;
    }
    // A selection takes precedence, so at most one copy entry is offered. A message without text,
    // such as a picture with no caption, gets none.
    if (m_textBody->textCursor().hasSelection())
        add(m_copySelectionAction);
    else if (!m_textBody->getText(0, -1).isEmpty())
        add(m_copyTextAction);
}

void ChatMessageWidget::replyMessage()
{
    emit replyMessage(m_message);
}

void ChatMessageWidget::editMessage()
{
    emit editMessage(m_message);
}

void ChatMessageWidget::deleteMsg()
{
    emit deleteMessageSignal(m_message);
}

void ChatMessageWidget::copySelectedText()
{
    m_textBody->copyToClipboard();
}

// Uses the same copy call as copySelectedText. The selection is dropped first, since with one in
// place both entries would copy the same part.
void ChatMessageWidget::copyText()
{
    QTextCursor none = m_textBody->textCursor();
    none.clearSelection();
    m_textBody->setTextCursor(none);
    m_textBody->copyToClipboard();
}

void ChatMessageWidget::forwardMsg()
{
    // The reply ids are cleared on a copy, so the forwarded message answers nothing in its new
    // chat while this bubble's message keeps its quote.
    Message copy = m_message;
    copy.setReplyOnMessageId(QString());
    copy.setReplyOnThreadId(QString());
    emit forwardMessage({copy});
}

// An upload is stopped by its local path before the signal goes out, so it is not left running for
// a message that its receiver may drop.
void ChatMessageWidget::cancelSend()
{
    if (m_message.minorType() == MessageMinorType::File)
        UploadManager::instance()->cancelUpload(FileMessage(m_message).getFilePath());
    emit cancelSendSignal(m_message);
}

// Hands the stored message to the core as it stands, with its id unchanged.
void ChatMessageWidget::resendMessage()
{
    emit command(CMD_SendMessage, QVariant::fromValue(m_message));
}

// Finds the file's path through the row that shows it. Voice messages and messages without a file
// give an empty path, for which saveFile and showOnExplorer do nothing.
QString ChatMessageWidget::localFilePath() const
{
    switch (fileType()) {
    case MessageFileType::Image:
    case MessageFileType::Video:
    case MessageFileType::Gif:
        return m_thumbnail ? m_thumbnail->filePath() : QString();
    case MessageFileType::Other:
        return m_otherFile ? m_otherFile->downloadStatus().filePath() : QString();
    default:
        return QString();
    }
}

void ChatMessageWidget::saveAs()
{
    saveFile(localFilePath());
}

void ChatMessageWidget::openFileLocation()
{
    showOnExplorer(localFilePath());
}

// An empty chooser restores the platform's dialog. The setting holds for all bubbles until it is
// replaced.
void ChatMessageWidget::setSavePathChooser(const SavePathChooser &chooser)
{
    savePathChooser() = chooser ? chooser : SavePathChooser(askWithFileDialog);
}

// Takes the part after the last dot: report.final.pdf gives *.pdf, and a name without a dot gives
// a bare *.
QString ChatMessageWidget::saveFilter(const QString &fileName)
{
    const QStringList parts = fileName.split(QLatin1Char('.'));
    return QStringLiteral("*") + (parts.size() < 2 ? QString() : QLatin1Char('.') + parts.last());
}

// Copies in pieces of one mebibyte, so a large file does not have to fit in memory; 2.5 MiB take
// three reads. The result is true only if the whole file was written and put in place.
bool ChatMessageWidget::copyFileOver(const QString &source, const QString &target)
{
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        return false;
    // The copy is written beside the target and takes its name only once it is whole, so a
    // failure leaves the file the user chose to replace as it was.
    QSaveFile output(target);
    if (!output.open(QIODevice::WriteOnly))
        return false;
    constexpr qint64 kChunk = 1 << 20;
    while (!input.atEnd()) {
        const QByteArray chunk = input.read(kChunk);
        if (chunk.isEmpty() && input.error() != QFileDevice::NoError) {
            // After cancelWriting, commit discards the temporary file and returns false. Read
            // errors, write errors and success therefore all leave through the one return below.
            output.cancelWriting();
            break;
        }
        if (output.write(chunk) != chunk.size()) {
            output.cancelWriting();
            break;
        }
    }
    return output.commit();
}

// Asks for a target with the current path as the suggestion, then copies. A file without a local
// path and a cancelled dialog both end quietly; a failed copy is reported in a toast.
void ChatMessageWidget::saveFile(const QString &path)
{
    if (path.isEmpty())
        return;
    const QString target =
        savePathChooser()(this, kSaveAsCaption, path, saveFilter(FileMessage(m_message).getFileName()));
    if (target.isEmpty())
        return;
    if (!copyFileOver(path, target))
        ToastMessage::instance()->showMessage(tr("_saveAsFailed"));
}

void ChatMessageWidget::showOnExplorer(const QString &path)
{
    if (path.isEmpty())
        return;
    // The opener has to outlive this call. As a child of the bubble it is deleted with the bubble
    // at the latest.
    auto *opener = new FileLocationOpener(this);
    opener->show(path);
}

// MessageLinks sorts the link. Those meant for the program go to the core as a lookup, others open
// on the desktop, and the rest do nothing.
void ChatMessageWidget::linkActivated(const QUrl &url)
{
    switch (MessageLinks::actionFor(url)) {
    case MessageLinks::Action::LookUp:
        emit command(CMD_Lookup, QVariant(url.toString()));
        break;
    case MessageLinks::Action::OpenOnDesktop:
        QDesktopServices::openUrl(url);
        break;
    case MessageLinks::Action::Ignore:
        break;
    }
}

void ChatMessageWidget::avatarClicked()
{
    emit command(CMD_UserOpenProfile, QVariant(m_message.userId()));
}

// Changes the shown and stored count at once, without waiting for an answer: from 5, a like gives
// 6 and its withdrawal 4, and a count of 0 does not go below zero. A later setLikeViewCounts
// replaces the number.
void ChatMessageWidget::likeButtonClicked(bool checked)
{
    const int stored = m_message.likes();
    const int likes = checked ? stored + 1 : (stored > 0 ? stored - 1 : 0);
    m_message.setLikes(likes);
    if (m_likeCountLabel)
        m_likeCountLabel->setText(formatCount(likes));
    // A post forwarded from a channel is liked where it was posted.
    emit likeStatusChange(isFromChannel() ? m_message.forwardMessageId() : m_message.messageId(), checked);
}

void ChatMessageWidget::showOnViewer(const QString &filepath)
{
    Viewer::instance()->showImage(filepath);
}

void ChatMessageWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // Left to the board under the bubble (its drag selection), except the forward button.
    if (event->button() == Qt::ForwardButton) {
        event->accept();
        return;
    }
    event->ignore();
}

// Paints the bubble's own background and then the shadow. Qt paints a parent before its children,
// so the frame afterwards covers the middle of the shadow and leaves its rim visible.
void ChatMessageWidget::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    if (!m_shadow || m_frame->isHidden())
        return;
    // The frame's style-sheet background is the shape: its corners and translucency cast the
    // shadow, as they did under the effect.
    const QString shapeKey = m_frame->objectName() + QLatin1Char('/') + frameType();
    m_shadow->paint(painter, m_frame->geometry(), shapeKey, [this](QPainter &shape, const QRect &rect) {
        QStyleOption frameOption;
        frameOption.initFrom(m_frame);
        // The shape is drawn into the rectangle that the shadow painter asks for, which need not
        // be where the frame stands in the bubble.
        frameOption.rect = rect;
        m_frame->style()->drawPrimitive(QStyle::PE_Widget, &frameOption, &shape, m_frame);
    });
}

// Repaints the bubble whenever the frame moves, changes size or appears, since the shadow lies
// outside the area the frame repaints itself. Events are watched and passed on, so the frame still
// handles them.
bool ChatMessageWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_frame) {
        switch (event->type()) {
        case QEvent::StyleChange:
            // Another style sheet may draw the frames otherwise: their shadows are made again.
            ShadowPainter::clearCache();
            update();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            update();
            break;
        default:
            break;
        }
    }
    return UploaderWidget::eventFilter(watched, event);
}

// ---- Upload bubble ----------------------------------------------------------------------------

Message ChatMessageWidget::setUploadRequest(const UploadRequest &request, const QString &chatId, int majorType,
                                            const QString &text, const Message &replied)
{
    // The base class takes the request first, because buildFileBody reads it back through
    // uploadRequest when it creates the file row.
    UploaderWidget::setUploadRequest(request);
    Message message;
    message.setFrom(chatId);
    message.setMajorType(majorType);
    message.setMinorType(MessageMinorType::File);
    message.setMessageBody(text);
    message.setFileInfo(request.fileMessage());
    message.setSendTimeToNow();
    message.setUserId(Globals::userName());
    // The id is generated before the message is stored, so the bubble, its signals and the message
    // returned to the caller all carry the same one.
    message.generateMessageId();
    message.setState(MessageState::NotSent);
    if (!replied.isEmpty()) {
        // The message gets the ids of the one it answers, and the bubble gets the visible quote.
        // The quote has to exist before buildContent, which places it.
        message.setReplyOnMessageId(replied.messageId());
        message.setReplyOnThreadId(replied.from());
        setReplyMessage(true, replied);
    }
    setDirection(0);
    setMessage(message);
    setTime(message.sendTimeInGmt());
    buildContent(true);
    updateSizes();
    return m_message;
}

// Joins a file row's result signals to the bubble, which adds its message or itself before passing
// them on. The location and sticker rows upload nothing and are not connected.
void ChatMessageWidget::connectUploadBody(UploaderWidget *body)
{
    // Every kind of file body ends its upload the same two ways.
    connect(body, &UploaderWidget::sendMessage, this, &ChatMessageWidget::sendUploadedFile);
    connect(body, &UploaderWidget::uploadError, this, &ChatMessageWidget::uploadFailed);
}

void ChatMessageWidget::sendUploadedFile(const FileMessage &fMsg)
{
    // The file details from the finished upload go into the stored message before it is sent on,
    // so the signal carries them and later reads of this bubble see them too.
    m_message.setFileInfo(fMsg);
    emit sendXMPPMessage(m_message);
}

// Records the file details a picture or file row reports, then announces the message with them.
// Voice rows are not connected to this slot.
void ChatMessageWidget::setFilePathForMessage(const FileMessage &fMessage)
{
    m_message.setFileInfo(fMessage);
    emit setFilePath(m_message);
}

// The bubble passes itself along with the code, so the receiver can tell which of several uploads
// failed.
void ChatMessageWidget::uploadFailed(int errorCode)
{
    emit uploadError(this, errorCode);
}
