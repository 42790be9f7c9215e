/*
 * Covers the screen with a translucent black popup that holds one child widget and a close button.
 * The constructor takes the primary screen's size before it places the button, and
 * setCentralWidget centres its widget against that size once, so a later resize moves neither.
 * Left release and Escape share one way out: closed() first, then close(), which also deletes the
 * popup.
 */
#include "media/TransparentFullScreenWidget.h"

#include "kit/UiScale.h"
#include "kit/material/QtMaterialIconButton.h"
#include "kit/material/QtMaterialRole.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {

const QString kCloseIcon = QStringLiteral(":/Images/close.png");
constexpr int kButtonSide = 40;
constexpr int kButtonGap = 5;
constexpr qreal kDimOpacity = 0.3;

} // namespace

TransparentFullScreenWidget::TransparentFullScreenWidget(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Deletion is deferred to the event loop, so a handler may go on after close(), but a plain
    // pointer kept elsewhere dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowState(Qt::WindowFullScreen);

    m_closeButton = new QtMaterialIconButton(kCloseIcon, this);
    m_closeButton->setRole(QtMaterialRole::Primary);
    m_closeButton->setIconSize(scale(QSize(kButtonSide, kButtonSide)));
    m_closeButton->setFixedSize(scale(QSize(kButtonSide, kButtonSide)));
    m_closeButton->setObjectName(QStringLiteral("FullscreenCloseLabel"));
    m_closeButton->show();
    connect(m_closeButton, &QtMaterialIconButton::clicked, this, &QWidget::close);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        resize(screen->geometry().size());
    m_closeButton->move(width() - m_closeButton->width() - scale(kButtonGap), scale(kButtonGap));
    m_closeButton->raise();
}

void TransparentFullScreenWidget::setCentralWidget(QWidget *w)
{
    m_centralWidget = w;
    if (!w)
        return;
    w->setParent(this);
    w->raise();
    // Uses the widget's present size, so it must be sized before this call: 800 wide in a 1920
    // wide popup gives x = 560.
    w->move((width() - w->width()) / 2, (height() - w->height()) / 2);
}

void TransparentFullScreenWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    emit closed();
    close();
}

void TransparentFullScreenWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    emit closed();
    close();
    event->accept();
}

void TransparentFullScreenWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor dim(Qt::black);
    dim.setAlphaF(kDimOpacity);
    painter.fillRect(rect(), dim);
}
