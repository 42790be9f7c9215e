/*
 * Turns a poll's data into rows and buttons, then keeps them in step with what PollManager
 * reports. setPoll is the entry: it lays out question, rows and buttons, then replays a stored
 * vote or asks the manager to learn it. Later clicks go out to the manager and replies come back
 * as signals, each matched by poll id before it touches the widget. The rows themselves hold the
 * selection, so submitting reads them and a reported vote overwrites them. A poll with a payment
 * ends at a placeholder text, with no rows, button row or manager connection.
 */
#include "bubbles/PollWidget.h"

#include "bubbles/PollOptionWidget.h"
#include "bubbles/PollResultWidget.h"
#include "kit/FlatTextDocument.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/LanguageManager.h"
#include "kit/PopupManager.h"
#include "kit/ToastMessage.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialRole.h"
#include "managers/polls/PollManager.h"

#include <QBoxLayout>
#include <QtMath>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextOption>

namespace {

// The name and the property by which style rules can tell this view apart; setByUser has to polish
// again after it sets the property.
const char kBodyObjectName[] = "ChatMessageWidgetBody";
const char kByUserProperty[] = "ChatMessageWidgetBodyByUser";
// Base sizes, passed through the interface scale like the answers' rows beside them.
const int kFont = 20;
const QSize kButtonSize(70, 25);
const int kButtonSpacing = 5;
// Joins the ids in submitVote and splits them in voteSubmitted, so both directions must share it,
// and an id must not contain it.
const QChar kVoteSeparator(QLatin1Char(','));

// The button comes back without a parent. buildButtonRow puts it into the layout, which gives it
// one; for a payment poll that never happens, and the destroyed connections in the constructor
// delete it instead.
QtMaterialFlatButton *makeButton(const QString &text)
{
    auto *button = new QtMaterialFlatButton(text);
    button->setFont(Fonts::getFont(scale(kFont), false));
    button->setFixedSize(scale(kButtonSize));
    button->setRole(QtMaterialRole::Primary);
    button->setOverlayStyle(QtMaterialFlatButton::TintedOverlay);
    button->setBackgroundMode(Qt::OpaqueMode);
    return button;
}

} // namespace

PollWidget::PollWidget(QWidget *parent)
    : QWidget(parent)
    , m_questionView(new QTextEdit(this))
    , m_questionDoc(new QTextDocument(this))
    , m_mainLayout(new QVBoxLayout(this))
    , m_voteButton(makeButton(tr("_vote")))
    , m_resultsButton(makeButton(tr("_showResults")))
{
    // The bubble's frame lays its parts out right to left in every language; the poll's
    // answers and buttons read as the interface does.
    LanguageManager::setLayoutDirection(this);
    m_questionView->setObjectName(QLatin1String(kBodyObjectName));
    m_questionView->setFrameStyle(QFrame::NoFrame);
    m_questionView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_questionView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_questionView->setLineWrapMode(QTextEdit::WidgetWidth);
    m_questionView->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_questionView->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_questionView->setAlignment(Qt::AlignRight);
    m_questionView->setFocusPolicy(Qt::NoFocus);
    m_questionDoc->setDefaultFont(Fonts::getFont(scale(kFont), false));

    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    // Buttons enter the body with their row; until then they belong to it only for cleanup.
    connect(this, &QObject::destroyed, m_voteButton, &QObject::deleteLater);
    connect(this, &QObject::destroyed, m_resultsButton, &QObject::deleteLater);
}

// Call it once per widget: a second call would append another set of option rows and another
// button row to the ones already there.
void PollWidget::setPoll(const PollData &poll, bool byUser)
{
    m_pollData = poll;
    const int widthLimit = MESSAGE_MAX_WIDTH - 2 * POLL_TEXT_MARGIN;
    m_questionDoc->setTextWidth(widthLimit);
    if (poll.havePayment()) {
        // The translated text is escaped because it is placed inside markup; a "<" in a
        // translation then shows as a character instead of opening a tag.
        m_questionDoc->setHtml(QStringLiteral("<i><u>") + tr("_unsupportedMessageType").toHtmlEscaped()
                               + QStringLiteral("</u></i>"));
        QTextOption option = m_questionDoc->defaultTextOption();
        option.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        m_questionDoc->setDefaultTextOption(option);
    } else {
        // The question comes from the poll's creator as plain text: no markup, link or
        // local picture in it is ever interpreted; its emoji are pictures, as in a text.
        m_questionDoc->clear();
        FlatTextDocument(m_questionDoc).insertWithEmoji(poll.question());
        m_questionDoc->adjustSize();
    }
    // Rounded up: a view a fraction narrower than its text wraps the last word onto a line
    // it has no room for.
    const QSize docSize(qCeil(m_questionDoc->size().width()), qCeil(m_questionDoc->size().height()));
    // The size above is taken before this call because a QTextEdit lays its document out again to
    // its own width. The document stays a child of this widget, so the view only borrows it.
    m_questionView->setDocument(m_questionDoc);
    m_questionView->setMaximumWidth(widthLimit);
    m_questionView->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Minimum);
    m_questionView->adjustSize();
    m_questionView->setFixedSize(docSize);
    if (poll.havePayment()) {
        m_mainLayout->addWidget(m_questionView);
        return;
    }

    setByUser(byUser);
    m_mainLayout->addWidget(m_questionView);
    buildOptions();
    buildButtonRow();

    // Connected before the manager is asked, so a vote reported while learnVote runs is not
    // missed. A stored, non-empty vote goes through the same slot as a live one and leaves the
    // rows in the same locked state.
    PollManager *manager = PollManager::instance();
    connect(manager, &PollManager::voteSubmitted, this, &PollWidget::voteSubmitted, Qt::UniqueConnection);
    QString stored;
    if (manager->storedValue(poll.pollId(), stored) && !stored.isEmpty())
        voteSubmitted(poll.pollId(), stored);
    else
        manager->learnVote(poll.pollId());
}

// Reads the document and not m_pollData, so for a payment poll it gives the placeholder that is
// shown, not the question.
QString PollWidget::questionText() const
{
    return FlatTextDocument(m_questionDoc).text(0, -1);
}

// Qt does not evaluate style sheet rules again when a dynamic property changes. Taking the style
// off and putting it back makes rules that depend on the property apply.
void PollWidget::setByUser(bool byUser)
{
    m_questionView->setProperty(kByUserProperty, byUser);
    m_questionView->style()->unpolish(m_questionView);
    m_questionView->style()->polish(m_questionView);
}

void PollWidget::buildOptions()
{
    // QMap keeps the ids in text order ("10" before "2"), the order the poll is shown in.
    const QMap<QString, PollOption> options = m_pollData.options();
    for (const PollOption &option : options)
        addOption(option);
}

void PollWidget::addOption(const PollOption &option)
{
    // The row is owned by this widget; the list only points to it and keeps the display order that
    // selectedOptionIds follows.
    auto *row = new PollOptionWidget(m_pollData.type(), option, this);
    m_optionWidgets.append(row);
    connect(row, &PollOptionWidget::selected, this, &PollWidget::onOptionSelected);
    m_mainLayout->addWidget(row);
}

void PollWidget::buildButtonRow()
{
    m_buttonRow = new QHBoxLayout;
    m_buttonRow->setSpacing(scale(kButtonSpacing));
    // The expanding spacer takes all the spare width, which pushes both buttons to the far end of
    // the row in the current layout direction.
    m_buttonRow->addSpacerItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Maximum));
    m_buttonRow->addWidget(m_resultsButton);
    m_buttonRow->addWidget(m_voteButton);
    m_mainLayout->addLayout(m_buttonRow);
    connect(m_voteButton, &QAbstractButton::clicked, this, &PollWidget::submitVote);
    connect(m_resultsButton, &QAbstractButton::clicked, this, &PollWidget::getResults);
}

// Runs after a row reports its own selection, so the row with this id is skipped and keeps its
// mark.
void PollWidget::onOptionSelected(QString optionId)
{
    for (PollOptionWidget *row : qAsConst(m_optionWidgets)) {
        if (row->option().optionId() != optionId)
            row->clearSelection(false);
    }
}

QStringList PollWidget::selectedOptionIds() const
{
    QStringList ids;
    for (const PollOptionWidget *row : m_optionWidgets) {
        if (row->isSelected())
            ids << row->option().optionId();
    }
    return ids;
}

void PollWidget::submitVote()
{
    const QStringList ids = selectedOptionIds();
    if (ids.isEmpty()) {
        ToastMessage::instance()->showMessage(tr("_noOptionSelected"));
        return;
    }
    // Rows "3" and "7" go out as "3,7". Nothing is locked here: the rows and the vote button stay
    // usable until voteSubmitted reports the vote.
    PollManager::instance()->submitVote(m_pollData.pollId(), ids.join(kVoteSeparator), QString());
}

void PollWidget::voteSubmitted(QString pollId, QString userVote)
{
    if (pollId != m_pollData.pollId())
        return;
    // "3,7" becomes the two ids again. Empty parts are dropped, so an empty vote chooses no row
    // but still locks them all.
    const QStringList chosen = userVote.split(kVoteSeparator, Qt::SkipEmptyParts);
    for (PollOptionWidget *row : qAsConst(m_optionWidgets)) {
        row->setEnabled(false);
        // Cleared before the chosen rows are marked, so a selection made here but not part of the
        // reported vote does not remain. The results button is left enabled, since results can
        // still be asked for after voting.
        row->clearSelection(true);
        if (chosen.contains(row->option().optionId()))
            row->select();
    }
    m_voteButton->setEnabled(false);
}

void PollWidget::getResults()
{
    PollManager *manager = PollManager::instance();
    manager->getResults(m_pollData.pollId());
    // Several clicks before the answer still open one popup.
    connect(manager, &PollManager::resultsReady, this, &PollWidget::resultsReady, Qt::UniqueConnection);
}

void PollWidget::resultsReady(PollResult results)
{
    if (results.pollId() != m_pollData.pollId())
        return;
    // Only an answer about this poll ends the wait; one about another poll returns above and
    // leaves the connection in place. The next click on the results button connects again.
    disconnect(PollManager::instance(), &PollManager::resultsReady, this, &PollWidget::resultsReady);
    // The popup is a child of this widget, so it would live as long as the message if hiding it
    // did not delete it.
    auto *popup = new PollResultWidget(this);
    popup->setResult(results);
    // Every answer builds its own popup; a closed one is not shown again.
    connect(popup, &AbstractPopUp::popUpHide, popup, &QObject::deleteLater);
    if (PopupManager::activePopUp() != popup)
        PopupManager::showPopUp(popup, true);
}
