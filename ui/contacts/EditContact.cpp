#include "contacts/EditContact.h"

#include "kit/Fonts.h"
#include "kit/LineEditWithEmoji.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialRole.h"

#include <QBoxLayout>
#include <QLabel>

namespace {

const char kTitleObjectName[] = "PrimaryColoredText";
const char kLabelObjectName[] = "EditContactLabel";
const char kFieldObjectName[] = "UserProfileUsername";
constexpr int kTitleFontSize = 28;
constexpr int kLabelFontSize = 25;
constexpr int kButtonFontSize = 24;
constexpr int kMinWidth = 300;
constexpr int kMinHeight = 150;
constexpr int kCornerRadius = 5;
// Unscaled, as the popup has always been.
constexpr int kMargin = 20;
constexpr int kButtonMarginX = 10;
constexpr int kButtonMarginY = 5;

QtMaterialFlatButton *makeButton(const QString &text, QWidget *parent)
{
    auto *button = new QtMaterialFlatButton(text, QtMaterialRole::Primary, parent);
    button->setOverlayStyle(QtMaterialFlatButton::TintedOverlay);
    button->setFont(Fonts::getFont(scale(kButtonFontSize), false));
    button->setContentsMargins(scale(kButtonMarginX), scale(kButtonMarginY), scale(kButtonMarginX),
                               scale(kButtonMarginY));
    return button;
}

// A field shows the name, or nothing for an empty one.
void showName(LineEditWithEmoji *field, const QString &name)
{
    if (name.isEmpty())
        field->clearText();
    else
        field->setText(name);
}

QVBoxLayout *labelledField(QLabel *label, QWidget *field)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(label);
    column->addWidget(field);
    return column;
}

} // namespace

EditContact::EditContact(QWidget *parent)
    : AbstractPopUp(parent)
    , m_title(new QLabel(tr("_editContactTitle"), this))
    , m_firstName(makeField())
    , m_lastName(makeField())
    , m_save(makeButton(tr("_save"), this))
    , m_cancel(makeButton(tr("_cancel"), this))
{
    setMinimumSize(scale(QSize(kMinWidth, kMinHeight)));
    m_title->setObjectName(QLatin1String(kTitleObjectName));
    m_title->setFont(Fonts::getFont(scale(kTitleFontSize), false));
    connect(m_save, &QAbstractButton::clicked, this, &EditContact::saveClicked);
    setDefaultButton(m_save);
    connect(m_cancel, &QAbstractButton::clicked, this, &EditContact::cancelClicked);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kMargin);
    layout->addWidget(m_title);
    layout->addLayout(labelledField(makeLabel(tr("_name")), m_firstName));
    layout->addLayout(labelledField(makeLabel(tr("_family")), m_lastName));
    layout->addLayout(buttons);
}

QLabel *EditContact::makeLabel(const QString &text)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(QLatin1String(kLabelObjectName));
    label->setFont(Fonts::getFont(scale(kLabelFontSize), false));
    label->setMargin(0);
    return label;
}

LineEditWithEmoji *EditContact::makeField()
{
    auto *field = new LineEditWithEmoji(QString(), this);
    field->setObjectName(QLatin1String(kFieldObjectName));
    field->setFont(Fonts::getFont(scale(kTitleFontSize), false));
    field->setMaximumHeight(scale(kTitleFontSize) + 1);
    return field;
}

void EditContact::setContact(Contact contact)
{
    showName(m_firstName, contact.firstName());
    showName(m_lastName, contact.lastName());
    m_contact = contact;
}

void EditContact::saveClicked()
{
    const QString firstName = m_firstName->getText(0, -1);
    const QString lastName = m_lastName->getText(0, -1);
    if (firstName != m_contact.firstName() || lastName != m_contact.lastName()) {
        m_contact.setFirstName(firstName);
        m_contact.setLastName(lastName);
        emit contactEdited(m_contact);
    }
    hide();
}

void EditContact::cancelClicked()
{
    hide();
}

void EditContact::paintEvent(QPaintEvent *)
{
    paintCard(kCornerRadius);
}
