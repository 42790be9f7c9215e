/*
 * Shows the results of a poll in a popup of fixed size: the question on top, a scrolling list of
 * options, the number of voters and a button that closes it. The constructor builds the whole
 * frame with the result's texts still empty, and setResult then fills them and adds one
 * PollOptionViewer per option. Each viewer gets its percentage from share(). setResult adds rows
 * and removes none, so one popup serves one result.
 */
#include "bubbles/PollResultWidget.h"

#include "bubbles/PollOptionViewer.h"
#include "kit/CustomScrollArea.h"
#include "kit/FlatTextArea.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/GraphicalSpacerWidget.h"
#include "kit/LanguageManager.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialRole.h"
#include "model/message/PollResult.h"

#include <QBoxLayout>
#include <QLabel>

namespace {

const char kTitleObjectName[] = "PrimaryColoredText";
const char kTextObjectName[] = "SecondaryColoredText";
const int kTitleFont = 25;
const int kQuestionMaxWidth = 330;
const int kMargin = 15;
const int kCornerRadius = 10;
const QSize kSize(380, 450);

// PlainText makes any markup in a text show as typed. The label belongs to the parent it is given.
QLabel *makeLabel(const QString &text, const QFont &font, const char *objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QLatin1String(objectName));
    label->setFont(font);
    // AlignAbsolute keeps the text on the right whatever the layout direction is.
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    return label;
}

} // namespace

PollResultWidget::PollResultWidget(QWidget *parent)
    : AbstractPopUp(parent)
    , m_mainLayout(new QVBoxLayout(this))
{
    // A copy of the normal font, made bold for the line with the total alone.
    QFont bold = Fonts::getFont(NORMAL_FONT_SIZE, false);
    bold.setWeight(QFont::Bold);

    m_titleLabel = makeLabel(tr("_PollResult"), Fonts::getFont(scale(kTitleFont), false), kTitleObjectName, this);
    m_titleLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    m_titleLabel->adjustSize();

    m_questionArea = new FlatTextArea(this, true);
    m_questionArea->setObjectName(QLatin1String(kTextObjectName));
    m_questionArea->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_questionArea->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_questionArea->document()->setDefaultFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    // The question is only for reading: mouse events pass through to the popup.
    m_questionArea->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_questionArea->setMaximumWidth(scale(kQuestionMaxWidth));
    m_questionArea->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);

    m_scrollArea = new CustomScrollArea(this, true);
    m_content = new QWidget;
    // A transparent palette lets the popup's own card show behind the rows.
    QPalette palette(Qt::transparent);
    m_content->setPalette(palette);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(scale(kMargin), scale(kMargin), scale(kMargin), scale(kMargin));
    m_contentLayout->setSpacing(0);
    // Keeps a short list together at the top instead of spreading it over the free height.
    m_contentLayout->setAlignment(Qt::AlignTop);
    m_scrollArea->setWidget(m_content);

    m_totalCaption = makeLabel(tr("_NumberOfMemberParticipateInPoll"), bold, kTextObjectName, this);
    m_totalCaption->adjustSize();
    // Empty until setResult knows the total.
    m_totalLabel = makeLabel(QString(), bold, kTextObjectName, this);

    m_confirmButton = new QtMaterialFlatButton(tr("_Submit"), this);
    m_confirmButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    m_confirmButton->setRole(QtMaterialRole::Primary);
    m_confirmButton->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    m_confirmButton->setContentsMargins(scale(10), scale(5), scale(10), scale(5));
    connect(m_confirmButton, &QAbstractButton::clicked, this, &PollResultWidget::confirmClicked);

    auto *header = new QVBoxLayout;
    header->setContentsMargins(scale(kMargin), scale(kMargin), scale(kMargin), 0);
    header->setSpacing(0);
    header->setAlignment(Qt::AlignTop);
    header->addWidget(m_titleLabel);
    header->addWidget(m_questionArea);

    auto *totalRow = new QHBoxLayout;
    totalRow->setContentsMargins(scale(kMargin), scale(10), scale(kMargin), scale(10));
    totalRow->setSpacing(0);
    totalRow->addWidget(m_totalCaption);
    totalRow->addWidget(m_totalLabel);
    // Takes the spare width, so that the caption and the number stay side by side.
    totalRow->addStretch();

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(scale(kMargin), 0, scale(kMargin), scale(kMargin));
    buttonRow->setSpacing(0);
    buttonRow->addStretch();
    buttonRow->addWidget(m_confirmButton);

    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    m_mainLayout->addLayout(header);
    // This spacer and the one after the list mark off the scrolling part from the fixed parts
    // above and below.
    m_mainLayout->addWidget(new GraphicalSpacerWidget(this));
    m_mainLayout->addWidget(m_scrollArea);
    m_mainLayout->addWidget(new GraphicalSpacerWidget(this));
    m_mainLayout->addLayout(totalRow);
    m_mainLayout->addLayout(buttonRow);

    LanguageManager::setLayoutDirection(this);
    // The popup does not grow with the number of options; a longer list scrolls.
    setFixedSize(scale(kSize));
}

int PollResultWidget::share(int votes, int totalVotes)
{
    // A poll without votes gives every option 0 instead of dividing by zero.
    if (totalVotes <= 0)
        return 0;
    // The cast avoids integer division, which would give 0 for any share below the whole. The
    // result is cut, not rounded: 1 of 3 gives 33 and 2 of 3 gives 66, so the shares may add up to
    // less than 100.
    return int(double(votes) / totalVotes * 100);
}

void PollResultWidget::setResult(const PollResult &result)
{
    m_questionArea->setText(result.question());
    // The height hint follows the text, so it is read only after the question is set.
    m_questionArea->setMaximumHeight(m_questionArea->sizeHint().height());
    // The total goes to tr as well, to choose the plural form.
    m_totalLabel->setText(QString::number(result.totalVotes()) + tr("_People", nullptr, result.totalVotes()));

    // A QMap keeps its keys in text order: "10" before "2".
    const QMap<QString, PollResultOption> options = result.options();
    for (auto it = options.cbegin(); it != options.cend(); ++it) {
        const PollResultOption &option = it.value();
        // The popup is only the first parent: adding the viewer to the content layout moves it to
        // m_content, and it scrolls with the list.
        auto *viewer = new PollOptionViewer(option.text(), share(option.votesCount(), result.totalVotes()),
                                            option.votesCount(), this);
        // Holds the row to its text, count line and label room, so spare height in the list does
        // not stretch it.
        viewer->setMaximumHeight(viewer->sizeHint().height());
        m_contentLayout->addWidget(viewer);
        // Kept in the order of the rows on screen.
        m_viewers.append(viewer);
    }
}

QString PollResultWidget::question() const
{
    // Read back from the text area, so there is no second copy to keep in step.
    return m_questionArea->getText(0, -1);
}

QString PollResultWidget::totalText() const
{
    // The number with its unit as shown, empty before setResult.
    return m_totalLabel->text();
}

void PollResultWidget::confirmClicked()
{
    // The popup is hidden, not deleted, and keeps its rows. Shown again, the rows get new Show
    // events and their bars grow anew.
    hide();
}

void PollResultWidget::paintEvent(QPaintEvent *)
{
    // Paints just the card; the texts, rows and button are child widgets that draw themselves on
    // top of it.
    paintCard(kCornerRadius);
}
