/*
 * Builds a popup card with a title, a scrolling list of session rows and a close button.
 * addSessions makes the rows and files each under its session id in m_rows, which serves
 * replacement and removal, while the layout alone holds the order shown. A row's request to end
 * its session leaves as a command and does not touch the row; the row goes when removeSession is
 * called with that id, or when the popup is hidden.
 */
#include "appearance/ActiveSessionsWidget.h"

#include "appearance/SessionWidget.h"
#include "kit/CustomScrollArea.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/GraphicalSpacerWidget.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialRole.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const char kTitleStyle[] = "PrimaryColoredText";
constexpr int kMaxWidth = 350;
constexpr int kMaxHeight = 500;
constexpr int kCornerRadius = 10;
constexpr int kTopMargin = 20;
constexpr int kBottomMargin = 10;
constexpr int kSideGap = 25;
constexpr int kGap = 10;
constexpr int kTitlePixels = 25;
constexpr int kRowSpacing = 5;
constexpr int kButtonSideMargin = 10;
constexpr int kButtonTopMargin = 5;

} // namespace

// m_listLayout is built on m_list, so m_list has to stay declared before it in the class.
ActiveSessionsWidget::ActiveSessionsWidget(QWidget *parent)
    : AbstractPopUp(parent)
    , m_title(new QLabel(tr("_ActiveSessions"), this))
    , m_list(new QWidget(this))
    , m_listLayout(new QVBoxLayout(m_list))
    , m_closeButton(new QtMaterialFlatButton(tr("_Close"), QtMaterialRole::Primary, this))
{
    setMaximumSize(scale(kMaxWidth), scale(kMaxHeight));
    QFont titleFont = Fonts::getFont(scale(kTitlePixels), false);
    titleFont.setWeight(QFont::Bold);
    m_title->setFont(titleFont);
    m_title->setObjectName(QLatin1String(kTitleStyle));

    QPalette transparent = m_list->palette();
    // The list gets a transparent window colour so that it lays no background of its own behind
    // the rows.
    transparent.setColor(QPalette::Window, Qt::transparent);
    m_list->setPalette(transparent);
    m_listLayout->setSpacing(scale(kRowSpacing));
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    // A few rows stay packed at the top instead of spreading over the free height.
    m_listLayout->setAlignment(Qt::AlignTop);
    auto *scrollArea = new CustomScrollArea(this, true);
    scrollArea->setWidget(m_list);

    m_closeButton->setOverlayStyle(QtMaterialFlatButton::TintedOverlay);
    m_closeButton->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    m_closeButton->setContentsMargins(scale(kButtonSideMargin), scale(kButtonTopMargin), scale(kButtonSideMargin),
                                      scale(kButtonTopMargin));
    connect(m_closeButton, &QAbstractButton::clicked, this, &ActiveSessionsWidget::closeClicked);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, scale(kTopMargin), 0, scale(kBottomMargin));
    auto *titleLine = new QHBoxLayout;
    titleLine->addSpacing(scale(kSideGap));
    titleLine->addWidget(m_title);
    layout->addLayout(titleLine);
    layout->addSpacing(scale(kGap));
    layout->addWidget(new GraphicalSpacerWidget(this));
    // Only the scroll area has a stretch factor, so it takes the height that the title and the
    // button leave over.
    layout->addWidget(scrollArea, 1);
    layout->addWidget(new GraphicalSpacerWidget(this));
    layout->addSpacing(scale(kGap));
    auto *buttonLine = new QHBoxLayout;
    buttonLine->addStretch(1);
    buttonLine->addWidget(m_closeButton);
    buttonLine->addSpacing(scale(kSideGap));
    layout->addLayout(buttonLine);
}

void ActiveSessionsWidget::addSessions(QList<Session> sessions)
{
    for (const Session &session : qAsConst(sessions)) {
        auto *row = new SessionWidget(session.platform(), session.model(), session.lastIP(),
                                      session.lastOnlineDateTime(), session.onlineStatus(), session.id(), m_list);
        connect(row, &SessionWidget::deactivate, this, &ActiveSessionsWidget::deactivateSession);
        // Sessions A, B and C with B current end up as B, A, C. Were two rows current, the later
        // one would stand on top.
        if (row->isCurrent())
            m_listLayout->insertWidget(0, row);
        else
            m_listLayout->addWidget(row);
        // A repeated id keeps only its newest row reachable: the older one goes now.
        if (SessionWidget *older = m_rows.value(session.id()))
            older->deleteLater();
        // This overwrites the entry of a repeated id, so the lookup above has to come first or the
        // older row's pointer would be lost.
        m_rows.insert(session.id(), row);
    }
}

void ActiveSessionsWidget::removeSession(QString id)
{
    // take() drops the entry at once, although the row itself lives until the event loop deletes
    // it; a second call for the same id finds nothing.
    if (SessionWidget *row = m_rows.take(id))
        row->deleteLater();
}

// Walks the layout because the hash has no order. A row already given to deleteLater is still
// listed until the event loop has deleted it.
QList<SessionWidget *> ActiveSessionsWidget::rows() const
{
    QList<SessionWidget *> shown;
    for (int i = 0; i < m_listLayout->count(); ++i) {
        if (auto *row = qobject_cast<SessionWidget *>(m_listLayout->itemAt(i)->widget()))
            shown.append(row);
    }
    return shown;
}

void ActiveSessionsWidget::closeClicked()
{
    hide();
}

void ActiveSessionsWidget::deactivateSession(QString deviceId)
{
    emit command(CMD_DeactivateSession, QVariant(deviceId));
}

void ActiveSessionsWidget::paintEvent(QPaintEvent *)
{
    paintCard(kCornerRadius);
}

void ActiveSessionsWidget::hideEvent(QHideEvent *event)
{
    for (SessionWidget *row : qAsConst(m_rows))
        row->deleteLater();
    // The entries must go together with the rows: a pointer left here would be used by the next
    // addSessions that brings the same id, after its row was deleted.
    m_rows.clear();
    AbstractPopUp::hideEvent(event);
}
