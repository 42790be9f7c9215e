/*
 * Shows a popup over a darkened page. showDialog() adopts the popup and connects its signals, so
 * that the popup's own hiding ends in hideDialog() and its resizing in arrangeDialog(). The popup
 * is held by a QPointer, which turns null when the popup is deleted elsewhere, so the methods test
 * it first.
 */
#include "kit/DialogManager.h"

#include "kit/AbstractPopUp.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

const double kDimOpacity = 0.7;

} // namespace

DialogManager::DialogManager(QWidget *parent)
    : QWidget(parent)
{
}

DialogManager::~DialogManager()
{
    if (!m_popup)
        return;
    m_popup->removeEventFilter(this);
    removeEventFilter(m_popup);
    // Cut before hide(), or popUpHide would run hideDialog() on a layer that is being destroyed.
    disconnect(m_popup, nullptr, this, nullptr);
    m_popup->hide();
    // Without this, QWidget's destructor would delete the popup as a child.
    m_popup->setParent(nullptr);
}

void DialogManager::showDialog(AbstractPopUp *popup)
{
    m_popup = popup;
    popup->setParent(this);
    show();
    raise();
    connect(popup, &AbstractPopUp::popUpHide, this, &DialogManager::hideDialog, Qt::UniqueConnection);
    connect(popup, &AbstractPopUp::popUpResize, this, &DialogManager::arrangeDialog, Qt::UniqueConnection);
    // setParent() hid the popup, so it needs a show() of its own.
    popup->show();
    popup->setFocus(Qt::OtherFocusReason);
    // Comes after show(), since arrangeDialog() does nothing while the layer is hidden.
    arrangeDialog();
}

void DialogManager::setClosable(bool closable)
{
    m_closable = closable;
}

void DialogManager::setCornerRadius(int radius)
{
    m_cornerRadius = radius;
    update();
}

void DialogManager::hideDialog()
{
    // Hiding the popup comes back here at once through its popUpHide(); the nested run
    // does the work and this one finds no popup left.
    if (AbstractPopUp *popup = m_popup) {
        popup->hide();
        if (m_popup == popup) {
            disconnect(popup, &AbstractPopUp::popUpHide, this, &DialogManager::hideDialog);
            disconnect(popup, &AbstractPopUp::popUpResize, this, &DialogManager::arrangeDialog);
            m_popup = nullptr;
        }
    }
    hide();
    if (QWidget *page = parentWidget())
        page->setFocus(Qt::OtherFocusReason);
}

void DialogManager::arrangeDialog()
{
    QWidget *page = parentWidget();
    if (isHidden() || !m_popup || !page)
        return;
    setGeometry(0, 0, page->width(), page->height());
    // A 300 by 200 popup on an 800 by 600 page goes to 250, 200.
    m_popup->move((width() - m_popup->width()) / 2, (height() - m_popup->height()) / 2);
}

void DialogManager::mouseReleaseEvent(QMouseEvent *event)
{
    // Clicks on the dark area never reach the page below.
    event->accept();
    if (event->button() != Qt::LeftButton || !m_closable)
        return;
    if (m_popup)
        m_popup->hide();
    hide();
}

void DialogManager::keyPressEvent(QKeyEvent *event)
{
    // Accepted whatever the key, so that none travels on to the page.
    event->accept();
    if (event->key() == Qt::Key_Escape && m_closable)
        hide();
}

void DialogManager::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(kDimOpacity);
    if (m_cornerRadius <= 0) {
        painter.fillRect(rect(), QColor(0, 0, 0, 255));
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen would draw an outline around the dark shape.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 255));
    painter.drawRoundedRect(rect(), m_cornerRadius, m_cornerRadius);
}
