/*
 * Runs one notice at a time through fade-in, hold and fade-out on a single widget. showMessage
 * puts the toast into the registered window, sizes and places it, starts the fade-in and arms
 * m_hideTimer; the timer calls hideMessage, which restarts the same animation with its end values
 * swapped and lets the finished signal call hideAndLower. That connection lasts from a fade-out to
 * the next notice, so the end of a fade-in leaves the toast on screen. The window and instance
 * pointers are guarded and turn null when their object dies.
 */
#include "kit/ToastMessage.h"

#include "kit/Fonts.h"
#include "kit/UiScale.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QStyleOption>
#include <QTimer>

namespace {

const char kContext[] = "ToastMessage";
const char kFrameName[] = "ToastFrame";
const char kLabelName[] = "ToastLabel";
// The # selectors here must equal the object names above, or the rules miss their widgets and the
// pill loses its background.
const char kFrameStyle[] = "QFrame#ToastFrame{background-color: rgba(0,0,0,70%); border-radius: 5px;}";
const char kLabelStyle[] = "QLabel#ToastLabel{background-color: transparent;color: white;}";
const int kFontSize = 20;
const int kFadeDuration = 200;
// Unscaled, as the toast's place has always been.
const int kInnerMargin = 5;
const int kBottomDistance = 50;

QPointer<QWidget> s_mainWindow;
// Guarded: the toast is a child of the main window and goes with it.
QPointer<ToastMessage> s_instance;

} // namespace

ToastMessage::ToastMessage()
{
    auto *frame = new QFrame(this);
    frame->setObjectName(QLatin1String(kFrameName));
    frame->setFrameStyle(QFrame::NoFrame);
    frame->setStyleSheet(QLatin1String(kFrameStyle));

    m_label = new QLabel(frame);
    m_label->setObjectName(QLatin1String(kLabelName));
    m_label->setStyleSheet(QLatin1String(kLabelStyle));
    // Server failure texts reach the toast too; nothing in them is markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(Fonts::getFont(scale(kFontSize), false));

    auto *inner = new QHBoxLayout(frame);
    inner->setContentsMargins(kInnerMargin, kInnerMargin, kInnerMargin, kInnerMargin);
    inner->setSpacing(0);
    inner->addWidget(m_label);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(frame);

    for (QWidget *widget : {static_cast<QWidget *>(this), static_cast<QWidget *>(frame), static_cast<QWidget *>(m_label)})
        widget->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);

    m_hideTimer = new QTimer(this);
    m_hideTimer->setSingleShot(true);
    connect(m_hideTimer, &QTimer::timeout, this, &ToastMessage::hideMessage);

    // The effect covers the toast with its children, so one animated value fades background and
    // text together.
    m_opacity = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(m_opacity);
    m_fade = new QPropertyAnimation(m_opacity, "opacity", this);
    m_fade->setDuration(kFadeDuration);
    m_fade->setEasingCurve(QEasingCurve::Linear);

    hideAndLower();
}

ToastMessage *ToastMessage::instance()
{
    // Null before the first use, after deleteInstance and after the window took the toast with it;
    // a new one is then built.
    if (!s_instance)
        s_instance = new ToastMessage;
    return s_instance;
}

void ToastMessage::setMainWindow(QWidget *window)
{
    s_mainWindow = window;
    instance()->resolveMainWindow();
}

void ToastMessage::deleteInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

void ToastMessage::setHoldInterval(int milliseconds)
{
    m_holdInterval = milliseconds;
}

void ToastMessage::setFadeDuration(int milliseconds)
{
    m_fade->setDuration(milliseconds);
}

int ToastMessage::fadeDuration() const
{
    return m_fade->duration();
}

QString ToastMessage::text() const
{
    return m_label->text();
}

double ToastMessage::opacity() const
{
    return m_opacity->opacity();
}

void ToastMessage::showToastMessage(const char *key)
{
    showMessage(QCoreApplication::translate(kContext, key));
}

void ToastMessage::showToastMessage(const QString &key)
{
    // The temporary byte array lives until the end of this statement, so the pointer stays valid
    // during the call.
    showToastMessage(key.toUtf8().constData());
}

void ToastMessage::showMessage(const QString &text)
{
    if (!resolveMainWindow())
        return;
    // From the inside out: each size depends on the one inside it, and the position needs the
    // final size.
    m_label->setText(text);
    m_label->adjustSize();
    m_label->parentWidget()->adjustSize();
    adjustSize();
    adjustPosition();

    m_fade->stop();
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->start();
    // A fade-out this notice interrupts must not hide it when it would have ended.
    disconnect(m_fade, &QAbstractAnimation::finished, this, &ToastMessage::hideAndLower);

    raise();
    show();
    // Counted from the start of the fade-in: with the defaults the toast is opaque after 200 ms,
    // starts to fade at 2000 and is gone at 2200. A new notice restarts a running timer.
    m_hideTimer->start(m_holdInterval);
}

bool ToastMessage::resolveMainWindow()
{
    if (!s_mainWindow)
        return false;
    if (parentWidget() != s_mainWindow) {
        setParent(s_mainWindow);
        hideAndLower();
    }
    return true;
}

void ToastMessage::adjustPosition()
{
    const QWidget *window = parentWidget();
    // In the window's coordinates: an 800 x 600 window and a 200 x 40 toast give (300, 510).
    move((window->width() - width()) / 2, window->height() - height() - kBottomDistance);
}

void ToastMessage::hideMessage()
{
    m_fade->stop();
    m_fade->setStartValue(1.0);
    m_fade->setEndValue(0.0);
    m_fade->start();
    connect(m_fade, &QAbstractAnimation::finished, this, &ToastMessage::hideAndLower, Qt::UniqueConnection);
}

void ToastMessage::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A QWidget subclass gets its style sheet background only by drawing this primitive itself.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void ToastMessage::hideAndLower()
{
    lower();
    hide();
}
