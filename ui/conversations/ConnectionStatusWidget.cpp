#include "conversations/ConnectionStatusWidget.h"

#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

const char kLabelName[] = "ConnectionStatusWidgetLabel";
const char kBackgroundColor[] = "connection_status_background_color";
constexpr int kHeight = 50;

// The text key of each state, by value.
const char *const kStateTexts[] = {
    QT_TRANSLATE_NOOP("ConnectionStatusWidget", "_loading"),
    QT_TRANSLATE_NOOP("ConnectionStatusWidget", "_disconnected"),
    QT_TRANSLATE_NOOP("ConnectionStatusWidget", "_connecting"),
    QT_TRANSLATE_NOOP("ConnectionStatusWidget", "_connected"),
};
constexpr int kStateCount = int(sizeof(kStateTexts) / sizeof(kStateTexts[0]));

} // namespace

ConnectionStatusWidget::ConnectionStatusWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_label = new QLabel(this);
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setObjectName(QLatin1String(kLabelName));
    m_label->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    layout->addWidget(m_label);
    setLoading();
    setFixedHeight(scale(kHeight));
}

void ConnectionStatusWidget::setLoading()
{
    xmppStateChanged(ConnectionLoading);
}

void ConnectionStatusWidget::clearStatus()
{
    m_label->hide();
    m_label->clear();
}

QString ConnectionStatusWidget::statusText() const
{
    return m_label->text();
}

void ConnectionStatusWidget::xmppStateChanged(ConnectionState state)
{
    const int index = int(state);
    if (index < 0 || index >= kStateCount)
        return;
    m_label->setText(tr(kStateTexts[index]));
}

void ConnectionStatusWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setOpacity(1);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRect(rect());
    painter.fillPath(path, QBrush(ThemeHandler::instance()->getColor(QLatin1String(kBackgroundColor))));
}
