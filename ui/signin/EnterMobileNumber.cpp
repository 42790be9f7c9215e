/*
 * Collects the country's dial code and the mobile number, and announces when the user wants to go
 * on. The code field is the leading value: a choice in the chooser, a typed code and countryPrefix
 * all change its text, and codeNumberChanged then selects the matching row, or the wrong-code row
 * if none matches. Typing in the number field switches the next button on and off. nextClick marks
 * the page busy and emits a signal without data; phoneNumber() supplies the joined number, and
 * SetSendMobileError shows what went wrong.
 */
#include "signin/EnterMobileNumber.h"

#include "kit/AsciiDigits.h"
#include "kit/CustomLineEdit.h"
#include "kit/Fonts.h"
#include "kit/LanguageManager.h"
#include "kit/WaitingSpinnerWidget.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "platform/Logger.h"
#include "signin/CountryTable.h"
#include "signin/DigitsValidator.h"
#include "webapi/ApiResultCode.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QListView>
#include <QVBoxLayout>

namespace {

const QString kHint = QStringLiteral(" ");
const QString kPlus = QStringLiteral("+");
// The one country whose numbers are typed with a trunk "0" that the dial code replaces.
const QString kTrunkZeroCode = QStringLiteral("+98");
const QString kDefaultCode = kTrunkZeroCode;

constexpr int kMaxCodeDigits = 4;
constexpr int kMaxCodeLength = 5;
constexpr int kMaxNumberLength = 11;
// Next is offered from this many characters on.
constexpr int kMinNumberLength = 5;

constexpr int kLabelPixels = 20;
constexpr int kComboPixels = 27;
constexpr int kFieldPixels = 25;
constexpr int kCodeFieldWidth = 55;
constexpr int kRowSpacing = 10;
const QMargins kPageMargins(233, 50, 233, 0);
constexpr int kColumnSpacing = 10;
constexpr int kGapAfterInfo = 20;
constexpr int kGapAfterCountry = 12;
constexpr int kGapAfterNumber = 145;

const char kTitleObjectName[] = "RegisterPageLabel";
const char kInfoObjectName[] = "RegiesterPageLabelGrayColor";

const char kInvalidNumberKey[] = QT_TRANSLATE_NOOP("EnterMobileNumber", "_ErrorMobileNumberNotValid");

// The empty text is refused because countryPrefix would turn it into a bare plus. "98" passes;
// "+98" and "12345" do not.
bool isDialDigits(const QString &digits)
{
    return !digits.isEmpty() && digits.size() <= kMaxCodeDigits && AsciiDigits::isDigits(digits);
}

} // namespace

EnterMobileNumber::EnterMobileNumber(QWidget *parent)
    : SignInFormPage(parent)
{
    // Comes before the chooser, which is filled from countryNames; the widgets all have to exist
    // before createLayout adds them.
    buildCountryTable();
    createFonts();
    createLabels();
    createCountryComboBox();
    createPhoneEdits();
    createNextButton();
    createSpinner();
    createErrorLabel(kInvalidNumberKey);
    errorLabel->setWordWrap(true);
    // Lets QLabel open a link in the error text by itself; otherwise a click would only raise
    // linkActivated, which nothing in this class handles.
    errorLabel->setOpenExternalLinks(true);
    createConnectionSetting();
    createVersionLabel();
    createLayout();
}

void EnterMobileNumber::buildCountryTable()
{
    countryNames = CountryTable::names();
    countryCodes = CountryTable::codes();
}

void EnterMobileNumber::createFonts()
{
    boldEngNumFont = Fonts::getEngNumFont(kLabelPixels, false);
    boldEngNumFont.setWeight(QFont::Bold);
    comboFont = Fonts::getFont(kComboPixels, false);
    versionFont = Fonts::getFont(kFieldPixels, false);
}

void EnterMobileNumber::createLabels()
{
    titleLabel.setParent(this);
    titleLabel.setObjectName(QLatin1String(kTitleObjectName));
    titleLabel.setFont(boldEngNumFont);
    titleLabel.setText(tr("_EnterMobileNumber"));
    titleLabel.setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);

    infoLabel.setParent(this);
    infoLabel.setObjectName(QLatin1String(kInfoObjectName));
    infoLabel.setFont(boldEngNumFont);
    infoLabel.setText(tr("_RegistrationInfo"));
    infoLabel.setWordWrap(true);
    infoLabel.setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
}

void EnterMobileNumber::createCountryComboBox()
{
    countryComboBox = new QComboBox(this);
    countryComboBox->setObjectName(QStringLiteral("countryComboBox"));
    countryComboBox->setFont(comboFont);
    countryComboBox->addItems(countryNames);
    // The names fill rows 0 to 228, so this item lands in row 229, which is kWrongCodeRow; a
    // change in the table's length has to change that constant too.
    countryComboBox->addItem(tr("_WrongCountryCode"));
    // Hidden in the list, the row cannot be picked there, yet setCurrentIndex can still select it.
    if (auto *list = qobject_cast<QListView *>(countryComboBox->view()))
        list->setRowHidden(kWrongCodeRow, true);
    countryComboBox->setCurrentIndex(0);
    // The activated signal comes from the user alone; the setCurrentIndex in codeNumberChanged
    // does not raise it, so field and chooser do not call each other in a circle.
    connect(countryComboBox, QOverload<int>::of(&QComboBox::activated), this, &EnterMobileNumber::comboBoxChanged);
}

void EnterMobileNumber::createPhoneEdits()
{
    countryCodeEdit = new CustomLineEdit(kHint, this);
    countryCodeEdit->setObjectName(QStringLiteral("countryCodeEdit"));
    countryCodeEdit->setText(QString());
    countryCodeEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    countryCodeEdit->setFixedWidth(kCodeFieldWidth);
    countryCodeEdit->setFont(versionFont);
    countryCodeEdit->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    countryCodeEdit->setAlignment(Qt::AlignCenter);
    countryCodeEdit->setValidator(new DigitsValidator(countryCodeEdit, kHint, true, kMaxCodeDigits, this));
    countryCodeEdit->setMaxLength(kMaxCodeLength);
    // Set before the connection below, so codeNumberChanged does not run and the row chosen in
    // createCountryComboBox stands: row 0 and kDefaultCode have to name the same country.
    countryCodeEdit->setText(kDefaultCode);
    connect(countryCodeEdit, &QLineEdit::textChanged, this, &EnterMobileNumber::codeNumberChanged);

    phoneNumberEdit = new CustomLineEdit(kHint, this);
    phoneNumberEdit->setObjectName(QStringLiteral("phoneNumberEdit"));
    phoneNumberEdit->setText(QString());
    phoneNumberEdit->setFont(versionFont);
    phoneNumberEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    phoneNumberEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    phoneNumberEdit->setAlignment(Qt::AlignCenter);
    phoneNumberEdit->setMaxLength(kMaxNumberLength);
    phoneNumberEdit->setValidator(new DigitsValidator(phoneNumberEdit, kHint, false, kMaxNumberLength, this));
    connect(phoneNumberEdit, &QLineEdit::textChanged, this, &EnterMobileNumber::numberChanged);
    connect(phoneNumberEdit, &QLineEdit::returnPressed, this, &EnterMobileNumber::returnPressedOnPhoneNumber);
}

void EnterMobileNumber::createNextButton()
{
    // The key lies in the Intro context, where this class's own tr would not look for it.
    nextButton = createMainButton(introText(QT_TRANSLATE_NOOP("Intro", "into_nextbutton")));
    nextButton->setObjectName(QStringLiteral("nextButton"));
    connect(nextButton, &QAbstractButton::clicked, this, &EnterMobileNumber::nextClick);
}

void EnterMobileNumber::createLayout()
{
    LanguageManager::setLayoutDirection(this);

    auto *phoneRow = new QWidget(this);
    auto *rowLayout = new QHBoxLayout(phoneRow);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(kRowSpacing);
    rowLayout->addWidget(phoneNumberEdit);
    rowLayout->addWidget(countryCodeEdit);
    // The code stands left of the number in both languages.
    phoneRow->setLayoutDirection(Qt::RightToLeft);

    mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(kPageMargins);
    mainLayout->setSpacing(kColumnSpacing);
    mainLayout->addWidget(&titleLabel);
    mainLayout->addWidget(&infoLabel);
    addFixedGap(mainLayout, kGapAfterInfo);
    mainLayout->addWidget(countryComboBox);
    addFixedGap(mainLayout, kGapAfterCountry);
    mainLayout->addWidget(phoneRow);
    addFixedGap(mainLayout, kGapAfterNumber);
    mainLayout->addWidget(waitingSpinner, 1, Qt::AlignHCenter);
    mainLayout->addWidget(errorLabel, 1, Qt::AlignHCenter);
    mainLayout->addSpacerItem(new QSpacerItem(1, 1, QSizePolicy::Fixed, QSizePolicy::Expanding));
    mainLayout->addWidget(&versionLabel, 1, Qt::AlignHCenter);
}

QString EnterMobileNumber::phoneNumber() const
{
    const QString code = countryCodeEdit->isEmpty() ? QString() : countryCodeEdit->text();
    QString number = phoneNumberEdit->isEmpty() ? QString() : phoneNumberEdit->text();
    // With "+98" and "0912" the result is "98912"; with "+44" and "0912" the zero stays and it is
    // "440912". At most one zero is dropped.
    if (code == kTrunkZeroCode && number.startsWith(QLatin1Char('0')))
        number.remove(0, 1);
    return code.mid(1) + number;
}

void EnterMobileNumber::resetPage()
{
    phoneNumberEdit->setFocus(Qt::OtherFocusReason);
    setIdle();
    clearError();
}

void EnterMobileNumber::countryPrefix(const QString &prefix)
{
    // A refused prefix leaves the code field as it was; an accepted one replaces what stands
    // there, even a code the user chose.
    if (!isDialDigits(prefix)) {
        KLOG(Logger::Warning, QStringLiteral("refused a country prefix that is not one to four digits"));
        return;
    }
    countryCodeEdit->setText(kPlus + prefix);
}

void EnterMobileNumber::comboBoxChanged(int index)
{
    // The codes have indexes 0 to 228, so index 229 would read past the list's end without this
    // check.
    if (index < 0 || index >= countryCodes.size()) {
        // A keyboard or wheel step onto the wrong-code row: the code stays, and so does its row.
        codeNumberChanged(countryCodeEdit->text());
        return;
    }
    countryCodeEdit->setText(countryCodes.at(index));
    phoneNumberEdit->setFocus(Qt::OtherFocusReason);
}

void EnterMobileNumber::codeNumberChanged(const QString &text)
{
    // With "98" in the field, setText runs this slot again with "+98"; that inner call selects the
    // row, so the outer one stops here.
    if (!text.startsWith(kPlus)) {
        countryCodeEdit->setText(kPlus + text);
        return;
    }
    // The first row wins when several have the same code. An unfinished code, such as "+" alone,
    // matches none and selects the wrong-code row.
    const int row = countryCodes.indexOf(text);
    countryComboBox->setCurrentIndex(row < 0 ? kWrongCodeRow : row);
}

void EnterMobileNumber::nextClick()
{
    if (busy)
        return;
    // Set before the signal, so that a receiver calling resetPage at once leaves the page idle.
    setBusy();
    clearError();
    emit nextClicked();
}

void EnterMobileNumber::returnPressedOnPhoneNumber()
{
    KLOG(Logger::Debug, QStringLiteral("next %1")
                                .arg(QLatin1String(nextButton->isEnabled() ? "enabled" : "disabled")));
    if (nextButton->isEnabled())
        nextClick();
}

void EnterMobileNumber::numberChanged(const QString &text)
{
    Q_UNUSED(text)
    if (errorLabel->text() == tr(kInvalidNumberKey))
        errorLabel->hide();
    // The typed number only: a paste into the empty field first delivers the text with the
    // hint's blank still behind it, one character too many.
    const int typed = phoneNumberEdit->isEmpty() ? 0 : phoneNumberEdit->text().size();
    // Counts the number as typed, including a leading zero that phoneNumber() may drop: "09121" is
    // enough.
    if (typed >= kMinNumberLength)
        enableNext();
    else
        disableNext();
}

void EnterMobileNumber::SetSendMobileError(int errorCode)
{
    // The invalid-number text is the one numberChanged hides at the next edit; the others stay
    // until nextClick or resetPage clears them.
    static const ErrorText kErrors[] = {
        {ApiResultCode::ClientFailure, QT_TRANSLATE_NOOP("Intro", "_ErrorNetwork"), true},
        {ApiResultCode::IpBlocked, QT_TR_NOOP("_IpBlocked"), false},
        {ApiResultCode::InvalidMobileNumber, kInvalidNumberKey, false},
        {ApiResultCode::TooManySmsRequests, QT_TR_NOOP("_TooManySMSRequest"), false},
    };
    // Needs two texts, the notice and the download line under it, so it cannot come from the
    // table, which gives one key for a code.
    if (errorCode == ApiResultCode::ClientTooOld)
        showErrorText(tr("_ForceUpdateError") + QStringLiteral("<br>") + tr("_DownloadLink"));
    else
        showErrorText(errorText(errorCode, kErrors));
}

void EnterMobileNumber::showEvent(QShowEvent *event)
{
    SignInFormPage::showEvent(event);
    phoneNumberEdit->setFocus(Qt::OtherFocusReason);
}

void EnterMobileNumber::enableNext()
{
    nextButton->setEnabled(true);
}

void EnterMobileNumber::disableNext()
{
    nextButton->setEnabled(false);
}
