/*
 * Shows one session as a fixed-size row of four text lines with a button for ending it. The
 * constructor keeps the session's values, builds the labels from them and lays them out: platform
 * and time on top, model and button in the middle, address below. A click on the button hides it
 * and sends the session's id out through deactivate; the row does not remove itself, that is left
 * to the receiver.
 */
#include "appearance/SessionWidget.h"

#include "kit/DateConverter.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/InterfaceResources.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialIconButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const char kPrimaryText[] = "PrimaryColoredText";
const char kSecondaryText[] = "SecondaryColoredText";
const char kEndIcon[] = ":/Images/close.png";
constexpr int kPlatformPixels = 22;
constexpr int kLineHeight = 18;
constexpr int kIconSide = 16;
constexpr int kWidth = 345;
constexpr int kHeight = 60;
constexpr int kLeftMargin = 8;
constexpr int kRightMargin = 25;

// The server's text, never read as markup.
QLabel *line(const QString &text, const char *styleClass, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setObjectName(QLatin1String(styleClass));
    label->setFont(font);
    label->setFixedHeight(scale(kLineHeight));
    return label;
}

} // namespace

// The arguments are moved into the members, so the body must read the members: a moved-from
// parameter such as platform may no longer hold its text.
SessionWidget::SessionWidget(QString platform, QString model, QString lastIP, QDateTime lastOnlineTime,
                             bool isCurrent, QString id, QWidget *parent)
    : QWidget(parent)
    , m_platform(std::move(platform))
    , m_model(std::move(model))
    , m_lastIP(std::move(lastIP))
    , m_lastOnlineTime(std::move(lastOnlineTime))
    , m_isCurrent(isCurrent)
    , m_id(std::move(id))
{
    InterfaceResources::ensureLoaded();
    QFont platformFont = Fonts::getFont(scale(kPlatformPixels), false);
    platformFont.setWeight(QFont::Bold);
    const QFont textFont = Fonts::getFont(NORMAL_FONT_SIZE, false);
    // The object name carries the style class, by which a style sheet can tell primary from
    // secondary text.
    m_platformLabel = line(m_platform, kPrimaryText, platformFont, this);
    m_modelLabel = line(m_model, kPrimaryText, textFont, this);
    m_addressLabel = line(m_lastIP, kSecondaryText, textFont, this);
    // The current session shows a fixed text in place of its date, so its lastOnlineTime is kept
    // but not displayed.
    m_timeLabel = line(m_isCurrent ? tr("_CurrentSession") : DateConverter::listDateText(m_lastOnlineTime),
                       kSecondaryText, textFont, this);
    m_endButton = new QtMaterialIconButton(QLatin1String(kEndIcon), this);
    m_endButton->setIconSize(QSize(scale(kIconSide), scale(kIconSide)));
    m_endButton->setFixedHeight(scale(kLineHeight));
    // The button is made for the current session too, only hidden, so endButton() gives a valid
    // pointer for each row.
    m_endButton->setVisible(!m_isCurrent);
    connect(m_endButton, &QAbstractButton::clicked, this, &SessionWidget::deactivateClicked);

    setFixedSize(scale(kWidth), scale(kHeight));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(scale(kLeftMargin), 0, scale(kRightMargin), 0);
    auto *top = new QHBoxLayout;
    top->addWidget(m_platformLabel);
    top->addStretch(1);
    top->addWidget(m_timeLabel);
    auto *middle = new QHBoxLayout;
    middle->addWidget(m_modelLabel);
    middle->addStretch(1);
    middle->addWidget(m_endButton);
    layout->addLayout(top);
    layout->addLayout(middle);
    layout->addWidget(m_addressLabel);
}

QStringList SessionWidget::texts() const
{
    // Read back from the labels rather than from the members, so the time comes out as the text
    // shown, not as a date.
    return {m_platformLabel->text(), m_modelLabel->text(), m_addressLabel->text(), m_timeLabel->text()};
}

void SessionWidget::deactivateClicked()
{
    // Hidden before the signal goes out, so a second click cannot ask again. Nothing in this class
    // shows it again, even if the session is not ended.
    m_endButton->hide();
    emit deactivate(m_id);
}

void SessionWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::transparent);
}
