/*
 * Lays out a picture and an optional label in a row and keeps the checked state. setChecked stores
 * the state and swaps the image without a signal; flip goes through it and then emits.
 */
#include "kit/ImageChoice.h"

#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/IconViewer.h"
#include "kit/StyledBackground.h"

namespace {

const char kLabelName[] = "SecondaryColoredText";
const int kLabelGap = 5;
const int kRowMargin = 1;

} // namespace

ImageChoice::ImageChoice(const char *checkedImage, const char *uncheckedImage, QSize iconSize, bool withLabel,
                         QWidget *parent)
    : QWidget(parent)
    , m_checkedImage(QLatin1String(checkedImage))
    , m_uncheckedImage(QLatin1String(uncheckedImage))
    , m_iconSize(iconSize)
    , m_label(this)
{
    // The layout and label are members, destroyed before QWidget's destructor deletes the
    // remaining children, so neither is deleted twice.
    setLayout(&m_layout);
    m_label.setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    m_label.setObjectName(QLatin1String(kLabelName));
    m_label.setTextFormat(Qt::RichText);
    m_image = new IconViewer(m_iconSize, this);
    m_image->setFixedSize(m_iconSize);

    m_layout.addWidget(m_image, 0);
    if (withLabel) {
        m_layout.addSpacerItem(new QSpacerItem(kLabelGap, 1, QSizePolicy::Fixed, QSizePolicy::Fixed));
        m_layout.addWidget(&m_label, 0);
        // Takes the spare width, so the label stays beside the picture.
        m_layout.addSpacerItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Maximum));
    } else {
        // The label is still a child of this widget and would otherwise show outside the layout.
        m_label.hide();
    }
    m_layout.setContentsMargins(kRowMargin, kRowMargin, kRowMargin, kRowMargin);
    m_layout.setSpacing(kRowMargin);
    // Needs m_image, so it comes after the picture is made.
    setChecked(false);
}

void ImageChoice::setChecked(bool checked)
{
    m_checked = checked;
    m_image->setIconPath(checked ? m_checkedImage : m_uncheckedImage);
}

void ImageChoice::setText(const QString &text)
{
    m_label.setText(text);
}

void ImageChoice::setTextFont(const QFont &font)
{
    m_label.setFont(font);
}

void ImageChoice::flip()
{
    // The state changes before the signals, so a slot that reads isChecked() gets the new value.
    setChecked(!m_checked);
    emit stateChanged(m_checked);
    if (m_checked)
        emit selected();
    else
        emit unselected();
}

void ImageChoice::paintEvent(QPaintEvent *)
{
    StyledBackground::draw(this);
}
