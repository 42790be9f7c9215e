#include "bubbles/PollOptionWidget.h"

#include "kit/CheckBox.h"
#include "kit/RadioButton.h"
#include "kit/UiScale.h"

#include <QBoxLayout>

namespace {

// Both labels read markup; the option comes from the poll's creator and shows as typed.
QString asLabelText(const QString &text)
{
    return QStringLiteral("<span>%1</span>").arg(text.toHtmlEscaped());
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
    setType(type);
    setOption(option);
}

void PollOptionWidget::setType(int type)
{
    if (type == PollType::Radio) {
        m_layout->insertWidget(0, m_radioButton);
        m_radioButton->show();
    } else if (type == PollType::Checkbox) {
        m_layout->insertWidget(0, m_checkBox);
        m_checkBox->show();
    } else {
        return;
    }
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
    if (m_type == PollType::Radio)
        m_radioButton->setChecked(false);
    else if (m_type == PollType::Checkbox && alsoCheckBox)
        m_checkBox->setChecked(false);
}

void PollOptionWidget::_selected()
{
    emit selected(m_option.optionId());
}
