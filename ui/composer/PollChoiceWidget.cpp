/*
 * Pairs a text input with a remove button and checks the text when the option is collected. An
 * empty input puts the line in its error state, and the next change of the text puts it back to
 * normal. Removal is only requested through a signal.
 */
#include "composer/PollChoiceWidget.h"

#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/LineEditWithEmoji.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialIconButton.h"
#include "model/message/PollData.h"

#include <QBoxLayout>
#include <QEvent>

namespace {

const QString kNormalState = QStringLiteral("Normal");
const QString kErrorState = QStringLiteral("Error");
const char kRemoveIcon[] = ":/Images/close.png";
const QSize kRemoveIconSize(20, 20);
const int kHeight = 40;

} // namespace

PollChoiceWidget::PollChoiceWidget(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
    , m_input(new LineEditWithEmoji(QString(), this))
    , m_removeButton(new QtMaterialIconButton(QLatin1String(kRemoveIcon), this))
{
    m_layout->setContentsMargins(scale(10), 0, 0, 0);
    m_layout->setSpacing(scale(15));
    m_layout->addWidget(m_input);
    m_layout->addWidget(m_removeButton);

    m_input->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    m_input->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_input->setMaximumHeight(NORMAL_FONT_SIZE + 1);
    m_input->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_input->setState(kNormalState);
    // In a scrolling text area, wheel events arrive at the viewport, so a filter on the input
    // itself would miss them.
    m_input->viewport()->installEventFilter(this);
    m_removeButton->setIconSize(kRemoveIconSize);

    // Options are written right to left whatever the interface language.
    setLayoutDirection(Qt::RightToLeft);
    connect(m_input, &FlatTextArea::changed, this, &PollChoiceWidget::textChanged);
    connect(m_removeButton, &QAbstractButton::clicked, this, &PollChoiceWidget::_remove);
}

// On an empty line it returns false and leaves the option untouched, so the caller must check the
// result before using it.
bool PollChoiceWidget::fillOption(PollOption &option)
{
    if (m_input->isEmpty()) {
        m_input->setState(kErrorState);
        m_input->setFocus(Qt::OtherFocusReason);
        return false;
    }
    option.setDisplayCommentBox(false);
    option.setText(text());
    return true;
}

QString PollChoiceWidget::text() const
{
    return m_input->getText(0, -1);
}

// Gives back the current width, so the hint asks only for a height.
QSize PollChoiceWidget::sizeHint() const
{
    return {width(), scale(kHeight)};
}

// Passes itself along so the receiver knows which line to drop; the widget neither hides nor
// deletes itself.
void PollChoiceWidget::_remove()
{
    emit remove(this);
}

void PollChoiceWidget::textChanged()
{
    m_input->setState(kNormalState);
}

bool PollChoiceWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_input->viewport() && event->type() == QEvent::Wheel)
        return true;
    return QWidget::eventFilter(watched, event);
}
