/*
 * Fills a composer bar with an icon, a title over a line of text, and a close button. The
 * constructor builds the parts in order through the base class's helpers, and setMessage later
 * supplies the text. Closing is only signalled: the widget neither hides itself nor drops its
 * message.
 */
#include "composer/EditMessageWidget.h"

#include "kit/FlatTextArea.h"
#include "kit/Fonts.h"
#include "kit/LanguageManager.h"
#include "kit/material/QtMaterialIconButton.h"
#include "kit/material/QtMaterialRole.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString kKindIcon = QStringLiteral(":/Images/ic_edit.png");
constexpr int kKindIconSide = 32;
constexpr int kTitleFontSize = 20;

} // namespace

EditMessageWidget::EditMessageWidget(QWidget *parent)
    : ComposerTopBar(parent)
{
    addGap(10);
    addKindIcon(kKindIcon, kKindIconSide);
    addGap(10);
    QVBoxLayout *column = addTextColumn();
    QtMaterialIconButton *close = addCloseButton();
    close->setRole(QtMaterialRole::Primary);
    addGap(10);

    // The label and the text line are children of card(), which owns them; the column only
    // arranges them.
    m_title = new QLabel(tr("_EditMessage"), card());
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(Fonts::getFont(kTitleFontSize, false));
    m_title->setObjectName(QStringLiteral("PrimaryColoredText"));
    LanguageManager::setLabelAlignment(m_title);
    m_text = new FlatTextArea(card(), true);
    setUpTextLine(m_text, QStringLiteral("SecondaryColoredText"));
    m_text->setFixedHeight(textSize() + 2);
    column->addWidget(m_title);
    column->addWidget(m_text);

    connect(close, &QAbstractButton::clicked, this, &EditMessageWidget::closed);
}

void EditMessageWidget::setMessage(const Message &message)
{
    // Kept whole, so message() still has the line breaks that the shown line loses: "a\n b" shows
    // as "a b".
    m_message = message;
    // Line breaks would push the rest of the text out of the one line the bar has.
    m_text->setText(message.messageBody().simplified());
}

QString EditMessageWidget::shownText() const
{
    return m_text->getText(0, -1);
}
