/*
 * Draws a strip in the theme's update colour with a centred button, and reports the use of either
 * as `updateApp`. The strip looks the colour up at each paint, while the button is handed it by
 * `followTheme`. `setUpdateInfo` only stores its values and redraws nothing.
 */
#include "updater/UpdateAvailable.h"

#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace {
const char kUpdateColor[] = "update_color";
} // namespace

UpdateAvailable::UpdateAvailable(QWidget *parent)
    : QFrame(parent)
    , m_button(new QtMaterialFlatButton(tr("_update"), this))
{
    setFixedHeight(scale(UPDATE_AVAILABLE_HEIGHT));
    m_button->setBackgroundMode(Qt::OpaqueMode);
    // Called once by hand, since the signal connected below reports only later changes.
    followTheme();
    // The bar paints itself in the theme's colour: its button follows it there.
    connect(ThemeHandler::instance(), &ThemeHandler::cssUpdated, this, &UpdateAvailable::followTheme);
    m_button->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    m_button->setOverlayStyle(QtMaterialFlatButton::NoOverlay);
    m_button->setRippleStyle(QtMaterialFlatButton::NoRipple);
    connect(m_button, &QtMaterialFlatButton::clicked, this, &UpdateAvailable::updateApp);

    auto *layout = new QHBoxLayout(this);
    layout->addStretch();
    layout->addWidget(m_button, 0, Qt::AlignVCenter);
    layout->addStretch();
}

void UpdateAvailable::setUpdateInfo(const QString &appVersion, bool forceUpdate, const QString &description)
{
    m_appVersion = appVersion;
    m_forceUpdate = forceUpdate;
    m_description = description;
}

void UpdateAvailable::followTheme()
{
    m_button->setBackgroundColor(ThemeHandler::instance()->getColor(QLatin1String(kUpdateColor)));
    // Without this the bar would keep the old colour until something else repainted it.
    update();
}

void UpdateAvailable::mousePressEvent(QMouseEvent *event)
{
    // Accepting stops the press from travelling on to the parent widget. The bar reacts to the
    // press itself, the button to a completed click.
    event->accept();
    emit updateApp();
}

void UpdateAvailable::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemeHandler::instance()->getColor(QLatin1String(kUpdateColor)));
}
