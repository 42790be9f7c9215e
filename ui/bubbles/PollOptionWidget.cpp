/*
 * Shows one selectable poll option, with its text turned into markup so that emoji can appear as
 * pictures. Both a radio button and a check box are created, but the type decides which one enters
 * the layout, and every later call goes to that one by the stored type. A click on either control
 * ends in one signal carrying the option's id. The type has to be set before the option, or the
 * text has no control to go to.
 */
#include "bubbles/PollOptionWidget.h"

#include "kit/CheckBox.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/RadioButton.h"
#include "kit/UiScale.h"
#include "text/EmojiManager.h"

#include <QBoxLayout>
#include <QBuffer>
#include <QFontMetrics>

namespace {

// An emoji as the text bubbles draw it, the picture of the line's height, in markup that
// needs nothing outside it.
QString emojiMarkup(const EmojiEntry *emoji, int lineHeight)
{
    const QPixmap *picture = EmojiManager::instance()->draw(emoji, lineHeight);
    // An emoji without a picture is left out of the text.
    if (!picture || picture->isNull())
        return QString();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture->save(&buffer, "PNG");
    // The size is given in logical pixels: a picture 40 pixels wide at ratio 2 is shown 20 wide
    // and stays sharp.
    const QSize size = picture->size() / picture->devicePixelRatio();
    // Base64 holds no percent sign, so the later arg calls find only their own places.
    return QStringLiteral("<img src=\"data:image/png;base64,%1\" width=\"%2\" height=\"%3\">")
            .arg(QString::fromLatin1(png.toBase64()))
            .arg(size.width())
            .arg(size.height());
}

// Both labels read markup; the option comes from the poll's creator and shows as typed,
// its emoji as pictures.
QString asLabelText(const QString &text)
{
    const int lineHeight = QFontMetrics(Fonts::getFont(NORMAL_FONT_SIZE, false)).height();
    QString markup;
    // Plain runs are escaped, so a typed "<b>" shows as those three characters; only the emoji add
    // real tags.
    EmojiManager::instance()->forEachRun(
            text, [&](const QString &run) { markup += run.toHtmlEscaped(); },
            [&](const EmojiEntry *emoji) { markup += emojiMarkup(emoji, lineHeight); });
    // A single arg call does not scan what it inserts, so a "%1" typed in an option stays as
    // typed.
    return QStringLiteral("<span>%1</span>").arg(markup);
}

} // namespace

PollOptionWidget::PollOptionWidget(int type, const PollOption &option, QWidget *parent)
    : QWidget(parent)
    , m_radioButton(new RadioButton(this, scale(QSize(16, 16))))
    , m_checkBox(new CheckBox(this))
    , m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    // Only the control of the row's kind enters the layout; the other is never shown.
    m_radioButton->hide();
    m_checkBox->hide();
    connect(m_radioButton, &RadioButton::clicked, this, &PollOptionWidget::_selected);
    connect(m_checkBox, &CheckBox::selected, this, &PollOptionWidget::_selected);
    // setOption picks the control by m_type, so the type comes first.
    setType(type);
    setOption(option);
}

void PollOptionWidget::setType(int type)
{
    // Index 0 keeps the control ahead of anything already in the row.
    if (type == PollType::Radio) {
        m_layout->insertWidget(0, m_radioButton);
        m_radioButton->show();
    } else if (type == PollType::Checkbox) {
        m_layout->insertWidget(0, m_checkBox);
        m_checkBox->show();
    } else {
        return;
    }
    // Reached only for the two known kinds; any other value keeps the earlier type.
    m_type = type;
}

void PollOptionWidget::setOption(const PollOption &option)
{
    m_option = option;
    if (m_type == PollType::Radio)
        m_radioButton->setText(asLabelText(option.text()));
    else if (m_type == PollType::Checkbox)
        m_checkBox->setText(asLabelText(option.text()));
    m_layout->addSpacerItem(new QSpacerItem(1, 1, QSizePolicy::MinimumExpanding, QSizePolicy::Maximum));
}

bool PollOptionWidget::isSelected() const
{
    if (m_type == PollType::Radio)
        return m_radioButton->isChecked();
    if (m_type == PollType::Checkbox)
        return m_checkBox->isChecked();
    // A row without a control never counts as selected.
    return false;
}

void PollOptionWidget::select()
{
    if (m_type == PollType::Radio)
        m_radioButton->setChecked(true);
    else if (m_type == PollType::Checkbox)
        m_checkBox->setChecked(true);
}

void PollOptionWidget::clearSelection(bool alsoCheckBox)
{
    // The flag lets a caller drop a radio choice while leaving checked boxes as they are.
    if (m_type == PollType::Radio)
        m_radioButton->setChecked(false);
    else if (m_type == PollType::Checkbox && alsoCheckBox)
        m_checkBox->setChecked(false);
}

void PollOptionWidget::_selected()
{
    // Carries only the id, not whether the control is now checked; isSelected answers that.
    emit selected(m_option.optionId());
}
