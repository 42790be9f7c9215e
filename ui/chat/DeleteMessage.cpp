/*
 * Builds one confirmation popup and refits it for each question. The messages asked about are
 * stored when it is shown and sent back with the answer, so a receiver need not remember what it
 * asked. Both answers hide the popup first and then emit the same signal. Showing the popup
 * decides the option's tick and visibility but not its text, which stays as it was last set, so
 * the text has to be set separately.
 */
#include "chat/DeleteMessage.h"

#include "kit/Fonts.h"
#include "kit/LanguageManager.h"
#include "kit/PopupManager.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialCheckBox.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialRole.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

const char kTextStyle[] = "PrimaryColoredText";
constexpr int kTextFont = 21;
constexpr int kButtonFont = 20;
constexpr int kOptionFont = 20;
constexpr int kOptionIcon = 20;
constexpr int kButtonSideMargin = 25;
constexpr int kButtonTopMargin = 10;
constexpr int kSideMargin = 30;
constexpr int kTopMargin = 20;
constexpr int kSpacing = 10;
constexpr int kCardRadius = 10;
constexpr int kUnboundSide = 5000;

QtMaterialFlatButton *answerButton(const QString &text, QWidget *parent)
{
    auto *button = new QtMaterialFlatButton(text, QtMaterialRole::Primary, parent);
    button->setOverlayStyle(QtMaterialFlatButton::TintedOverlay);
    button->setFont(Fonts::getFont(scale(kButtonFont), false));
    button->setContentsMargins(scale(kButtonSideMargin), scale(kButtonTopMargin), scale(kButtonSideMargin),
                               scale(kButtonTopMargin));
    return button;
}

} // namespace

DeleteMessage *DeleteMessage::instance()
{
    // The overlay that adopts the popup may go first; the next caller then gets a new one.
    static QPointer<DeleteMessage> popup;
    if (!popup)
        popup = new DeleteMessage;
    return popup;
}

DeleteMessage::DeleteMessage()
    : m_text(new QLabel(this))
    , m_option(new QtMaterialCheckBox(this))
    , m_cancelButton(answerButton(tr("_Cancel"), this))
    , m_deleteButton(answerButton(tr("_Delete"), this))
{
    // Lets queued connections carry the answer: they look the type up by the name spelled in the
    // signal's signature.
    qRegisterMetaType<DeleteMessage::DeleteResponse>("DeleteMessage::DeleteResponse");
    // An explicit hide keeps the popup hidden when a parent that adopts it is shown; Qt leaves
    // such children alone.
    hide();
    m_text->setObjectName(QLatin1String(kTextStyle));
    m_text->setFont(Fonts::getFont(scale(kTextFont), false));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(scale(kSideMargin), scale(kTopMargin), scale(kSideMargin), scale(kTopMargin));
    layout->setSpacing(scale(kSpacing));
    layout->addWidget(m_text);
    m_option->setFont(Fonts::getFont(scale(kOptionFont), false));
    m_option->setIconSize(scale(kOptionIcon));
    m_option->setLabelPosition(LanguageManager::instance()->language() == LanguageManager::English ? 1 : 0);
    m_option->hide();
    auto *optionRow = new QHBoxLayout;
    optionRow->setSpacing(0);
    optionRow->addWidget(m_option);
    layout->addLayout(optionRow);
    layout->addSpacing(scale(kSpacing));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_deleteButton);
    layout->addLayout(buttons);
    connect(m_cancelButton, &QAbstractButton::clicked, this, &DeleteMessage::cancelClicked);
    connect(m_deleteButton, &QAbstractButton::clicked, this, &DeleteMessage::deleteClicked);
}

void DeleteMessage::showDeletePopup(bool offerForAll, const QSet<Message> &messages)
{
    m_messages = messages;
    // Overrides an earlier showOption or hideDeleteOption: with `offerForAll` false the option
    // ends up unticked and hidden, whatever was prepared.
    m_option->setChecked(offerForAll);
    m_option->setVisible(offerForAll);
    m_text->setText(tr("_DeleteWarning1 ") + QLatin1Char(' ') + QString::number(messages.size()) + QLatin1Char(' ')
                    + tr(" _DeleteWarning2", nullptr, messages.size()));
    // adjustSize stays within the maximum, which the last showing pinned to its own size. Lifting
    // it first lets the popup grow, for instance when the option is back after a question without
    // it.
    setMaximumSize(kUnboundSide, kUnboundSide);
    // The option was shown or hidden while the popup was hidden, which its row is not told
    // of: measured from the row's old size, the popup kept the option's height as an empty band.
    for (int i = 0; i < layout()->count(); ++i) {
        // Null for the label and the spacer, so only the option's row and the buttons' row are
        // invalidated.
        if (QLayout *row = layout()->itemAt(i)->layout())
            row->invalidate();
    }
    adjustSize();
    setMaximumSize(size());
    PopupManager::showPopUp(this, true);
}

void DeleteMessage::setDeleteForName(const QString &name)
{
    showOption(tr("_deleteFor") + QLatin1Char(' ') + name);
}

void DeleteMessage::setDeleteForAll()
{
    showOption(tr("_deleteForAll"));
}

// Naming the option also ticks and shows it, until the next showDeletePopup decides both again.
void DeleteMessage::showOption(const QString &text)
{
    m_option->setText(text);
    m_option->setChecked(true);
    m_option->show();
}

void DeleteMessage::hideDeleteOption()
{
    m_option->hide();
}

QString DeleteMessage::question() const
{
    return m_text->text();
}

// Asks for deletion on the other side only when the option was both offered and ticked; one left
// ticked but hidden counts as no.
void DeleteMessage::deleteClicked()
{
    // Read before hiding: once the popup is hidden its option is never visible.
    const bool deleteInReceiver = !m_option->isHidden() && m_option->isChecked();
    hide();
    emit deleteMsgResponse(m_messages, Delete, deleteInReceiver);
}

void DeleteMessage::cancelClicked()
{
    // The answer carries false for the other side, whatever the option's tick.
    hide();
    emit deleteMsgResponse(m_messages, Cancel, false);
}

void DeleteMessage::paintEvent(QPaintEvent *)
{
    paintCard(kCardRadius);
}
