/*
 * Builds the popup's form and turns what was typed into a Contact for the core. Create checks the
 * first name, then the number's length, and stops at the first failure with a text under that
 * field; otherwise it emits the contact, resets the form and hides. Cancel resets and hides
 * without emitting. While typing, a validator limits the number's characters, and before sending
 * it is rewritten into a single stored form.
 */
#include "contacts/AddNewContact.h"

#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/IconViewer.h"
#include "kit/LineEditWithEmoji.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialRole.h"
#include "model/entity/Contact.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSpacerItem>

namespace {

const char kIcon[] = ":/Images/ic_add_contact.png";
const char kTitleObjectName[] = "PrimaryColoredText";
const char kErrorObjectName[] = "ErrorMess";
const char kNumberObjectName[] = "UserProfileUsername";
// A "+" or a "0", then at most 12 digits; the ASCII digits only, as the server reads them.
const char kNumberPattern[] = "^[+0]\\d{0,12}$";
// The number error is the sign-in page's own text.
const char kNumberErrorContext[] = "EnterMobileNumber";
// The macro only marks the text for the translation tools and yields the bare key, so the context
// has to be passed again when it is looked up.
const char kNumberErrorKey[] = QT_TRANSLATE_NOOP("EnterMobileNumber", "_ErrorMobileNumberNotValid");
const QString kCountryCode = QStringLiteral("98");
constexpr int kWidth = 200;
constexpr int kIconSide = 32;
constexpr double kErrorFontFactor = 0.79;
constexpr double kNumberTitleFontFactor = 0.8;
constexpr int kCornerRadius = 3;
constexpr int kButtonMarginX = 10;
constexpr int kButtonMarginY = 5;

QtMaterialFlatButton *makeButton(const QString &text, QWidget *parent)
{
    auto *button = new QtMaterialFlatButton(text, QtMaterialRole::Primary, parent);
    button->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    button->setContentsMargins(scale(kButtonMarginX), scale(kButtonMarginY), scale(kButtonMarginX),
                               scale(kButtonMarginY));
    return button;
}

// The typed number as the address book stores it: digits with the country code, no "+".
QString storedNumber(const QString &typed)
{
    // The leading 0 stands in for the country code, so both spellings are stored alike:
    // 09120000000 and +989120000000 become 989120000000.
    if (typed.startsWith(QLatin1Char('0')))
        return kCountryCode + typed.mid(1);
    if (typed.startsWith(QLatin1Char('+')))
        return typed.mid(1);
    // The validator lets nothing else be typed; other text would pass unchanged.
    return typed;
}

} // namespace

const QString AddNewContact::kNumberStart = QStringLiteral("+98");

// makeErrorLabel() runs among the initializers, before the later members are set. That works
// because it uses only the finished base class, as the label's parent, and no member of this
// class.
AddNewContact::AddNewContact(QWidget *parent)
    : AbstractPopUp(parent)
    , m_icon(new IconViewer(QLatin1String(kIcon), scale(QSize(kIconSide, kIconSide)), this))
    , m_title(new QLabel(tr("_AddNewContact"), this))
    , m_firstName(new LineEditWithEmoji(tr("_Name"), this))
    , m_firstNameError(makeErrorLabel())
    , m_lastName(new LineEditWithEmoji(tr("_Family"), this))
    , m_numberTitle(new QLabel(tr("_EnterMobileNumber"), this))
    , m_number(new QLineEdit(kNumberStart, this))
    , m_numberError(makeErrorLabel())
    , m_create(makeButton(tr("_Create"), this))
    , m_cancel(makeButton(tr("_Ignor"), this))
{
    setFixedWidth(scale(kWidth));
    const QFont font = Fonts::getFont(NORMAL_FONT_SIZE, false);
    m_title->setObjectName(QLatin1String(kTitleObjectName));
    m_title->setFont(font);
    for (LineEditWithEmoji *field : {m_firstName, m_lastName}) {
        field->setFont(font);
        field->setMaximumHeight(NORMAL_FONT_SIZE + 1);
    }
    m_numberTitle->setObjectName(QLatin1String(kTitleObjectName));
    // The product is cut to a whole size: a normal size of 14 would give 11.
    m_numberTitle->setFont(Fonts::getFont(int(kNumberTitleFontFactor * NORMAL_FONT_SIZE), false));
    m_numberTitle->setAlignment(Qt::AlignBottom);
    m_number->setObjectName(QLatin1String(kNumberObjectName));
    m_number->setFont(font);
    // A line edit does not own its validator, so the popup is made its parent and deletes it.
    m_number->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QLatin1String(kNumberPattern)), this));
    connect(m_create, &QAbstractButton::clicked, this, &AddNewContact::createPressed);
    setDefaultButton(m_create);
    connect(m_cancel, &QAbstractButton::clicked, this, &AddNewContact::ignorePressed);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 10, 20, 10);
    header->addWidget(m_icon);
    // The large stretch gives the title all the width the icon leaves, and the title is centred in
    // that rest, not in the whole popup.
    header->addWidget(m_title, 1000, Qt::AlignHCenter);
    auto *firstNameColumn = new QVBoxLayout;
    firstNameColumn->setContentsMargins(20, 5, 20, 5);
    firstNameColumn->addWidget(m_firstName);
    firstNameColumn->addWidget(m_firstNameError);
    auto *lastNameRow = new QHBoxLayout;
    lastNameRow->setContentsMargins(20, 5, 20, 15);
    lastNameRow->addWidget(m_lastName);
    auto *numberColumn = new QVBoxLayout;
    numberColumn->setContentsMargins(20, 5, 20, 15);
    numberColumn->addWidget(m_numberTitle);
    numberColumn->addWidget(m_number);
    numberColumn->addWidget(m_numberError);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(5, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_create);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(firstNameColumn);
    layout->addLayout(lastNameRow);
    layout->addLayout(numberColumn);
    // This spacer and the one below the buttons take up spare height, so the fields are not pulled
    // apart when the popup is taller than they need.
    layout->addItem(new QSpacerItem(1, 10, QSizePolicy::Fixed, QSizePolicy::Expanding));
    layout->addLayout(buttons);
    layout->addItem(new QSpacerItem(1, 1, QSizePolicy::Fixed, QSizePolicy::Expanding));
}

QLabel *AddNewContact::makeErrorLabel()
{
    auto *label = new QLabel(this);
    label->setObjectName(QLatin1String(kErrorObjectName));
    label->setFont(Fonts::getFont(int(kErrorFontFactor * NORMAL_FONT_SIZE), false));
    label->setAlignment(Qt::AlignRight);
    return label;
}

// The number goes back to the country code, not to empty, so the user can type on from there.
void AddNewContact::resetFields()
{
    m_firstNameError->clear();
    m_numberError->clear();
    m_number->setText(kNumberStart);
    m_firstName->clearText();
    m_lastName->clearText();
}

// Resetting here as well as on closing covers a popup that was hidden in some other way, with
// half-typed text or an error still in it.
void AddNewContact::showEvent(QShowEvent *event)
{
    resetFields();
    m_firstName->setFocus(Qt::OtherFocusReason);
    AbstractPopUp::showEvent(event);
}

void AddNewContact::ignorePressed()
{
    resetFields();
    hide();
}

// An early return leaves the popup open with the input kept, so the user can correct it.
void AddNewContact::createPressed()
{
    if (m_firstName->isEmpty()) {
        m_firstNameError->setText(tr("_EnterName"));
        return;
    }
    const QString number = m_number->text();
    // The length includes the leading "+" or "0": 09120000000 has exactly 11 characters and
    // passes, while the untouched +98 has 3 and is refused. The validator caps the other end at
    // 13.
    if (number.size() < kMinNumberLength) {
        m_numberError->setText(QCoreApplication::translate(kNumberErrorContext, kNumberErrorKey));
        return;
    }
    Contact contact;
    contact.setFirstName(m_firstName->getText(0, -1));
    if (!m_lastName->isEmpty())
        contact.setLastName(m_lastName->getText(0, -1));
    contact.setNumber(storedNumber(number));
    // The contact travels by value inside the QVariant, so clearing the fields afterwards does not
    // affect it.
    emit command(CMD_AddContact, QVariant::fromValue(contact));
    resetFields();
    hide();
}

// Paints only the card behind the form; the child widgets draw themselves on top.
void AddNewContact::paintEvent(QPaintEvent *)
{
    paintCard(kCornerRadius);
}
