/*
 * Tells a held press inside the valid area from one outside it, and reports the result on each
 * mouse move it receives, not only when it changes. The area depends on the size last given to
 * setValidRec(), the button's own width and the interface language. Moves inside the area are kept
 * from the base class; releases are passed on to it.
 */
#include "composer/SendRecordButton.h"

#include "kit/LanguageManager.h"
#include "kit/material/QtMaterialRole.h"
#include "media/MediaLibraries.h"

#include <QMouseEvent>

SendRecordButton::SendRecordButton(QWidget *parent)
    : QtMaterialIconButton(QString(), parent)
{
    setRole(QtMaterialRole::Text);
    setRippleEnabled(false);
}

bool SendRecordButton::isInValidArea(const QPoint &position) const
{
    const int x = position.x();
    const int y = position.y();
    const int w = m_validRect.width();
    const int h = m_validRect.height();
    // Only the rectangle's size counts, not its position. With a 400 x 50 rectangle and a button
    // 40 wide, y runs from -3 to 47, and x from -3 to 397 in Persian or from -363 to 43 otherwise.
    // Until setValidRec() is called the size is zero, and a pointer over the button counts as
    // outside.
    if (y < -kValidAreaSlack || y > h - kValidAreaSlack)
        return false;
    if (LanguageManager::instance()->language() == LanguageManager::Persian)
        return x >= -kValidAreaSlack && x <= w - kValidAreaSlack;
    return x >= width() - w - kValidAreaSlack && x <= width() + kValidAreaSlack;
}

void SendRecordButton::setValidRec(const QRect &rec)
{
    m_validRect = rec;
}

void SendRecordButton::enterEvent(QEvent *event)
{
    MediaLibraries::loadInBackground();
    QtMaterialIconButton::enterEvent(event);
}

void SendRecordButton::mouseReleaseEvent(QMouseEvent *event)
{
    emit releaseoutSide();
    QtMaterialIconButton::mouseReleaseEvent(event);
}

void SendRecordButton::mouseMoveEvent(QMouseEvent *event)
{
    if (isInValidArea(event->localPos().toPoint())) {
        // The press holds wherever the pointer is inside the area, so a release there still
        // ends the same press.
        emit AreaIsValid(true);
        return;
    }
    // Only now does the base class see the move: QAbstractButton lets up a pressed button once the
    // pointer has left it, so a release out there makes no click.
    emit AreaIsValid(false);
    QtMaterialIconButton::mouseMoveEvent(event);
}
