/*
 * Lays package buttons in a row inside a scroll area and keeps a table from package id to button,
 * through which removeButton() finds them. A click on a button is passed on as
 * packageButtonClicked() with its id. The background and the line on top are painted on the
 * viewport, beneath the row.
 */
#include "composer/StickerGroupSelectorWidget.h"

#include "composer/StickerGroupButton.h"
#include "kit/ThemeHandler.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

const QString kBackgroundColor = QStringLiteral("recycler_view_background_color");
const QString kLineColor = QStringLiteral("text_primary_color");
// The button leaves this much of the row's height free.
constexpr int kButtonInset = 4;

} // namespace

StickerGroupSelectorWidget::StickerGroupSelectorWidget(QWidget *parent)
    : CustomScrollArea(parent, true)
    , m_content(new QWidget)
    , m_layout(new QHBoxLayout(m_content))
{
    // Transparent, so that the background painted on the viewport shows between and behind the
    // buttons.
    m_content->setPalette(QPalette(Qt::transparent));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->setAlignment(Qt::AlignLeft);
    // The scroll area takes ownership of the content widget, which was created without a parent.
    setWidget(m_content);
}

void StickerGroupSelectorWidget::addButton(const QString &packageId, const QString &thumbnailPath)
{
    auto *button = new StickerGroupButton(m_content);
    button->setPackageId(packageId);
    // Taken from the row's height at this moment, so the row needs its final height before buttons
    // are added: 54 gives a side of 50, and a later resize does not change it.
    const int side = height() - kButtonInset;
    button->setFixedSize(side, side);
    // Asked for after the size is fixed, since the button scales its image to its own size: a side
    // of 50 leaves 45 for the picture.
    button->setThumbnail(thumbnailPath);
    connect(button, &StickerGroupButton::clicked, this, &StickerGroupSelectorWidget::packageButtonClicked);
    m_buttons.insert(packageId, button);
    m_layout->addWidget(button);
}

void StickerGroupSelectorWidget::removeButton(const QString &packageId)
{
    // take() also drops the table entry; an unknown id yields null and nothing happens.
    StickerGroupButton *button = m_buttons.take(packageId);
    if (!button)
        return;
    // The button may be removed while it is still handling an event, so deletion waits for the
    // event loop. Until then it is hidden, silenced and out of the layout. Without a parent it is
    // no longer deleted with the row, so deleteLater() has to free it.
    button->hide();
    button->blockSignals(true);
    button->disconnect();
    m_layout->removeWidget(button);
    button->setParent(nullptr);
    button->deleteLater();
}

// One notch moves the row sideways by its angle (120 px); the list above does not move.
void StickerGroupSelectorWidget::wheelEvent(QWheelEvent *event)
{
    QScrollBar *bar = horizontalScrollBar();
    // The bar clamps to its range: from 300 a notch of +120 leads to 180, from 50 it stops at 0.
    bar->setValue(bar->value() - event->angleDelta().y());
    event->accept();
}

void StickerGroupSelectorWidget::paintEvent(QPaintEvent *)
{
    // A scroll area's paint event is for its viewport, so the painter has to open there and not on
    // the widget itself.
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), ThemeHandler::instance()->getColor(kBackgroundColor));
    painter.setPen(ThemeHandler::instance()->getColor(kLineColor));
    painter.drawLine(0, 1, width(), 1);
}
