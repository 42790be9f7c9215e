/*
 * Shows a picture and a label in one row and keeps both in step with one checked flag. setChecked
 * alone changes the flag, the picture and the label, and it is silent; _clicked, select and
 * deselect go through it and add their own signals. Nothing here looks for neighbouring buttons,
 * so whoever groups them calls deselect on the others.
 */
#include "kit/RadioButton.h"

#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/IconViewer.h"
#include "kit/LanguageManager.h"
#include "kit/StyledBackground.h"
#include "kit/UiScale.h"

namespace {

const char kCheckedImage[] = ":/Images/radioBtn_64.png";
const char kUncheckedImage[] = ":/Images/radioBtn_deselect_64.png";
const char kLabelName[] = "RadioButtonText";
const char kSelectedState[] = "Selected";
const char kNormalState[] = "Normal";
const int kImageSide = 16;
const int kLabelGap = 5;
const int kRowMargin = 1;
const int kRowSpacing = 4;

} // namespace

RadioButton::RadioButton(QWidget *parent, QSize iconSize)
    : QWidget(parent)
    , m_label(this)
    , m_iconSize(iconSize)
{
    setLayout(&m_layout);
    LanguageManager::setLayoutDirection(this);
    m_label.setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    m_label.setObjectName(QLatin1String(kLabelName));
    // The picture draws at the icon size inside a fixed square.
    m_image = new IconViewer(m_iconSize, this);
    m_image->setFixedSize(scale(QSize(kImageSide, kImageSide)));
    connect(m_image, &QAbstractButton::clicked, this, &RadioButton::_clicked);

    m_layout.addWidget(m_image, 0);
    m_layout.addSpacerItem(new QSpacerItem(kLabelGap, 1, QSizePolicy::Fixed, QSizePolicy::Fixed));
    m_layout.addWidget(&m_label, 0);
    m_layout.addSpacerItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Maximum));
    m_layout.setContentsMargins(kRowMargin, kRowMargin, kRowMargin, kRowMargin);
    m_layout.setSpacing(kRowSpacing);
    // Comes after m_image is made, as setChecked writes through it; this gives the first picture
    // and label state.
    setChecked(false);
}

void RadioButton::setChecked(bool checked)
{
    m_checked = checked;
    m_image->setIconPath(QLatin1String(checked ? kCheckedImage : kUncheckedImage));
    m_label.setState(QLatin1String(checked ? kSelectedState : kNormalState));
}

// Emits clicked but not toggled, and unlike _clicked it also works while the button is disabled.
void RadioButton::select()
{
    setChecked(true);
    emit clicked();
}

void RadioButton::setText(const QString &text)
{
    m_label.setText(text);
    m_label.adjustSize();
}

QString RadioButton::text() const
{
    return m_label.text();
}

void RadioButton::setTextFont(const QFont &font)
{
    m_label.setFont(font);
}

// A click on a button already checked emits both signals again, since the old state is not
// compared.
void RadioButton::_clicked()
{
    if (!isEnabled())
        return;
    setChecked(true);
    emit clicked();
    emit toggled(true);
}

void RadioButton::deselect()
{
    setChecked(false);
    emit toggled(false);
}

void RadioButton::paintEvent(QPaintEvent *)
{
    StyledBackground::draw(this);
}
