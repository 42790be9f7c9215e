#include "conversations/ChooseRecipientWidget.h"

#include "kit/Fonts.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialIconButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {
const char kBackgroundColor[] = "primary_color";
const char kCloseIcon[] = ":/Images/close.png";
const int kMargin = 5;
const int kGrayHoverOverlay = 2;
const int kEllipseOverlay = 0;
} // namespace

ChooseRecipientWidget::ChooseRecipientWidget(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout)
    , m_label(new QLabel(tr("_ChooseRecipient"), this))
    , m_closeButton(new QtMaterialIconButton(QLatin1String(kCloseIcon), this))
{
    m_label->setObjectName(QStringLiteral("forwardRecipientLabel"));
    m_label->setFont(Fonts::getFont(scale(21), false));

    m_closeButton->setIconSize(scale(QSize(20, 20)));
    m_closeButton->setOverlayStyle(kGrayHoverOverlay);
    m_closeButton->setOverlayShape(kEllipseOverlay);
    connect(m_closeButton, &QtMaterialIconButton::clicked, this, &ChooseRecipientWidget::exitForwardState);

    m_layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_label);
    m_layout->addStretch(1);
    m_layout->addWidget(m_closeButton);
    setLayout(m_layout);
}

void ChooseRecipientWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemeHandler::instance()->getColor(QLatin1String(kBackgroundColor)));
}
