/*
 * Lays out the bar once in its constructor, then keeps a message list and a summary line in step.
 * A single message is described by its own summary, while other sizes are described by a count.
 * Emptying goes through clearAndClose, whether code calls it or the user clicks the close button.
 */
#include "composer/ForwardMessageWidget.h"

#include "bubbles/MessageUtility.h"
#include "kit/ElidedLabel.h"
#include "kit/Fonts.h"
#include "kit/LanguageManager.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialIconButton.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString kKindIcon = QStringLiteral(":/Images/ic_forward_forwardwidget.png");
constexpr int kKindIconSide = 32;

} // namespace

ForwardMessageWidget::ForwardMessageWidget(QWidget *parent)
    : ComposerTopBar(parent)
{
    addGap(10);
    addKindIcon(kKindIcon, scale(kKindIconSide));
    addGap(10);
    QVBoxLayout *column = addTextColumn();
    QtMaterialIconButton *close = addCloseButton();
    close->setOverlayShape(0);
    close->setOverlayStyle(1);
    addGap(10);

    m_title = new QLabel(tr("_ForwardMessage"), card());
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(Fonts::getFont(textSize(), false));
    m_title->setObjectName(QStringLiteral("PrimaryColoredText"));
    LanguageManager::setLabelAlignment(m_title);
    m_summary = new ElidedLabel(card());
    setUpTextLine(m_summary, QStringLiteral("SecondaryColoredText"));
    column->addWidget(m_title);
    column->addWidget(m_summary);

    connect(close, &QAbstractButton::clicked, this, [this] {
        clearAndClose();
        emit closeClicked();
    });
}

void ForwardMessageWidget::setMessages(const QList<Message> &messages)
{
    m_messages = messages;
    // Three messages read as "3", a space and the translated word; an empty list takes the same
    // branch and starts with 0.
    if (messages.size() == 1)
        m_summary->setText(MessageUtility::getMessageSummary(messages.first()));
    else
        m_summary->setText(QString::number(messages.size()) + QLatin1Char(' ') + tr("_forwardedMessage"));
}

QString ForwardMessageWidget::summary() const
{
    return m_summary->fullText();
}

// Emits nothing itself. The close button's handler adds closeClicked, so an owner that empties the
// bar from code gets no signal back.
void ForwardMessageWidget::clearAndClose()
{
    m_messages.clear();
    m_summary->clear();
    hide();
}
