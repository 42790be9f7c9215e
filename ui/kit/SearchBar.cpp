/*
 * Wraps a SearchInput and a close button in a painted box and passes the input's signals on as its
 * own. Text changes from typing, setText or the close button meet in onTextChanged, which updates
 * the button and then tells the listeners. The input's focus events drive m_focusAnimation, and
 * paintEvent reads its opacity for the border. Most navigation keys are relayed from construction
 * on, Escape from the first connection to escapePressed.
 */
#include "kit/SearchBar.h"

#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/LanguageManager.h"
#include "kit/SearchInput.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialHoverStateMachine.h"
#include "kit/material/QtMaterialIconButton.h"

#include <QHBoxLayout>
#include <QMetaMethod>
#include <QPainter>

namespace {

const char kInputName[] = "SearchBarSearchInput";
const char kCloseIcon[] = ":/Images/close.png";
const char kBorderColor[] = "primary_color";
const char kBackgroundColor[] = "search_background_color";
constexpr int kMargin = 4;
constexpr int kInputSide = 32;
constexpr int kCloseIconSide = 20;
constexpr int kSpacerWidth = 3;

} // namespace

SearchBar::SearchBar(QWidget *parent)
    : QWidget(parent)
{
    LanguageManager::setLayoutDirection(this);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(scale(kMargin), 0, scale(kMargin), 0);

    m_input = new SearchInput(this);
    m_input->setPlaceholderText(tr("SearchBarHintText"));
    m_input->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    m_input->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_input->setObjectName(QLatin1String(kInputName));
    // Qt mirrors AlignRight in a right-to-left layout; AlignAbsolute stops that, so the text
    // really stands at the right.
    m_input->setAlignment(layoutDirection() == Qt::RightToLeft ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignLeft);
    m_input->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_input->resize(scale(kInputSide), scale(kInputSide));
    // Escape is left out of these relays: SearchInput keeps a key once its signal has a listener,
    // and connecting it here would take Escape from the surrounding page.
    connect(m_input, &SearchInput::upPressed, this, &SearchBar::upPressed);
    connect(m_input, &SearchInput::downPressed, this, &SearchBar::downPressed);
    connect(m_input, &SearchInput::enterPressed, this, &SearchBar::enterPressed);
    connect(m_input, &SearchInput::rightKeyPressed, this, &SearchBar::rightKeyPressed);
    connect(m_input, &SearchInput::leftKeyPressed, this, &SearchBar::leftKeyPressed);
    connect(m_input, &QLineEdit::textChanged, this, &SearchBar::onTextChanged);
    layout->addWidget(m_input, 0);

    m_closeButton = new QtMaterialIconButton(QLatin1String(kCloseIcon), this);
    m_closeButton->setIconSize(QSize(scale(kCloseIconSide), scale(kCloseIconSide)));
    m_closeButton->setFixedSize(scale(SEARCH_ICON_SIZE), scale(SEARCH_ICON_SIZE));
    layout->addWidget(m_closeButton, 0);
    layout->addSpacerItem(new QSpacerItem(kSpacerWidth, 1, QSizePolicy::Fixed, QSizePolicy::Fixed));
    connect(m_closeButton, &QAbstractButton::clicked, this, &SearchBar::clear);

    setFixedHeight(scale(SEARCH_BAR_HEIGHT));
    // onTextChanged runs only when the text changes, so the button of the still empty field has to
    // be hidden by hand.
    m_closeButton->hide();

    m_focusAnimation = new QtMaterialHoverStateMachine(this, QtMaterialHoverStateMachine::NoTrigger, kFocusFadeMs);
    // The machine belongs to the bar, but the transitions watch the input, because that is the
    // widget that takes the focus.
    m_focusAnimation->addEnterTransition(m_input, QEvent::FocusIn);
    m_focusAnimation->addLeaveTransition(m_input, QEvent::FocusOut);
    m_focusAnimation->setMaxOverlayOpacity(1.0);
    m_focusAnimation->setupProperties();
    m_focusAnimation->start();
    setAttribute(Qt::WA_Hover);
}

QString SearchBar::text() const
{
    return m_input->text();
}

void SearchBar::focusInput()
{
    // With this reason QLineEdit leaves its text unselected, as it would not after a Tab, so
    // typing adds to the text instead of replacing it.
    m_input->setFocus(Qt::OtherFocusReason);
}

double SearchBar::borderOpacity() const
{
    return m_focusAnimation->overlayOpacity();
}

void SearchBar::setText(const QString &text)
{
    m_input->setText(text);
}

void SearchBar::clear()
{
    m_input->clear();
}

void SearchBar::connectNotify(const QMetaMethod &signal)
{
    // Escape is relayed only once someone listens: until then it is the page's around the bar.
    if (!m_escapeRelayed && signal == QMetaMethod::fromSignal(&SearchBar::escapePressed)) {
        // The flag keeps a second listener from adding a second relay, which would emit
        // escapePressed twice for one key. The relay stays when listeners disconnect.
        m_escapeRelayed = true;
        connect(m_input, &SearchInput::escapePressed, this, &SearchBar::escapePressed);
    }
    QWidget::connectNotify(signal);
}

void SearchBar::clearAndFocus()
{
    clear();
    focusInput();
}

// Setting the text the field already holds does not come here, as QLineEdit emits textChanged for
// a real change only.
void SearchBar::onTextChanged(const QString &text)
{
    m_closeButton->setVisible(!text.isEmpty());
    emit textChanged(text);
}

void SearchBar::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    const ThemeHandler *theme = ThemeHandler::instance();
    const int s2 = scale(2);
    const int s4 = scale(4);
    QPainter painter(this);
    painter.setOpacity(1);
    painter.setRenderHint(QPainter::Antialiasing);
    const double opacity = m_focusAnimation->overlayOpacity();
    // The inset leaves room for the border, whose pen is centred on this outline: where scale(2)
    // is 2, the left stroke covers x from 1 to 3 and is not cut off at the widget's edge.
    const QRect outline(s2, s2, width() - 2 * s2, height() - 2 * s2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme->getColor(QLatin1String(kBackgroundColor)));
    painter.drawRoundedRect(outline, s4, s4, Qt::AbsoluteSize);
    // The border goes over the filled box as a second pass, so its fading does not touch the
    // background.
    if (opacity > 0) {
        painter.setOpacity(opacity);
        painter.setPen(QPen(theme->getColor(QLatin1String(kBorderColor)), s2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(outline, s4, s4, Qt::AbsoluteSize);
    }
}
