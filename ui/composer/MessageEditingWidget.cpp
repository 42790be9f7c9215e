/*
 * Turns typing, keys and button presses into signals for the owner and works out how tall the bar
 * must be. A text change picks m_mode, and the next press of the send button reads it to either
 * leave the input showing or start a recording. Releasing the button emits stopRecording or
 * cancelRecording, which also drive m_voiceCapture; a finished recording comes back through
 * recordFinished and leaves as sendPushtoTalk. Changes of page, input height or stacked bars emit
 * reArrang, which only announces them: the new height is applied when updateHeight is called.
 */
#include "composer/MessageEditingWidget.h"

#include "composer/RecordWidget.h"
#include "composer/SendRecordButton.h"
#include "composer/media/CaptureSource.h"
#include "composer/media/OpenAlCaptureSource.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/LanguageManager.h"
#include "kit/ShadowPainter.h"
#include "kit/ThemeHandler.h"
#include "kit/ToastMessage.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialRole.h"

#include <QKeyEvent>
#include <QPainter>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QVariant>

namespace {

const QString kSendIconRtl = QStringLiteral(":/Images/ic_send_colored.png");
const QString kSendIconLtr = QStringLiteral(":/Images/ic_send_colored_LTR.png");
const QString kMicIcon = QStringLiteral(":/Images/ic_mic.png");
const QString kAttachIcon = QStringLiteral(":/Images/ic_attach.png");
const QString kPollIcon = QStringLiteral(":/Images/ic_create_poll.png");
const QString kEmojiIcon = QStringLiteral(":/Images/ic_emoji.png");
const char kSendRecordButtonName[] = "sendRecordButton";
const char kShadowColor[] = "message_editing_shadow_color";
const char kFrameName[] = "MessageEditingWidget";
const char kBackgroundColor[] = "conversation_page_footer_color";
const char kStateProperty[] = "state";
const QString kRegularState = QStringLiteral("Regular");

// The recording format of voice messages peers play.
constexpr int kSampleRate = 44100;
constexpr int kChannels = 1;
constexpr int kBitsPerSample = 16;
constexpr int kBitRate = 64000;

constexpr int kButtonSize = 32;
constexpr int kIconSize = 24;
constexpr int kOuterMargin = 10;
constexpr int kRowMargin = 2;
constexpr int kRowSpacing = 2;
constexpr int kCornerRadius = 16;
constexpr double kShadowBlur = 5;
constexpr double kDimmedAlpha = 0.7;
// Plain pixels: the input stops growing here and scrolls.
constexpr int kInputMaxHeight = 200;
constexpr int kInputPadding = 8;

enum Page { InputPage = 0, RecordPage = 1 };

} // namespace

MessageEditingWidget::MessageEditingWidget(QWidget *parent)
    : MessageEditingWidget(parent, std::make_unique<OpenAlCaptureSource>())
{
}

MessageEditingWidget::MessageEditingWidget(QWidget *parent, std::unique_ptr<CaptureSource> source)
    : QWidget(parent), m_input(nullptr), m_micIconPath(kMicIcon), m_voiceCapture(std::move(source))
{
    LanguageManager::setLayoutDirection(this);
    m_sendIconPath = LanguageManager::instance()->language() == LanguageManager::Persian ? kSendIconRtl : kSendIconLtr;

    m_pollButton = makeIconButton(kPollIcon);
    connect(m_pollButton, &QAbstractButton::clicked, this, &MessageEditingWidget::pollBtnClicked);
    // The order matters: setUpLayout places the input and the buttons, so they must have been set
    // up by then, the poll button above included.
    setUpInput();
    setUpButtons();
    setUpLayout();

    // These signals are both news for the owner and the commands to the capture. recordBtnReleased
    // only emits them, so without these connections a recording would go on after the button is
    // released.
    connect(this, &MessageEditingWidget::stopRecording, &m_voiceCapture, &VoiceCapture::stopRecording);
    connect(this, &MessageEditingWidget::cancelRecording, &m_voiceCapture, &VoiceCapture::cancelRecording);
    connect(&m_voiceCapture, &VoiceCapture::recordFinished, this, &MessageEditingWidget::recordFinished);
    connect(&m_voiceCapture, &VoiceCapture::captureError, this, &MessageEditingWidget::recordingError);
}

MessageEditingWidget::~MessageEditingWidget()
{
    // The input is a member and goes before the widget's children: nothing it does while it
    // goes (a hide, the page stack losing it) may reach this half-destroyed bar or its owner.
    m_input.removeEventFilter(this);
    disconnect(&m_input, nullptr, this, nullptr);
    // The page stack outlives the input and is still connected to reArrang; blocking this object's
    // signals keeps its page change from reaching the owner.
    blockSignals(true);
}

QtMaterialIconButton *MessageEditingWidget::makeIconButton(const QString &iconPath)
{
    auto *button = new QtMaterialIconButton(iconPath, this);
    button->setIconSize(scale(QSize(kIconSize, kIconSize)));
    button->setRole(QtMaterialRole::Text);
    button->setRippleEnabled(false);
    button->setFixedSize(scale(kButtonSize), scale(kButtonSize));
    return button;
}

void MessageEditingWidget::setUpInput()
{
    m_input.setParent(this);
    m_input.setObjectName(QStringLiteral("ChatWindowMessageInput"));
    m_input.setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    m_input.setPlaceholderText(tr("compose message..."));
    m_input.setFixedHeight(NORMAL_FONT_SIZE + kInputPadding);
    m_input.setMaxHeight(kInputMaxHeight);
    m_input.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_input.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_input.installEventFilter(this);
    connect(&m_input, &CustomTextEdit::upKeyPressed, this, &MessageEditingWidget::onUpKeyPressed);
    connect(&m_input, &CustomTextEdit::escapePressed, this, &MessageEditingWidget::escapePressed);
    // Connected before inputTextChanged on purpose to keep: slots run in the order they were
    // connected, so m_mode and the icon are already up to date when the owner hears of the change.
    connect(&m_input, &QTextEdit::textChanged, this, &MessageEditingWidget::textChanged);
    connect(&m_input, &QTextEdit::textChanged, this, &MessageEditingWidget::inputTextChanged);
    connect(&m_input, &CustomTextEdit::sendMessage, this, &MessageEditingWidget::sendMessage);
    connect(&m_input, &CustomTextEdit::heightChanged, this, &MessageEditingWidget::reArrang);
    connect(&m_input, &CustomTextEdit::mouseEntered, this, &MessageEditingWidget::hideEmojiWidget);
    connect(&m_input, &CustomTextEdit::clipboardData, this, &MessageEditingWidget::clipboardData);
    connect(&m_input, &CustomTextEdit::clipboardImageData, this, &MessageEditingWidget::clipboardImageData);
}

void MessageEditingWidget::setUpButtons()
{
    m_sendRecordButton = new SendRecordButton(this);
    m_sendRecordButton->setObjectName(QLatin1String(kSendRecordButtonName));
    m_sendRecordButton->setIconPath(m_micIconPath);
    m_sendRecordButton->setIconSize(scale(QSize(kIconSize, kIconSize)));
    m_sendRecordButton->setFixedSize(scale(kButtonSize), scale(kButtonSize));
    // The bar has not been laid out yet, so this rectangle is provisional; resizeEvent hands over
    // the current one.
    m_sendRecordButton->setValidRec(geometry());
    connect(m_sendRecordButton, &QAbstractButton::clicked, this, &MessageEditingWidget::sendMessage);
    // A hold runs through three of these connections: pressed starts the recording, AreaIsValid
    // updates the flag that says whether a release keeps it, and releaseoutSide ends it according
    // to that flag.
    connect(m_sendRecordButton, &QAbstractButton::pressed, this, &MessageEditingWidget::sendRecordBtnPressed);
    connect(m_sendRecordButton, &SendRecordButton::releaseoutSide, this, &MessageEditingWidget::recordBtnReleased);
    connect(m_sendRecordButton, &QtMaterialIconButton::mouseEntered, this, &MessageEditingWidget::hideEmojiWidget);
    connect(m_sendRecordButton, &SendRecordButton::AreaIsValid, this, &MessageEditingWidget::setResetSendRecordFlag);

    m_emojiButton = makeIconButton(kEmojiIcon);
    connect(m_emojiButton, &QAbstractButton::clicked, this, &MessageEditingWidget::showEmojiWidget);
    connect(m_emojiButton, &QtMaterialIconButton::mouseEntered, this, &MessageEditingWidget::showEmojiWidget);

    m_attachButton = makeIconButton(kAttachIcon);
    connect(m_attachButton, &QAbstractButton::clicked, this, &MessageEditingWidget::attachBtnClicked);
}

// The expanding spacer above the button takes the spare height, so the button stays at the bottom
// edge while the input beside it grows.
void MessageEditingWidget::addButtonColumn(QWidget *button)
{
    auto *column = new QVBoxLayout;
    column->addItem(new QSpacerItem(1, 1, QSizePolicy::Preferred, QSizePolicy::Expanding));
    column->addWidget(button);
    m_rowLayout.addLayout(column);
}

void MessageEditingWidget::setUpLayout()
{
    m_recordWidget = new RecordWidget(this);
    m_recordWidget->hide();

    m_rowLayout.setAlignment(Qt::AlignBottom);
    m_rowLayout.setContentsMargins(scale(kRowMargin), scale(kRowMargin), scale(kRowMargin), scale(kRowMargin));
    m_rowLayout.setSpacing(scale(kRowSpacing));
    addButtonColumn(m_attachButton);
    m_pages = new QStackedWidget(this);
    // The input and the recording strip are measured differently, so a switch of page may call for
    // a new height.
    connect(m_pages, &QStackedWidget::currentChanged, this, &MessageEditingWidget::reArrang);
    // The pages must be added in the order of the Page enum: setCurrentIndex and measuredHeight
    // use its values as stack indexes. The stack becomes the input's parent, but the input is a
    // member and is destroyed first, which takes it out of the stack before the stack deletes its
    // children.
    m_pages->addWidget(&m_input);
    m_pages->addWidget(m_recordWidget);
    m_rowLayout.addWidget(m_pages);
    addButtonColumn(m_pollButton);
    addButtonColumn(m_emojiButton);
    addButtonColumn(m_sendRecordButton);
    m_emojiButton->raise();

    m_frameLayout.setSpacing(0);
    m_frameLayout.setContentsMargins(0, 0, 0, 0);
    // The row has a widget of its own so that setInputRowVisible can hide the input and the
    // buttons in one go while the bars stacked in m_frameLayout stay. Both layouts are members and
    // are destroyed before the widgets they are set on.
    m_rowContainer = new QWidget;
    m_rowContainer->setLayout(&m_rowLayout);
    m_frameLayout.addWidget(m_rowContainer);

    m_shadow = std::make_unique<ShadowPainter>(QPointF(0, 0), kShadowBlur * uiScaleFactor,
                                               ThemeHandler::instance()->getColor(QLatin1String(kShadowColor)),
                                               scale(kCornerRadius));
    connect(ThemeHandler::instance(), &ThemeHandler::cssUpdated, this, &MessageEditingWidget::updateTheme);

    m_frame = new QWidget(this);
    m_frame->setObjectName(QLatin1String(kFrameName));
    m_frame->setLayout(&m_frameLayout);
    // The frame is a plain QWidget that paints no background of its own; the filter draws it when
    // the frame's paint event arrives.
    m_frame->installEventFilter(this);

    m_outerLayout = new QHBoxLayout;
    m_outerLayout->setSpacing(0);
    m_outerLayout->setContentsMargins(scale(kOuterMargin), scale(kOuterMargin), scale(kOuterMargin),
                                      scale(kOuterMargin));
    m_outerLayout->addWidget(m_frame);
    setLayout(m_outerLayout);
}

// The event filter is what turns a later show, hide or resize of the bar into reArrang. The list
// holds guarded pointers, so a deleted bar leaves a null entry, which measuredHeight skips.
void MessageEditingWidget::addTopWidget(QWidget *widget)
{
    widget->installEventFilter(this);
    m_topWidgets.append(widget);
    m_frameLayout.insertWidget(0, widget);
}

void MessageEditingWidget::updateHeight()
{
    setFixedHeight(measuredHeight());
}

// Adds the margins to the taller of the button and the current page, then adds the bars. At a
// scale of 1, an input 40 high gives 40 + 20 + 4 = 64, and a bar of 50 over it makes 114. An input
// of 20 counts as 32, the button's height. With the row hidden, the same bar gives 20 + 50 = 70.
int MessageEditingWidget::measuredHeight() const
{
    int height = 0;
    if (m_rowContainer->isHidden()) {
        // Only the bars over it show (a blocked partner's chat).
        height = 2 * scale(kOuterMargin);
    } else if (m_pages->currentIndex() == RecordPage) {
        // Brings the strip to its size hint first, since the height read on the next line is its
        // actual one.
        m_recordWidget->adjustSize();
        height = qMax(m_recordWidget->height(), scale(kButtonSize)) + 2 * scale(kOuterMargin);
    } else {
        height = qMax(m_input.height(), scale(kButtonSize)) + 2 * scale(kOuterMargin) + 2 * scale(kRowMargin);
    }
    // isHidden tells whether a bar was itself hidden, not whether it is on screen, so the sum is
    // also right while the window is not shown.
    for (const QPointer<QWidget> &widget : qAsConst(m_topWidgets)) {
        if (widget && !widget->isHidden())
            height += widget->height();
    }
    return height;
}

void MessageEditingWidget::setInputRowVisible(bool visible)
{
    // The two differ when the row is already as asked: for a visible row, isHidden is false and
    // visible is true, so there is nothing to do.
    if (m_rowContainer->isHidden() != visible)
        return;
    m_rowContainer->setVisible(visible);
    // Asks for a new arrangement only if the measure really differs from the present height.
    if (measuredHeight() != height())
        emit reArrang();
}

void MessageEditingWidget::showPollButton()
{
    m_pollButton->show();
}

void MessageEditingWidget::hidePollButton()
{
    m_pollButton->hide();
}

void MessageEditingWidget::setForceSendState(bool force)
{
    m_forceSend = force;
}

void MessageEditingWidget::insertTag(const QString &text)
{
    m_input.insertPlainText(text);
    m_input.adjustHeight();
    m_input.setFocus(Qt::OtherFocusReason);
}

void MessageEditingWidget::forwardKeyPress(QKeyEvent *event)
{
    m_input.forwardKeyPress(event);
}

void MessageEditingWidget::focusInput()
{
    m_input.setFocus(Qt::OtherFocusReason);
}

void MessageEditingWidget::clearInput()
{
    m_input.clear();
    m_input.adjustHeight();
}

void MessageEditingWidget::setInputText(const QString &text)
{
    m_input.setMessageText(text);
}

void MessageEditingWidget::moveCursorToEnd()
{
    // textCursor returns a copy, so the move shows only once the cursor is set back on the input.
    QTextCursor cursor = m_input.textCursor();
    if (cursor.movePosition(QTextCursor::End))
        m_input.setTextCursor(cursor);
}

QString MessageEditingWidget::trimmedMessage() const
{
    return m_input.getMessage().trimmed();
}

QString MessageEditingWidget::trimmedPlainText() const
{
    return m_input.getText(0, -1).trimmed();
}

bool MessageEditingWidget::isInputEmpty() const
{
    return m_input.isMessageEmpty();
}

// Icon, role and m_mode change together, because sendRecordBtnPressed trusts m_mode to decide
// whether a press records. With m_forceSend set, even an empty input gives SendMode.
void MessageEditingWidget::textChanged()
{
    // White space counts: the button offers to send whatever the user typed.
    if (!m_input.document()->isEmpty() || m_forceSend) {
        m_sendRecordButton->setIconPath(m_sendIconPath);
        m_sendRecordButton->setRole(QtMaterialRole::Primary);
        m_mode = SendMode;
    } else {
        m_sendRecordButton->setIconPath(m_micIconPath);
        m_sendRecordButton->setRole(QtMaterialRole::Text);
        m_mode = RecordMode;
    }
}

void MessageEditingWidget::updateForDraft()
{
    m_input.update();
    m_input.adjustHeight();
    update();
}

// In SendMode a press only makes sure the input page is up; the sending comes from the button's
// clicked signal. In RecordMode the strip is shown, which restarts its clock, and the capture
// begins.
void MessageEditingWidget::sendRecordBtnPressed()
{
    if (m_mode != RecordMode) {
        m_pages->setCurrentIndex(InputPage);
        return;
    }
    m_pages->setCurrentIndex(RecordPage);
    m_voiceCapture.startRecording(kSampleRate, kChannels, kBitsPerSample, kBitRate);
    // A new hold counts as inside until AreaIsValid says otherwise. Without the reset, the false
    // left by a cancelled hold could cancel this one too.
    m_releaseInside = true;
}

// Reads the flag last set by the press or by AreaIsValid. Going back to the input page hides the
// strip, which stops its timer, and emits reArrang through the stack. recordingError uses the same
// path.
void MessageEditingWidget::recordBtnReleased()
{
    if (m_releaseInside)
        emit stopRecording();
    else
        emit cancelRecording();
    m_pages->setCurrentIndex(InputPage);
}

void MessageEditingWidget::setResetSendRecordFlag(bool send)
{
    // The flag and the strip's hint must agree, so that the user sees what letting go would do.
    m_releaseInside = send;
    m_recordWidget->setRecordFlag(send);
}

// Holds until the next textChanged, which works the mode out again from the text and m_forceSend.
void MessageEditingWidget::setSendState()
{
    m_mode = SendMode;
    m_sendRecordButton->setIconPath(m_sendIconPath);
}

void MessageEditingWidget::recordFinished(const QString &filePath, int pttDuration)
{
    emit sendPushtoTalk(filePath, pttDuration);
}

void MessageEditingWidget::recordingError()
{
    // An error ends the hold just as a release does, so the strip does not stay up with its clock
    // running.
    recordBtnReleased();
    ToastMessage::instance()->showMessage(tr("_noMicMessage"));
}

void MessageEditingWidget::updateTheme()
{
    // The shadow is handed its colour and needs the new one; the frame's background colour is
    // looked up at each paint, so a repaint is enough for it.
    m_shadow->setColor(ThemeHandler::instance()->getColor(QLatin1String(kShadowColor)));
    update();
}

// Watches the frame, the input and the stacked bars. The frame's events are dealt with first and
// return early, so showing or hiding the frame does not emit reArrang.
bool MessageEditingWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_frame) {
        if (event->type() == QEvent::Paint)
            paintFrame();
        // The shadow lies around the frame, on this bar.
        else if (ShadowPainter::movesShadow(event))
            update();
        return false;
    }
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
        emit reArrang();
    // A bar over the input that grew or shrank (a bot's keyboard with fewer rows) changes
    // the composer's height; a change of width alone changes nothing.
    else if (event->type() == QEvent::Resize && watched != &m_input && measuredHeight() != height())
        emit reArrang();
    if (watched == &m_input && event->type() == QEvent::KeyPress)
        handleVerticalKey(static_cast<const QKeyEvent *>(event));
    // Nothing is swallowed: the input still receives the key and moves its cursor between inner
    // lines as usual.
    return false;
}

// Works in steps. With the cursor in the middle of the first line, one Up moves it to the start of
// the text, and the next Up finds it there and emits upKeyPressed. Down does the same towards the
// end. Shift is left alone because it extends the selection.
void MessageEditingWidget::handleVerticalKey(const QKeyEvent *event)
{
    if (event->modifiers() & Qt::ShiftModifier)
        return;
    const bool up = event->key() == Qt::Key_Up;
    if (!up && event->key() != Qt::Key_Down)
        return;
    // The input's own: it asks to edit the last message sent.
    if (m_input.isEditRequest(event))
        return;
    const QTextCursor cursor = m_input.textCursor();
    // True at the limit in the key's direction, which for Up is the start of the text.
    const bool atEnd = up ? cursor.atStart() : cursor.atEnd();
    if (atEnd) {
        if (up)
            emit upKeyPressed();
        else
            emit downKeyPressed();
        return;
    }
    // On the first (last) visual line the key jumps to the text's start (end) first.
    const QTextBlock edgeBlock = up ? m_input.document()->firstBlock() : m_input.document()->lastBlock();
    // The probe is a copy, so trying the move does not disturb the input. A paragraph may wrap: on
    // the second visual line of the first block Up succeeds, and the move is left to the input.
    QTextCursor probe = cursor;
    if (cursor.block() == edgeBlock && !probe.movePosition(up ? QTextCursor::Up : QTextCursor::Down)) {
        QTextCursor moved = cursor;
        moved.movePosition(up ? QTextCursor::Start : QTextCursor::End);
        m_input.setTextCursor(moved);
    }
}

void MessageEditingWidget::paintFrame()
{
    // A painter may be opened on the frame only while its paint event is being delivered, so this
    // must be called from that branch of eventFilter.
    QPainter painter(m_frame);
    drawFrameShape(painter, m_frame->rect());
}

// Serves both the frame and the shadow, so the two outlines match. It sets the pen, opacity and
// antialiasing itself because it is called with different painters.
void MessageEditingWidget::drawFrameShape(QPainter &painter, const QRect &rect)
{
    painter.setPen(Qt::NoPen);
    painter.setOpacity(1);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(ThemeHandler::instance()->getColor(QLatin1String(kBackgroundColor)));
    painter.drawRoundedRect(rect, scale(kCornerRadius), scale(kCornerRadius));
}

void MessageEditingWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A state other than "Regular", an unset one included, darkens the area behind the frame with
    // black at 0.7 opacity.
    const bool regular = property(kStateProperty).toString() == kRegularState;
    painter.fillRect(rect(), regular ? QColor(Qt::transparent) : QColor::fromRgbF(0, 0, 0, kDimmedAlpha));
    if (m_frame->isHidden())
        return;
    // The frame's geometry is in this bar's coordinates, as the painter is. Child widgets are
    // painted after their parent, so the frame covers the middle of the shadow.
    m_shadow->paint(painter, m_frame->geometry(), QLatin1String(kFrameName),
                    [](QPainter &shape, const QRect &rect) { drawFrameShape(shape, rect); });
}

void MessageEditingWidget::resizeEvent(QResizeEvent *event)
{
    m_sendRecordButton->setValidRec(geometry());
    QWidget::resizeEvent(event);
}
