/*
 * Lays two arrow buttons over the side edges of a row and turns their clicks into animated
 * scrolling of the view. Whether they show depends on the view's horizontal scroll bar, which has
 * a maximum of 0 when nothing overflows. The row's owner reports enter, leave and resize by
 * calling the matching methods.
 */
#include "market/MarketRowArrows.h"

#include "kit/CustomScrollArea.h"
#include "kit/LanguageManager.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialIconButton.h"

#include <QScrollBar>
#include <QScroller>

namespace {

const QString kRightArrow = QStringLiteral(":/Images/ic_landing_Arrow_right.png");
const QString kLeftArrow = QStringLiteral(":/Images/ic_landing_Arrow_left.png");
constexpr int kPrimaryRole = 1;
constexpr int kArrowSide = 32;

} // namespace

// makeArrow() reads m_row, and members are initialised in the order of their declaration, so m_row
// has to stay declared before both arrows.
MarketRowArrows::MarketRowArrows(QWidget *row, CustomScrollArea *view)
    : QObject(row)
    , m_row(row)
    , m_view(view)
    , m_rightArrow(makeArrow(kRightArrow))
    , m_leftArrow(makeArrow(kLeftArrow))
    , m_scroller(QScroller::scroller(view))
{
    connect(m_rightArrow, &QAbstractButton::clicked, this, &MarketRowArrows::arrowRightClicked);
    connect(m_leftArrow, &QAbstractButton::clicked, this, &MarketRowArrows::arrowLeftClicked);
    place();
}

QtMaterialIconButton *MarketRowArrows::makeArrow(const QString &icon)
{
    auto *arrow = new QtMaterialIconButton(icon, m_row);
    arrow->setRole(kPrimaryRole);
    arrow->setIconSize(scale(QSize(kArrowSide, kArrowSide)));
    arrow->setBackgroundColor(QColor(0, 0, 0, 255));
    arrow->setFixedSize(scale(QSize(kArrowSide, kArrowSide)));
    arrow->hide();
    return arrow;
}

void MarketRowArrows::place()
{
    const int y = (m_row->height() - m_rightArrow->height()) / 2;
    // On a row 400 wide, an arrow 32 wide goes to x = 384 on the right and x = -16 on the left.
    m_rightArrow->move(m_row->width() - m_rightArrow->width() / 2, y);
    m_leftArrow->move(-(m_leftArrow->width() / 2), y);
}

bool MarketRowArrows::isScrollable() const
{
    return m_view->horizontalScrollBar()->maximum() != 0;
}

void MarketRowArrows::showIfScrollable()
{
    if (isScrollable()) {
        m_rightArrow->show();
        m_leftArrow->show();
    }
}

void MarketRowArrows::hide()
{
    m_rightArrow->hide();
    m_leftArrow->hide();
}

void MarketRowArrows::follow()
{
    const bool shown = isScrollable();
    m_rightArrow->setVisible(shown);
    m_leftArrow->setVisible(shown);
    place();
}

void MarketRowArrows::arrowRightClicked()
{
    scrollBy(LanguageManager::instance()->language() == LanguageManager::English ? scale(kStep) : -scale(kStep));
}

void MarketRowArrows::arrowLeftClicked()
{
    scrollBy(LanguageManager::instance()->language() == LanguageManager::English ? -scale(kStep) : scale(kStep));
}

void MarketRowArrows::scrollBy(int step)
{
    // The target is absolute and counted from the bar's present value: at 450, a step of -300
    // scrolls to 150.
    m_scroller->scrollTo(QPointF(m_view->horizontalScrollBar()->value() + step, 0), kScrollMs);
}
