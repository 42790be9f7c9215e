/*
 * Runs the activation-code step of the sign-in: the page takes digits, announces a finished code
 * and counts down to the moment another may be asked for. Edits go through ActivateChanged, which
 * keeps lastActivationCode as the last accepted text, switches the submit button and sends through
 * nextClick once the code is long enough. The page itself contacts no server: it emits signals,
 * activationCode() supplies the code, and failures come back through setActivationError.
 * startCodeEntry has to run before the page is of use, since the constructor neither starts the
 * countdown nor chooses between countdown and resend controls.
 */
#include "signin/EnterActivationCode.h"

#include "kit/AsciiDigits.h"
#include "kit/CustomLineEdit.h"
#include "kit/Fonts.h"
#include "kit/LanguageManager.h"
#include "kit/UiScale.h"
#include "kit/WaitingSpinnerWidget.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialIconButton.h"
#include "webapi/ApiResultCode.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const QString kRefreshIconPath = QStringLiteral(":/Images/ic_refresh.png");

constexpr int kMaxCodeLength = 6;
// Submit is offered from this many digits on, and this many send the code by themselves.
constexpr int kMinCodeLength = 4;
constexpr int kAutoSubmitLength = 5;
constexpr int kTickMilliseconds = 1000;

constexpr int kTitlePixels = 25;
constexpr int kLinkPixels = 20;
constexpr int kFieldPixels = 22;
constexpr int kCountdownPixels = 25;
constexpr int kResendPixels = 15;
constexpr int kIvrPixels = 20;
const QSize kRefreshIconSize(12, 12);
constexpr int kIvrHeight = 20;
constexpr int kResendSpacing = 4;
const QMargins kPageMargins(243, 50, 243, 0);
constexpr int kColumnSpacing = 3;
constexpr int kGapAfterNumber = 5;
constexpr int kGapAfterLink = 43;
constexpr int kGapAfterResend = 30;
constexpr int kGapAfterError = 65;
constexpr int kPrimaryRole = 1;

const char kTitleObjectName[] = "RegisterPageLabel";
const char kGreyObjectName[] = "RegiesterPageLabelGrayColor";

const char kInvalidCodeKey[] = QT_TRANSLATE_NOOP("EnterActivationCode", "_ErrorCodeInvalid");
const char kVoiceCallKey[] = QT_TRANSLATE_NOOP("EnterActivationCode", "_VoiceCallComing");

QFont boldFont(QFont font)
{
    font.setWeight(QFont::Bold);
    return font;
}

// Tells what may stand in the field, not whether the code is complete: "12" passes, "1234567" and
// "12a" do not.
bool isCode(const QString &text)
{
    return text.size() <= kMaxCodeLength && AsciiDigits::isDigits(text);
}

} // namespace

EnterActivationCode::EnterActivationCode(QWidget *parent)
    : SignInFormPage(parent)
    , lastActivationCode(QLatin1String(""))
{
    // The steps depend on their order: fonts come first because the labels and the field copy
    // them, and the layout last because it adds widgets the earlier steps made, waitingSpinner and
    // errorLabel among them.
    createFonts();
    createMobileNumberLabel();
    createEditMobileNumberLink();
    createActivationCodeEdit();
    createCountdown();
    createResendControls();
    createIvrButton();
    createVoiceCallNotice();
    createSubmitButton();
    createSpinner();
    createErrorLabel(kInvalidCodeKey);
    createConnectionSetting();
    createVersionLabel();
    createLayout();
}

void EnterActivationCode::createFonts()
{
    boldEngNumFont = boldFont(Fonts::getEngNumFont(scale(kLinkPixels), false));
    titleFont = boldFont(Fonts::getFont(scale(kTitlePixels), false));
    versionFont = Fonts::getFont(kFieldPixels, false);
}

void EnterActivationCode::createMobileNumberLabel()
{
    mobileNumberLabel = new QLabel(this);
    mobileNumberLabel->setObjectName(QLatin1String(kTitleObjectName));
    // The number is shown character for character; without this QLabel would guess from the text
    // whether to read it as markup.
    mobileNumberLabel->setTextFormat(Qt::PlainText);
    mobileNumberLabel->setFont(titleFont);
    mobileNumberLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
}

void EnterActivationCode::createEditMobileNumberLink()
{
    editMobileNumberLabel = new QLabel(tr("EditMobileNumber"), this);
    editMobileNumberLabel->setObjectName(QLatin1String(kGreyObjectName));
    editMobileNumberLabel->setFont(boldEngNumFont);
    // QLabel emits linkActivated for a link inside its text, so the translation of
    // EditMobileNumber must contain an anchor or a click does nothing.
    connect(editMobileNumberLabel, &QLabel::linkActivated, this, &EnterActivationCode::changeMobileNumber);
}

void EnterActivationCode::createActivationCodeEdit()
{
    activationCodeEdit = new CustomLineEdit(tr("ActivationCode"), this);
    activationCodeEdit->setObjectName(QStringLiteral("activationCodeEdit"));
    activationCodeEdit->setFont(versionFont);
    activationCodeEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    connect(activationCodeEdit, &QLineEdit::returnPressed, this, &EnterActivationCode::returnPressedOnActivationCode);
    connect(activationCodeEdit, &CustomLineEdit::stringChanged, this, &EnterActivationCode::ActivateChanged);
}

void EnterActivationCode::createCountdown()
{
    // versionFont is reused: the code field has already copied it at 22 pixels, and here it
    // changes to 25. Moving this step before createActivationCodeEdit would enlarge the field's
    // text.
    versionFont = Fonts::getFont(kCountdownPixels, false);
    countdownLabel = new QLabel(this);
    countdownLabel->setObjectName(QLatin1String(kGreyObjectName));
    countdownLabel->setFont(versionFont);
    countdownLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    remainingSeconds = 0;
    countdownTimer.setInterval(kTickMilliseconds);
    // The timer is a member with a parent: it is destroyed before the QWidget base and leaves the
    // child list then, so the page does not delete it a second time.
    countdownTimer.setParent(this);
    connect(&countdownTimer, &QTimer::timeout, this, &EnterActivationCode::updateProgressBar);
}

void EnterActivationCode::createResendControls()
{
    resendButton = new QtMaterialFlatButton(this, QtMaterialFlatButton::FlatPreset);
    resendButton->setObjectName(QStringLiteral("resendButton"));
    resendButton->setText(tr("ResendActivationCode"));
    boldEngNumFont = boldFont(Fonts::getEngNumFont(kResendPixels, false));
    resendButton->setFont(boldEngNumFont);
    connect(resendButton, &QAbstractButton::clicked, this, &EnterActivationCode::resendActivationCodeRequest);

    // Drawn beside the resend text; it answers no click.
    refreshIcon = new QtMaterialIconButton(kRefreshIconPath, this);
    refreshIcon->setObjectName(QStringLiteral("refreshIcon"));
    refreshIcon->setIconSize(kRefreshIconSize);
    refreshIcon->setFixedHeight(kRefreshIconSize.height());
}

void EnterActivationCode::createIvrButton()
{
    ivrButton = new QtMaterialFlatButton(tr("SendActivationCodebyIVR"), this, QtMaterialFlatButton::FlatPreset);
    ivrButton->setObjectName(QStringLiteral("ivrButton"));
    boldEngNumFont = boldFont(Fonts::getEngNumFont(kIvrPixels, false));
    ivrButton->setFont(boldEngNumFont);
    ivrButton->setFixedHeight(kIvrHeight);
    connect(ivrButton, &QAbstractButton::clicked, this, &EnterActivationCode::activeByIVR);
}

void EnterActivationCode::createVoiceCallNotice()
{
    voiceCallNotice = new QLabel(tr(kVoiceCallKey), this);
    voiceCallNotice->setObjectName(QLatin1String(kGreyObjectName));
    voiceCallNotice->setFont(Fonts::getFont(scale(kIvrPixels), false));
    voiceCallNotice->setWordWrap(true);
    voiceCallNotice->hide();
}

void EnterActivationCode::showVoiceCallNotice()
{
    voiceCallNotice->setText(tr(kVoiceCallKey));
    voiceCallNotice->show();
}

void EnterActivationCode::createSubmitButton()
{
    submitButton = createMainButton(tr("_submit"));
    submitButton->setObjectName(QStringLiteral("submitButton"));
    connect(submitButton, &QAbstractButton::clicked, this, &EnterActivationCode::nextClick);
}

void EnterActivationCode::createLayout()
{
    LanguageManager::setLayoutDirection(this);

    resendLayout = new QHBoxLayout;
    resendLayout->setSpacing(kResendSpacing);
    resendLayout->setDirection(QBoxLayout::RightToLeft);
    resendLayout->addWidget(resendButton);
    resendLayout->addWidget(refreshIcon);
    resendLayout->addSpacerItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Fixed));

    mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(kPageMargins);
    mainLayout->setSpacing(kColumnSpacing);
    mainLayout->addWidget(mobileNumberLabel);
    addFixedGap(mainLayout, kGapAfterNumber);
    mainLayout->addWidget(editMobileNumberLabel);
    addFixedGap(mainLayout, kGapAfterLink);
    mainLayout->addWidget(activationCodeEdit);
    mainLayout->addWidget(countdownLabel, 0, Qt::AlignRight);
    mainLayout->addLayout(resendLayout);
    addFixedGap(mainLayout, kGapAfterResend);
    mainLayout->addWidget(ivrButton, 1, Qt::AlignLeft);
    mainLayout->addWidget(voiceCallNotice);
    mainLayout->addSpacerItem(new QSpacerItem(1, 1, QSizePolicy::Fixed, QSizePolicy::Expanding));
    mainLayout->addWidget(waitingSpinner, 1, Qt::AlignHCenter);
    mainLayout->addWidget(errorLabel, 1, Qt::AlignHCenter);
    addFixedGap(mainLayout, kGapAfterError);
    mainLayout->addWidget(&versionLabel, 1, Qt::AlignHCenter);
}

QString EnterActivationCode::activationCode() const
{
    return activationCodeEdit->isEmpty() ? QString() : activationCodeEdit->text();
}

void EnterActivationCode::startCodeEntry(const QString &phoneNo)
{
    restartCountdown();
    mobileNumberLabel->setText(QLatin1Char('+') + phoneNo);
    showCountdown();
    resetPage();
}

void EnterActivationCode::resendActivationCodeRequest()
{
    emit resendActivationCodeSIGNAL();
    restartCountdown();
    showCountdown();
    resetPage();
}

void EnterActivationCode::activeByIVR()
{
    // The signal goes out before the page is reset, and resetPage hides the voice-call line: a
    // receiver that calls showVoiceCallNotice directly within this signal would have it hidden
    // again, so that call has to come after this slot has returned.
    emit ivrRequest();
    restartCountdown();
    showCountdown();
    resetPage();
}

void EnterActivationCode::changeMobileNumber()
{
    emit showMobileNumberPage();
    // Stopped so that no tick brings the resend controls up while the number is being changed;
    // startCodeEntry starts a full countdown again.
    countdownTimer.stop();
}

void EnterActivationCode::updateProgressBar()
{
    // The countdown starts at 00:59, the first tick shows 00:58, and the 59th brings
    // remainingSeconds to 0, where the timer stops and the resend controls take the countdown's
    // place.
    --remainingSeconds;
    countdownLabel->setText(countdownText(remainingSeconds));
    if (remainingSeconds <= 0) {
        countdownTimer.stop();
        showResendControls();
    }
}

void EnterActivationCode::nextClick()
{
    // The button, Enter and the automatic send all end here; while the page is busy, further
    // requests are dropped.
    if (busy)
        return;
    errorLabel->hide();
    // Busy is set before the signal: if a receiver called resetPage at once, a later setBusy would
    // overwrite the idle state.
    setBusy();
    emit activate();
}

void EnterActivationCode::returnPressedOnActivationCode()
{
    if (submitButton->isEnabled())
        nextClick();
}

void EnterActivationCode::ActivateChanged(const QString &text)
{
    // The edit has already reached the field, so refusing it means undoing it: with "1234"
    // accepted, "1234a" is replaced by "1234".
    if (!isCode(text)) {
        // Puts the last accepted code back; this slot then runs again with it.
        if (lastActivationCode.isEmpty())
            activationCodeEdit->clearText();
        else
            activationCodeEdit->setText(lastActivationCode);
        return;
    }
    // Ends the rerun after an undo. Without it, putting "12345" back over "12345x" would reach the
    // automatic send a second time.
    if (text == lastActivationCode)
        return;
    lastActivationCode = text;
    activationCodeEdit->setAlignment(text.isEmpty() ? Qt::AlignLeft : Qt::AlignHCenter);
    if (text.size() >= kMinCodeLength)
        enableSubmit();
    else
        disableSubmit();
    if (text.size() == kAutoSubmitLength)
        nextClick();
    // Of the error texts, only the invalid-code one goes away with typing; the others do not
    // depend on the typed code and stay until the next send or reset.
    if (errorLabel->text() == tr(kInvalidCodeKey))
        errorLabel->hide();
}

void EnterActivationCode::setActivationError(int errorCode)
{
    // Keys, not translations: the table is built once for the run, so texts translated here would
    // keep the language of the first error. The entry marked true has its key in the Intro
    // context, the others in this page's own.
    static const ErrorText kErrors[] = {
        {ApiResultCode::ClientFailure, QT_TRANSLATE_NOOP("Intro", "_ErrorNetwork"), true},
        {ApiResultCode::UserDeactivated, kInvalidCodeKey, false},
        {ApiResultCode::TooManySmsRequests, QT_TR_NOOP("_TooManySMSRequest"), false},
        {ApiResultCode::TooManyVoiceCallRequests, QT_TR_NOOP("_TooManyIVRRequest"), false},
    };
    if (errorCode == ApiResultCode::UserDeactivated)
        activationCodeEdit->setState(CustomLineEdit::kError);
    voiceCallNotice->hide();
    showErrorText(errorText(errorCode, kErrors));
}

QString EnterActivationCode::countdownText(int seconds)
{
    // Pads to two digits: 7 gives "00:07". The minutes are fixed text, so kCountdownSeconds must
    // stay below 60.
    return QStringLiteral("00:%1").arg(seconds, 2, 10, QLatin1Char('0'));
}

void EnterActivationCode::resetCountdown()
{
    remainingSeconds = kCountdownSeconds;
    countdownLabel->setText(countdownText(remainingSeconds));
}

void EnterActivationCode::restartCountdown()
{
    resetCountdown();
    // Calling start on a running timer begins a new interval, so a countdown left from an earlier
    // request cannot cut the first second short.
    countdownTimer.start();
}

void EnterActivationCode::showCountdown()
{
    resendButton->hide();
    refreshIcon->hide();
    ivrButton->hide();
    countdownLabel->show();
}

void EnterActivationCode::showResendControls()
{
    resendButton->show();
    refreshIcon->show();
    ivrButton->show();
    countdownLabel->hide();
}

void EnterActivationCode::resetPage()
{
    activationCodeEdit->setFocus(Qt::OtherFocusReason);
    setIdle();
    clearError();
    voiceCallNotice->hide();
    activationCodeEdit->clearText();
}

void EnterActivationCode::enableSubmit()
{
    submitButton->setEnabled(true);
}

void EnterActivationCode::disableSubmit()
{
    submitButton->setEnabled(false);
}
