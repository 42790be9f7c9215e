/*
 * Stacks a caption label over a text field without margins and passes the field's send and escape
 * signals on as its own, so an owner need not connect to the field.
 */
#include "composer/CaptionBox.h"

#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/LanguageManager.h"
#include "kit/UiScale.h"

CaptionBox::CaptionBox(QWidget *parent)
    : QFrame(parent), m_layout(this), m_label(this), m_field(this)
{
    const int textSize = NORMAL_FONT_SIZE;
    m_layout.setContentsMargins(0, 0, 0, 0);
    m_label.setText(tr("_caption"));
    m_label.setTextFormat(Qt::PlainText);
    m_label.setFont(Fonts::getFont(textSize, false));
    m_label.setObjectName(QStringLiteral("SecondaryColoredText"));
    LanguageManager::setLabelAlignment(&m_label);

    m_field.setObjectName(QStringLiteral("Caption"));
    m_field.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_field.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_field.setFont(Fonts::getFont(textSize, false));
    // One line: the text size plus 10. A new box starts at this height, below the limit set next.
    m_field.setFixedHeight(textSize + 10);
    // The text size is scaled already; three lines of it, scaled once more, bound the growth.
    m_field.setMaxHeight(scale(3 * textSize));

    m_layout.addWidget(&m_label);
    m_layout.addWidget(&m_field);
    connect(&m_field, &CustomTextEdit::sendMessage, this, &CaptionBox::sendMessage);
    connect(&m_field, &CustomTextEdit::escapePressed, this, &CaptionBox::escapePressed);
}

void CaptionBox::clear()
{
    m_field.clear();
    // The same sum as in the constructor; change both together, or a cleared field would differ in
    // height from a new one.
    m_field.setFixedHeight(NORMAL_FONT_SIZE + 10);
}
