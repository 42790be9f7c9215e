/*
 * Collects a new channel's details on one page and its members on a second, then sends the
 * creation as a command. Each change of the id withdraws the last verdict and restarts a timer;
 * when typing pauses, the id goes out for a check, and the answer returns through
 * setIdAvailability. Only an accepted id and a filled name let the Next button open the member
 * page. Creation has two steps: keepRequest copies the form, then sendKeptRequest adds the picture
 * addresses and emits the request, or dropKeptRequest discards it.
 */
#include "profiles/CreateChannel.h"

#include "kit/CustomLineEdit.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/IconButton.h"
#include "kit/LineEditWithEmoji.h"
#include "kit/PopupManager.h"
#include "kit/SlidingStackedWidget.h"
#include "kit/UiScale.h"
#include "kit/WaitingSpinnerWidget.h"
#include "kit/material/QtMaterialCheckBox.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "model/entity/ChannelIdAvailability.h"
#include "profiles/ChannelIdText.h"
#include "profiles/ContactSelect.h"
#include "profiles/EditorLook.h"
#include "runtime/Globals.h"

#include <QBoxLayout>
#include <QDir>
#include <QLabel>

namespace {

const QSize kInformationSize(350, 365);
constexpr int kSlideMs = 250;
const QString kFollowed = QStringLiteral("1");
const QString kReplyAllowed = QStringLiteral("1");
const QString kReplyNotAllowed = QStringLiteral("0");

} // namespace

CreateChannel::CreateChannel(QWidget *parent)
    : CreationForm(parent, {tr("_CreateChannel"), tr("_Ignore"), tr("_Next"), tr("_Back"), tr("_Create")},
                   kInformationSize, QDir::homePath(), "PrimaryColoredText")
{
    // Starting a running QTimer begins its interval again, so a burst of typing ends in one check,
    // kIdCheckDelayMs after the last letter.
    m_idTimer.setSingleShot(true);
    m_idTimer.setInterval(kIdCheckDelayMs);

    m_stack = new SlidingStackedWidget(this);
    m_stack->setSpeed(kSlideMs);
    m_stack->setAnimation(QEasingCurve::OutQuad);
    // The order of adding fixes the stack indexes that showPage relies on: 0 for the information
    // page, 1 for the member page.
    m_stack->addWidget(buildInformationPage());
    buildMemberPage();
    m_stack->addWidget(m_memberPage);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_stack);
    // The form is not visible yet, so this sets the page without a slide.
    showPage(InformationPage);

    connectCommonButtons();
    connect(m_id, &CustomLineEdit::stringChanged, this, &CreateChannel::iDTextChanged);
    connect(&m_idTimer, &QTimer::timeout, this, &CreateChannel::checkIDAvailability);
    connect(m_next, &QAbstractButton::clicked, this, &CreateChannel::nextClicked);
}

QWidget *CreateChannel::buildInformationPage()
{
    m_informationPage = new QWidget(this);
    QWidget *page = m_informationPage;
    QLabel *title = makeTitle(page);
    QLabel *subtitle = makeSubtitle(tr("_ChannelInformation"), page);
    makeNameFields(page, tr("_ChannelNameContain"), tr("_ChannelMottoContain"));
    m_id = new CustomLineEdit(tr("_ChannelIDContain"), page);
    // An id keeps its digits as typed: one read back with Persian digits names no channel.
    m_id->setFont(Fonts::getEngNumFont(NORMAL_FONT_SIZE, false));
    makeErrorLine(page);
    m_error->setFont(Fonts::getFont(SMALL_FONT_SIZE, false));
    m_spinner = new WaitingSpinnerWidget(m_error->parentWidget(), false, false);
    m_spinner->setFixedSize(scale(20), scale(20));
    m_spinner->setRoundness(100);
    m_spinner->setMinimumTrailOpacity(15);
    m_spinner->setTrailFadePercentage(70);
    m_spinner->setNumberOfLines(12);
    m_spinner->setLineLength(4);
    m_spinner->setLineWidth(4);
    m_spinner->setInnerRadius(6);
    m_spinner->setRevolutionsPerSecond(1);
    m_spinner->setColor(QColor(QStringLiteral("#527ea5")));
    m_replyAllowed = new QtMaterialCheckBox(page);
    m_replyAllowed->setText(tr("_ReplyAllowed"));
    m_replyAllowed->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    EditorLook::styleCheckBox(m_replyAllowed);
    makeInformationButtons(page);

    auto *nameColumn = new QVBoxLayout;
    nameColumn->setContentsMargins(0, 0, 0, 0);
    nameColumn->addSpacing(scale(30));
    nameColumn->addWidget(m_name);
    nameColumn->addSpacing(scale(30));
    QHBoxLayout *pictureRow = EditorLook::pictureRow(m_camera, nameColumn);
    auto *errorRow = new QHBoxLayout;
    errorRow->setContentsMargins(0, 0, 0, 0);
    errorRow->addWidget(m_error);
    errorRow->addWidget(m_spinner);
    // Takes up the spare width, so the spinner stays right beside the error text.
    errorRow->addStretch();
    auto *replyRow = new QHBoxLayout;
    replyRow->setContentsMargins(0, 0, 0, 0);
    replyRow->addWidget(m_replyAllowed);
    // The box paints its label at one end of its width and its square at the other: only
    // at its own width do the two stand together.
    replyRow->addStretch();
    QHBoxLayout *buttons = EditorLook::buttonRow(m_ignore, m_next, scale(10));

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(scale(18), scale(10), scale(18), scale(10));
    layout->setSpacing(0);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addLayout(pictureRow);
    layout->addWidget(m_description);
    layout->addWidget(m_id);
    layout->addLayout(errorRow);
    layout->addLayout(replyRow);
    layout->addStretch();
    layout->addLayout(buttons);
    return page;
}

// Any value other than MemberPage gives index 0 and the information size. The size limit is
// changed first, so the new one already holds when PopupManager::rearrange runs.
void CreateChannel::showPage(int page)
{
    const bool member = page == MemberPage;
    setMaximumSize(member ? m_memberSize : m_informationSize);
    if (page != InformationPage)
        PopupManager::rearrange();
    const int index = member ? 1 : 0;
    // A hidden popup changes page at once: the next showing starts where it should.
    if (isVisible())
        m_stack->slideInIdx(index);
    else
        m_stack->setCurrentIndex(index);
}

// Answers arrive later than the question, so one for an id that has since been edited is dropped:
// if "newsroom" was asked about and the field now holds "newsroom2", nothing changes. The
// comparison lower-cases the field only, so the answer must carry the id in lower case, as
// checkIDAvailability sent it.
void CreateChannel::setIdAvailability(const ChannelIdAvailability &availability)
{
    if (availability.channelId() != m_id->text().toLower() || m_id->isEmpty())
        return;
    m_spinner->stop();
    if (availability.available())
        m_idAccepted = true;
    else
        m_error->setText(tr("_Error: this ID has already been registered"));
}

QString CreateChannel::idError() const
{
    return m_error->text();
}

void CreateChannel::iDTextChanged(QString text)
{
    // Each typed letter comes here again lower-cased; only that text is checked.
    if (text != text.toLower()) {
        toLowerCase(text);
        return;
    }
    // The old verdict goes before any new check, so Next stays blocked from the first changed
    // letter until an answer for the new text arrives.
    m_error->clear();
    m_idAccepted = false;
    m_spinner->stop();
    if (ChannelIdText::hasInvalidCharacter(text)) {
        // A check may still be pending from the text before the bad character; it must not run for
        // this one.
        m_idTimer.stop();
        m_error->setText(tr("_Erorr: this ID is invalid"));
        return;
    }
    m_idTimer.start();
}

// Setting the text brings iDTextChanged back in with the lower-case form. The caret is read
// beforehand and restored because a Qt line edit puts it at the end on setText: after typing X in
// the middle of "abcd" to get "abXcd", it stays at 3 and the next letter follows the x.
void CreateChannel::toLowerCase(QString text)
{
    const int caret = m_id->cursorPosition();
    m_id->setText(text.toLower());
    m_id->setCursorPosition(caret);
}

// Runs when the timer fires. An id emptied in the meantime is neither sent nor reported as too
// short.
void CreateChannel::checkIDAvailability()
{
    if (m_id->isEmpty())
        return;
    const QString id = m_id->text().toLower();
    if (ChannelIdText::isLongEnough(id)) {
        emit command(CMD_CheckChannelIdAvailability, id);
        m_spinner->start();
    } else {
        // The limit itself is kept in ChannelIdText::isLongEnough, while this text names 6 on its
        // own, so the two have to change together.
        m_error->setText(tr("_Error: channel ID should not be less than 6 character"));
    }
}

// A missing name does not return at once, so one press marks both fields when both are empty. With
// both filled but the id not yet accepted, the press changes nothing, and the spinner or error
// line shows where the check stands.
void CreateChannel::nextClicked()
{
    bool nameMissing = false;
    if (m_name->isEmpty()) {
        m_name->setState(CustomLineEdit::kError);
        nameMissing = true;
    }
    if (m_id->isEmpty()) {
        m_id->setState(CustomLineEdit::kError);
        return;
    }
    if (m_idAccepted && !nameMissing)
        showPage(MemberPage);
}

void CreateChannel::CancelClicked()
{
    ignorClicked();
}

// Copies the form while the choice still exists: the shared ContactSelect resets when it hides.
// Edits made after this call do not reach the kept request.
void CreateChannel::keepRequest()
{
    m_pendingRequest = buildCreateRequest();
}

ChannelCreateRequest CreateChannel::buildCreateRequest() const
{
    const QList<QString> members = ContactSelect::selectedContacts();
    ChannelInfo info;
    // Lower-cased as in checkIDAvailability, so the id created is the one that was checked.
    info.setChannelID(m_id->text().toLower());
    info.setName(m_name->getText(0, -1));
    info.setDescription(m_description->isEmpty() ? QString() : m_description->getText(0, -1));
    info.setReplyAllowed(m_replyAllowed->isChecked() ? kReplyAllowed : kReplyNotAllowed);
    info.setOwnerUsername(Globals::userName());
    info.setMyRole(MemberRole::Owner);
    // The picker leaves out the user, who is the owner here, so one is added: three chosen
    // contacts make a channel of four.
    info.setMembersCount(quint32(members.size() + 1));
    info.setFollowed(kFollowed);
    ChannelCreateRequest request;
    request.setInfo(info);
    request.setMembers(members);
    return request;
}

// Needs an earlier keepRequest, since everything but the two picture addresses comes from the kept
// copy.
void CreateChannel::sendKeptRequest(const QString &fileUrl, const QString &thumbnailUrl)
{
    ChannelCreateRequest request = m_pendingRequest;
    ChannelInfo info = request.info();
    info.setAvatarURL(fileUrl);
    info.setAvatarThumbnailURL(thumbnailUrl);
    // The info was changed as a separate copy, so it has to be written back for the addresses to
    // be sent.
    request.setInfo(info);
    // Emptied before the emit, so a slot that runs directly and keeps a new request does not have
    // it wiped afterwards.
    m_pendingRequest = ChannelCreateRequest();
    emit command(CMD_ChannelCreate, QVariant::fromValue(request));
}

void CreateChannel::dropKeptRequest()
{
    m_pendingRequest = ChannelCreateRequest();
}

// The base class clears its own part first; the id and the reply box belong to this form and are
// cleared here.
void CreateChannel::clearForm()
{
    CreationForm::clearForm();
    m_id->clearText();
    m_replyAllowed->setChecked(false);
}
