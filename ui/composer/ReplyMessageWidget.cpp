/*
 * Assembles the reply bar from the parts ComposerTopBar offers and stores the message and its id
 * beside the two lines that show them. The name arrives apart from the message, so a caller fills
 * the bar with both setMessage() and setSenderName(). clearAndClose() resets everything those two
 * have set.
 */
#include "composer/ReplyMessageWidget.h"

#include "bubbles/MessageUtility.h"
#include "kit/ElidedLabel.h"
#include "kit/FlatTextArea.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialIconButton.h"

#include <QVBoxLayout>

namespace {

const QString kKindIcon = QStringLiteral(":/Images/ic_reply_replywidget.png");
constexpr int kKindIconSide = 32;

} // namespace

ReplyMessageWidget::ReplyMessageWidget(QWidget *parent)
    : ComposerTopBar(parent)
{
    addGap(10);
    addKindIcon(kKindIcon, scale(kKindIconSide));
    addGap(20);
    QVBoxLayout *column = addTextColumn();
    addGap(20);
    QtMaterialIconButton *close = addCloseButton();
    close->setOverlayShape(0);
    close->setOverlayStyle(1);
    addGap(5);

    m_name = new FlatTextArea(card(), true);
    setUpTextLine(m_name, QStringLiteral("PrimaryColoredText"));
    m_summary = new ElidedLabel(card());
    setUpTextLine(m_summary, QStringLiteral("SecondaryColoredText"));
    column->addWidget(m_name, 0, Qt::AlignVCenter);
    column->addWidget(m_summary, 0, Qt::AlignVCenter);

    // The click is only passed on as closed(); this connection neither hides nor clears the bar.
    connect(close, &QAbstractButton::clicked, this, &ReplyMessageWidget::closed);
}

void ReplyMessageWidget::setMessage(const Message &message, const QString &messageId)
{
    // The name line is not touched here: after a change of message it keeps the former sender
    // until setSenderName() is called.
    m_message = message;
    m_messageId = messageId;
    m_summary->setText(MessageUtility::getMessageSummary(message));
}

void ReplyMessageWidget::setSenderName(const QString &name)
{
    m_name->setText(name);
}

QString ReplyMessageWidget::senderName() const
{
    return m_name->getText(0, -1);
}

QString ReplyMessageWidget::summary() const
{
    return m_summary->fullText();
}

void ReplyMessageWidget::clearAndClose()
{
    // Hidden before the lines are emptied, so the user does not see them go blank.
    hide();
    m_message = Message();
    m_messageId.clear();
    m_name->setText(QString());
    m_summary->clear();
}
