/*
 * Builds the poll form once, refills it for each chat and turns its contents into a PollData.
 * `start` resets the form, remembers the chat and shows the popup; `post` checks the fields and
 * emits the poll with that chat's id, then hides the form. The option lines are kept in the
 * choices layout alone, so their order there gives both the tab order and the option ids. Adding a
 * line also sets a pending flag, which the event filter uses to scroll again after the layout has
 * caught up.
 */
#include "composer/CreatePollWidget.h"

#include "composer/CustomTextEdit.h"
#include "composer/PollChoiceWidget.h"
#include "kit/CustomScrollArea.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/GraphicalSpacerWidget.h"
#include "kit/LanguageManager.h"
#include "kit/LineEditWithEmoji.h"
#include "kit/PopupManager.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialCheckBox.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialRole.h"
#include "model/message/PollData.h"

#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>

namespace {

const QString kErrorState = QStringLiteral("Error");
const int kTitleFont = 25;
const int kCaptionFont = 22;
const int kMargin = 15;
const int kCornerRadius = 10;
const int kCheckIconSize = 18;
const QSize kSize(370, 500);
// A poll needs a question and at least this many options.
const int kMinimumChoices = 2;

// Guarded: once shown, the popup overlay is its parent and may take it along.
QPointer<CreatePollWidget> s_instance;

// AlignAbsolute keeps the text on the right even in a right-to-left layout, where Qt would
// otherwise mirror AlignRight to the left. The Maximum policy stops the label from growing past
// its size hint.
QLabel *makeLabel(const QString &text, int fontSize, const char *objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(objectName));
    label->setFont(Fonts::getFont(fontSize, false));
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    label->adjustSize();
    return label;
}

QtMaterialFlatButton *makeButton(const QString &text, int role, int fontSize, QWidget *parent)
{
    auto *button = new QtMaterialFlatButton(text, parent);
    button->setRole(role);
    button->setFont(Fonts::getFont(fontSize, false));
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    button->setContentsMargins(scale(10), scale(5), scale(10), scale(5));
    return button;
}

QtMaterialCheckBox *makeCheckBox(const QString &text, QWidget *parent)
{
    auto *box = new QtMaterialCheckBox(parent);
    box->setText(text);
    box->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    box->setIconSize(scale(kCheckIconSize));
    // English gets label position 1, every other language 0.
    const bool english = LanguageManager::instance()->language() == LanguageManager::English;
    box->setLabelPosition(english ? 1 : 0);
    return box;
}

// Returns the layout it was given, so that a section can be created and given its margins in one
// expression, whether vertical or horizontal.
QBoxLayout *sectionLayout(QBoxLayout *layout, int left, int top, int right, int bottom)
{
    layout->setContentsMargins(left, top, right, bottom);
    return layout;
}

} // namespace

// The guarded pointer turns null when the form is destroyed, by `deleteInstance` or along with its
// parent, and the next call then builds a new one. Fetch the form through here rather than keeping
// the pointer.
CreatePollWidget *CreatePollWidget::instance()
{
    if (!s_instance)
        s_instance = new CreatePollWidget;
    return s_instance;
}

void CreatePollWidget::deleteInstance()
{
    // Deleting a null pointer does nothing, so this may be called before the first use or twice in
    // a row.
    delete s_instance;
}

CreatePollWidget::CreatePollWidget()
    : AbstractPopUp(nullptr)
{
    const int font = NORMAL_FONT_SIZE;
    m_titleLabel = makeLabel(tr("_CreatePoll"), scale(kTitleFont), "PrimaryColoredText", this);
    m_questionCaption = makeLabel(tr("_PollQuestion"), scale(kCaptionFont), "SecondaryColoredText", this);

    m_questionInput = new CustomTextEdit(this);
    m_questionInput->setObjectName(QStringLiteral("GreyBackground"));
    m_questionInput->setFont(Fonts::getFont(font, false));
    m_questionInput->setFixedHeight(2 * font);
    m_questionInput->setMaxHeight(scale(3 * font));
    m_questionInput->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_questionInput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_questionInput->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Tab goes on to the option lines instead of writing a tab into the question.
    m_questionInput->setTabChangesFocus(true);

    m_optionsCaption = makeLabel(tr("_Options"), scale(kCaptionFont), "SecondaryColoredText", this);
    m_errorLabel = makeLabel(tr("_AddAnOption"), font, "ErrorMess", this);
    m_errorLabel->hide();

    m_scrollArea = new CustomScrollArea(this, true);
    // Lets `eventFilter` see the scroll area's events, which it needs for the second scroll after
    // a line is added.
    m_scrollArea->installEventFilter(this);
    m_content = new QWidget;
    m_choicesLayout = new QVBoxLayout(m_content);
    m_choicesLayout->setContentsMargins(0, 0, 0, 0);
    // Keeps a few lines together at the top instead of spreading them over the height.
    m_choicesLayout->setAlignment(Qt::AlignTop);
    m_scrollArea->setWidget(m_content);

    m_addButton = makeButton(tr("_AddOption"), QtMaterialRole::Primary, scale(kCaptionFont), this);
    m_multipleChoice = makeCheckBox(tr("_MultipleChoicesSimultaneously"), this);
    m_viewResults = makeCheckBox(tr("_PossibilityToViewResults"), this);
    m_createButton = makeButton(tr("_Create"), QtMaterialRole::Primary, font, this);
    m_cancelButton = makeButton(tr("_Cancel"), QtMaterialRole::Gray, font, this);

    const int margin = scale(kMargin);
    auto *title = sectionLayout(new QVBoxLayout, margin, margin, margin, 0);
    title->addWidget(m_titleLabel);
    auto *question = sectionLayout(new QVBoxLayout, margin, 0, margin, scale(8));
    question->setSpacing(margin);
    question->addWidget(m_questionCaption);
    question->addWidget(m_questionInput);
    auto *options = sectionLayout(new QVBoxLayout, margin, 0, margin, 0);
    options->addWidget(m_optionsCaption);
    options->addWidget(m_errorLabel);
    options->addWidget(m_scrollArea);
    options->addWidget(m_addButton);
    auto *multiple = sectionLayout(new QHBoxLayout, margin, scale(5), margin, scale(5));
    multiple->addWidget(m_multipleChoice);
    multiple->addStretch();
    auto *results = sectionLayout(new QHBoxLayout, margin, 0, margin, scale(5));
    results->addWidget(m_viewResults);
    results->addStretch();
    auto *buttons = sectionLayout(new QHBoxLayout, margin, 0, margin, margin);
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_createButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(scale(8));
    layout->addLayout(title);
    layout->addWidget(new GraphicalSpacerWidget(this));
    layout->addLayout(question);
    layout->addWidget(new GraphicalSpacerWidget(this));
    // The one section with a stretch: the options take the height left over by the others in the
    // fixed-size form.
    layout->addLayout(options, 1);
    layout->addWidget(new GraphicalSpacerWidget(this));
    layout->addLayout(multiple);
    layout->addLayout(results);
    layout->addLayout(buttons);

    LanguageManager::setLayoutDirection(this);
    setFixedSize(scale(kSize));

    // Slots run in the order they were connected, so the line exists before the first scroll.
    // Swapping these two connections would scroll first and add afterwards.
    connect(m_addButton, &QAbstractButton::clicked, this, &CreatePollWidget::addChoice);
    connect(m_addButton, &QAbstractButton::clicked, this, &CreatePollWidget::scrollToEnd);
    connect(m_createButton, &QAbstractButton::clicked, this, &CreatePollWidget::post);
    connect(m_cancelButton, &QAbstractButton::clicked, this, &CreatePollWidget::cancelButtonClicked);
    // The question field keeps Escape to itself and reports it; the option lines pass it up.
    connect(m_questionInput, &CustomTextEdit::escapePressed, this, &CreatePollWidget::cancelButtonClicked);
}

// Collects the lines from the layout on each call, so there is no second list to keep in step. The
// result is a snapshot: later additions and removals do not change it.
QList<PollChoiceWidget *> CreatePollWidget::choices() const
{
    QList<PollChoiceWidget *> lines;
    for (int i = 0; i < m_choicesLayout->count(); ++i) {
        if (auto *line = qobject_cast<PollChoiceWidget *>(m_choicesLayout->itemAt(i)->widget()))
            lines << line;
    }
    return lines;
}

void CreatePollWidget::start(QString channelId)
{
    // Comes before showing, so the form never opens with the previous poll's options. If the form
    // is already the active popup, it is emptied and given the new chat without being shown again.
    reset();
    m_channelId = channelId;
    if (PopupManager::activePopUp() != this)
        PopupManager::showPopUp(this, true);
    m_questionInput->show();
    // Needed after the reset, because each `addChoice` there moves the focus to its new option
    // line.
    m_questionInput->setFocus(Qt::OtherFocusReason);
}

void CreatePollWidget::reset()
{
    m_questionInput->setMessageText(QString());
    // Takes the first item until none is left. This ends because `removeChoice` takes the line out
    // of the layout at once, even though the widget itself is deleted later.
    while (m_choicesLayout->count() > 0) {
        QLayoutItem *item = m_choicesLayout->itemAt(0);
        auto *line = qobject_cast<PollChoiceWidget *>(item->widget());
        if (line) {
            removeChoice(line);
        } else {
            // `takeAt` hands the item over to the caller, so it has to be deleted here.
            delete m_choicesLayout->takeAt(0);
        }
    }
    // Two lines, so a fresh form already meets kMinimumChoices.
    addChoice();
    addChoice();
    m_multipleChoice->setChecked(false);
    m_viewResults->setChecked(true);
    // Must follow the two `addChoice` calls, which set the flag; a fresh form has no scroll to the
    // end outstanding.
    m_scrollPending = false;
}

void CreatePollWidget::addChoice()
{
    // Read before the insertion, so that the last entry is the line before the new one. With lines
    // A and B present, adding C makes Tab go from B's field to C's; with none, it goes from the
    // question to the new line.
    const QList<PollChoiceWidget *> earlier = choices();
    auto *line = new PollChoiceWidget;
    // Index -1 appends. The line is made without a parent and gets one here; this must precede the
    // tab order, since Qt links only widgets of the same window.
    m_choicesLayout->insertWidget(-1, line);
    // Tab walks the question and then the lines' fields in their order, whatever the form
    // holds between them.
    QWidget::setTabOrder(earlier.isEmpty() ? static_cast<QWidget *>(m_questionInput) : earlier.last()->input(),
                         line->input());
    // Asks the event filter for one more scroll. It is set here and not in `scrollToEnd`, which
    // the filter itself calls.
    m_scrollPending = true;
    line->setFixedHeight(line->sizeHint().height());
    // Queued: a line goes only after its own click has been handled.
    connect(line, &PollChoiceWidget::remove, this, &CreatePollWidget::removeChoice, Qt::QueuedConnection);
    line->input()->setFocus(Qt::OtherFocusReason);
    // The message asks for another option, and one has just been added.
    m_errorLabel->hide();
}

void CreatePollWidget::removeChoice(PollChoiceWidget *pollChoice)
{
    // Null and lines already taken out are ignored. Two clicks queued for one line therefore
    // remove it once: the second finds index -1.
    if (!pollChoice || m_choicesLayout->indexOf(pollChoice) < 0)
        return;
    m_choicesLayout->removeWidget(pollChoice);
    disconnect(pollChoice, &PollChoiceWidget::remove, this, &CreatePollWidget::removeChoice);
    // Later, not now: a removal still queued for this line then finds it gone from the
    // layout instead of meeting a new line at the same address.
    pollChoice->hide();
    pollChoice->deleteLater();
}

// Goes to the end of the range the bar has now; a line not yet laid out is not counted in it.
void CreatePollWidget::scrollToEnd()
{
    QScrollBar *bar = m_scrollArea->verticalScrollBar();
    bar->setValue(bar->maximum());
}

// A refused form stays open with its text. On success the poll is emitted before the form hides,
// and the chat id is the one given to the latest `start`.
void CreatePollWidget::post()
{
    PollData data;
    if (!fillPollData(data))
        return;
    const PollData copy = data;
    emit postPoll(m_channelId, copy);
    hide();
}

// Checks the question, then the number of lines, then each line, and stops at the first failure.
// On false, `data` may be partly filled and must be thrown away, as `post` does with its local
// one.
bool CreatePollWidget::fillPollData(PollData &data)
{
    // Trimming serves this test alone: a question of blanks is refused, but an accepted one is
    // passed on without being trimmed here.
    if (m_questionInput->getMessage().trimmed().isEmpty()) {
        m_questionInput->setState(kErrorState);
        m_questionInput->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const QList<PollChoiceWidget *> lines = choices();
    // Counts lines, whatever they contain; their contents are judged one by one in the loop below.
    if (lines.size() < kMinimumChoices) {
        m_errorLabel->show();
        return false;
    }
    // Emoji go as their characters: the document's plain text holds a placeholder for each.
    data.setQuestion(m_questionInput->getText(0, -1));
    data.setEnable(true);
    data.setHaveCommentBox(false);
    data.setCommentBoxCharsLimit(0);
    data.setType(m_multipleChoice->isChecked() ? PollType::Checkbox : PollType::Radio);
    for (int i = 0; i < lines.size(); ++i) {
        PollOption option;
        // Ids are positions counted from 1, given at posting time. Three lines get "1", "2" and
        // "3"; if the middle one was removed beforehand, the remaining two get "1" and "2".
        option.setOptionId(QString::number(i + 1));
        // One refused line refuses the whole poll; it is not skipped.
        if (!lines.at(i)->fillOption(option))
            return false;
        data.addOption(option);
    }
    if (data.options().isEmpty())
        return false;
    data.setChannelId(m_channelId);
    data.setViewResultStatus(m_viewResults->isChecked());
    return true;
}

void CreatePollWidget::cancelButtonClicked()
{
    // Hides without clearing: the next `start` resets the form.
    hide();
}

void CreatePollWidget::paintEvent(QPaintEvent *)
{
    paintCard(kCornerRadius);
}

void CreatePollWidget::showEvent(QShowEvent *event)
{
    m_questionInput->show();
    m_questionInput->setFocus(Qt::OtherFocusReason);
    // Every show event empties the question, so text put in before showing does not survive. The
    // option lines and switches are left as they are; `reset` deals with those.
    m_questionInput->setMessageText(QString());
    AbstractPopUp::showEvent(event);
}

void CreatePollWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape) {
        AbstractPopUp::keyPressEvent(event);
        return;
    }
    // Accepted, so that Escape ends here and does not travel on to the parent widget.
    event->accept();
    cancelButtonClicked();
}

bool CreatePollWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The first scroll runs before the new line is laid out; the layout's own call brings
    // the second, which reaches the end.
    if (watched == m_scrollArea && event->type() == QEvent::MetaCall && m_scrollPending) {
        // Cleared so that one added line causes one extra scroll. Otherwise every later MetaCall
        // event would pull the list to its end while the user is scrolling through it.
        m_scrollPending = false;
        scrollToEnd();
    }
    // The event is observed, not consumed: the base class decides whether it goes on to the scroll
    // area.
    return AbstractPopUp::eventFilter(watched, event);
}
