/*
 * Draws the strip and turns two kinds of click, on the close button or on the strip itself, into
 * the one signal backClicked(). The pointing hand is an override cursor on the application's
 * stack: entering pushes it once, and leaving or hiding pops it through restoreCursor(), with
 * m_cursorSet keeping the two in balance.
 */
#include "profiles/ProfileHeader.h"

#include "kit/GlobalSizes.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialIconButton.h"

#include <QApplication>
#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace {

const char kCloseIcon[] = ":/Images/close.png";
const char kBackgroundColor[] = "recycler_view_background_color";
const int kCloseSize = 20;
const int kSideMargin = 10;
const int kPrimaryRole = 1;

} // namespace

ProfileHeader::ProfileHeader(QWidget *parent)
    : QWidget(parent)
    , m_closeButton(new QtMaterialIconButton(QLatin1String(kCloseIcon), this))
    , m_layout(new QHBoxLayout)
{
    LanguageManager::setLayoutDirection(this);
    // The common header height is already scaled at start; the header scales it once more
    // as the pages always have.
    setFixedHeight(scale(PROFILE_HEADER_HEIGHT));

    m_closeButton->setIconSize(QSize(scale(kCloseSize), scale(kCloseSize)));
    m_closeButton->setFixedSize(scale(QSize(kCloseSize, kCloseSize)));
    m_closeButton->setRole(kPrimaryRole);
    connect(m_closeButton, &QAbstractButton::clicked, this, &ProfileHeader::backClicked);

    m_layout->setContentsMargins(scale(kSideMargin), 0, scale(kSideMargin), 0);
    m_layout->addWidget(m_closeButton, 0, Qt::AlignVCenter);
    // The stretch sits between the close button and whatever addWidget() appends later, which
    // pushes those widgets to the far end.
    m_layout->addStretch(0);
    setLayout(m_layout);
}

// The header becomes the parent and so deletes w with itself. Widgets keep the order of the calls:
// adding A, then B gives close button, gap, A, B.
void ProfileHeader::addWidget(QWidget *w)
{
    w->setParent(this);
    m_layout->addWidget(w, 0, Qt::AlignVCenter);
}

void ProfileHeader::mouseReleaseEvent(QMouseEvent *event)
{
    // An ignored event goes on to the parent widget, so other buttons keep whatever meaning they
    // have there.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    emit backClicked();
}

void ProfileHeader::enterEvent(QEvent *event)
{
    // Each setOverrideCursor() adds an entry to the stack. A second enter without a leave between
    // them would add one that the single restore does not remove.
    if (!m_cursorSet) {
        QApplication::setOverrideCursor(Qt::PointingHandCursor);
        m_cursorSet = true;
    }
    event->accept();
}

void ProfileHeader::leaveEvent(QEvent *event)
{
    restoreCursor();
    event->accept();
}

void ProfileHeader::hideEvent(QHideEvent *event)
{
    // A click on the header hides the page under the mouse, so no leave event follows:
    // without this the hand would stay over the whole application.
    restoreCursor();
    QWidget::hideEvent(event);
}

void ProfileHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemeHandler::instance()->getColor(QLatin1String(kBackgroundColor)));
    painter.drawRect(rect());
}

// Can be called repeatedly: a leave followed by a hide pops one entry only. Without the flag the
// second call would take off a cursor that other code had set.
void ProfileHeader::restoreCursor()
{
    if (!m_cursorSet)
        return;
    m_cursorSet = false;
    QApplication::restoreOverrideCursor();
}
