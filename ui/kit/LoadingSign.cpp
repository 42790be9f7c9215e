/*
 * Builds a rounded bubble with a spinner beside a translated text, sized once in the constructor
 * from its height and its contents. start() and stop() switch the spinner and the visibility
 * together. The bubble's colour is asked of the theme on each paint, while the spinner's changes
 * only when updateSpinnerColor() is called.
 */
#include "kit/LoadingSign.h"

#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/WaitingSpinnerWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

const char kLabelName[] = "LoadingSignLabel";
const char kBackgroundColor[] = "date_bubble_background_color";
const char kSpinnerColor[] = "RegularLoadingSignColor";
constexpr int kCornerRadius = 5;
constexpr int kMargin = 2;
constexpr int kSpacing = 5;
// The two side margins and the one gap, 2 + 2 + 5: it must change with them.
constexpr int kExtraWidth = 9;

} // namespace

LoadingSign::LoadingSign(QWidget *parent)
    : QFrame(parent)
{
    setFixedHeight(scale(LOADING_SIGN_HEIGHT));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);

    m_label = new QLabel(this);
    m_label->setObjectName(QLatin1String(kLabelName));
    // Reads the height fixed above, so the order matters: 30 gives size 20, and so does 31, by
    // integer division.
    m_label->setFont(Fonts::getFont(2 * height() / 3, false));
    m_label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_label->setText(tr("_loading"));
    // Gives the label its text's width now, because the sign's fixed width is measured from it
    // below.
    m_label->adjustSize();

    m_spinner = new WaitingSpinnerWidget(this, false, false);
    m_spinner->setRoundness(100);
    m_spinner->setMinimumTrailOpacity(15);
    m_spinner->setTrailFadePercentage(70);
    m_spinner->setNumberOfLines(12);
    m_spinner->setLineLength(scale(4));
    m_spinner->setLineWidth(scale(4));
    m_spinner->setInnerRadius(scale(8));
    m_spinner->setRevolutionsPerSecond(1);
    m_spinner->setColor(Qt::white);
    m_spinner->setFixedSize(scale(SPINNER_SIZE), scale(SPINNER_SIZE));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kSpacing);
    layout->setAlignment(Qt::AlignVCenter);
    layout->addWidget(m_spinner);
    layout->addWidget(m_label);
    // A label 60 wide and a spinner 30 wide make 99. A text set later through label() does not
    // widen the sign.
    setFixedWidth(m_label->width() + m_spinner->width() + kExtraWidth);
}

void LoadingSign::start()
{
    if (!m_spinner->isSpinning())
        m_spinner->start();
    show();
}

void LoadingSign::stop()
{
    if (m_spinner->isSpinning())
        m_spinner->stop();
    hide();
}

void LoadingSign::updateSpinnerColor()
{
    // The spinner stays white until the first call, and a change of theme needs another.
    m_spinner->setColor(ThemeHandler::instance()->getColor(QLatin1String(kSpinnerColor)));
}

void LoadingSign::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setOpacity(1.0);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect(), scale(kCornerRadius), scale(kCornerRadius));
    painter.fillPath(path, ThemeHandler::instance()->getColor(QLatin1String(kBackgroundColor)));
    painter.drawPath(path);
}
