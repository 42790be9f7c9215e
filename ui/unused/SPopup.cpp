/*
 * Joins a shade and a sheet into one popup laid over the registered main window. Opening covers
 * the window, then starts both animations; closing runs both backwards, and the popup itself
 * closes only when the sheet reports that it is gone. A main window must be registered before
 * opening.
 */
#include "unused/SPopup.h"

#include "kit/material/QtMaterialIconButton.h"
#include "platform/Logger.h"
#include "unused/SPopupBase.h"
#include "unused/SPopupMainFrame.h"

SPopup::SPopup(QWidget *parent)
    : QWidget(parent)
    , m_shade(new SPopupBase(this))
    , m_frame(new SPopupMainFrame(this))
{
    // An explicit hide keeps the popup from appearing along with its parent.
    hide();
    connect(m_shade, &SPopupBase::clicked, this, &SPopup::startClose);
    // The frame closes itself on its button; the shade fades out with it.
    connect(m_frame->closeButton(), &QAbstractButton::clicked, m_shade, &SPopupBase::startClose);
    connect(m_frame, &SPopupMainFrame::popupClosed, this, &SPopup::showEnd);
}

QPointer<QWidget> &SPopup::window()
{
    // The guarded pointer turns null when the window is destroyed, so opening then fails instead
    // of using a dead window.
    static QPointer<QWidget> registered;
    return registered;
}

void SPopup::setMainWindow(QWidget *window)
{
    SPopup::window() = window;
}

QWidget *SPopup::mainWindow()
{
    return window();
}

void SPopup::addWidget(QWidget *widget)
{
    m_frame->addWidget(widget);
}

void SPopup::addLayout(QLayout *layout)
{
    m_frame->addLayout(layout);
}

void SPopup::setTitle(const QString &title)
{
    m_frame->setTitle(title);
}

bool SPopup::open()
{
    QWidget *owner = mainWindow();
    if (!owner) {
        KLOG(Logger::Warning, QStringLiteral("no main window to cover"));
        return false;
    }
    if (parentWidget() != owner)
        setParent(owner);
    // Comes before the frame opens, because the frame takes its height limit and centre from this
    // widget. A change of parent also hides a widget, hence the show() after it.
    setGeometry(owner->rect());
    show();
    raise();
    m_shade->startShow();
    m_frame->open();
    return true;
}

void SPopup::startShow()
{
    m_shade->startShow();
    m_frame->startShow();
}

void SPopup::startClose()
{
    m_shade->startClose();
    m_frame->startClose();
}

void SPopup::showEnd()
{
    close();
}

void SPopup::adjustSizeToMainWindow()
{
    if (QWidget *owner = mainWindow())
        setGeometry(owner->rect());
    m_frame->centreInParent();
}

void SPopup::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_shade->setGeometry(rect());
}
