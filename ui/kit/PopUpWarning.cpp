#include "kit/PopUpWarning.h"

#include "kit/Fonts.h"
#include "kit/LanguageManager.h"
#include "kit/PopupManager.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialRole.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>

namespace {

const char kTextObjectName[] = "PrimaryColoredText";
const char kBackgroundColor[] = "recycler_view_background_color";
const int kWidth = 390;
const int kMaximumSide = 1000;
const int kTextFont = 24;
const int kButtonFont = 25;
const int kCornerRadius = 10;

// Guarded: the card is a child of the popup overlay once shown and goes with it.
QPointer<PopUpWarning> s_instance;

} // namespace

PopUpWarning::PopUpWarning()
    : AbstractPopUp(nullptr)
    , m_text(new QLabel(this))
    , m_yesButton(makeButton(QT_TR_NOOP("_YesString")))
    , m_noButton(makeButton(QT_TR_NOOP("_NoString")))
    , m_continueButton(makeButton(QT_TR_NOOP("_ContinueString")))
    , m_okButton(makeButton(QT_TR_NOOP("OKString")))
{
    LanguageManager::setLayoutDirection(this);

    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(Fonts::getFont(scale(kTextFont), false));
    m_text->setWordWrap(true);
    m_text->setObjectName(QLatin1String(kTextObjectName));
    // The label takes the height its wrapped text needs at the card's width; capped at its
    // size hint (a guessed width) it would clip the last lines of a long message.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    m_text->setSizePolicy(policy);
    LanguageManager::setLabelAlignment(m_text);

    auto *textRow = new QHBoxLayout;
    textRow->setContentsMargins(0, 0, 0, 0);
    textRow->setSpacing(0);
    textRow->addSpacing(scale(40));
    textRow->addWidget(m_text);
    textRow->addSpacing(scale(10));

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(scale(5));
    buttonRow->addStretch();
    for (QtMaterialFlatButton *button : {m_noButton, m_yesButton, m_continueButton, m_okButton})
        buttonRow->addWidget(button);
    buttonRow->addSpacing(scale(10));

    auto *card = new QVBoxLayout(this);
    card->setContentsMargins(0, 0, 0, 0);
    card->setSpacing(0);
    card->addSpacing(scale(40));
    card->addLayout(textRow);
    card->addSpacing(scale(15));
    card->addLayout(buttonRow);
    card->addSpacing(scale(10));

    connect(m_noButton, &QAbstractButton::clicked, this, &PopUpWarning::noButtonPressed);
    connect(m_yesButton, &QAbstractButton::clicked, this, &PopUpWarning::yesButtonPressed);
    connect(m_continueButton, &QAbstractButton::clicked, this, &PopUpWarning::continueButtonPressed);
    connect(m_okButton, &QAbstractButton::clicked, this, &PopUpWarning::okButtonPressed);
}

QtMaterialFlatButton *PopUpWarning::makeButton(const char *key)
{
    auto *button = new QtMaterialFlatButton(tr(key), this);
    button->setFont(Fonts::getFont(scale(kButtonFont), false));
    button->setOverlayStyle(QtMaterialFlatButton::TintedOverlay);
    button->setRole(QtMaterialRole::Primary);
    button->setContentsMargins(scale(40), scale(10), scale(40), scale(10));
    return button;
}

void PopUpWarning::createInstance()
{
    s_instance = new PopUpWarning;
}

PopUpWarning *PopUpWarning::instance()
{
    if (!s_instance)
        createInstance();
    return s_instance;
}

void PopUpWarning::deleteInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

void PopUpWarning::showWarning(const QString &text, const QString &applicator, bool show, int type)
{
    PopUpWarning *popup = instance();
    // The card is made once for the run, maybe before the language was settled (the wizard
    // switches it): each question reads from the side of the language it is asked in.
    LanguageManager::setLayoutDirection(popup);
    LanguageManager::setLabelAlignment(popup->m_text);
    popup->setFixedWidth(scale(kWidth));
    setText(text);
    setApplicator(applicator);
    setButtonsType(type);
    // The card's height follows the wrapped text, and the popup manager may not stretch it.
    popup->setMaximumSize(scale(kWidth), kMaximumSide);
    // The row holding the text keeps the height it measured for the last message until the
    // whole layout is activated again.
    popup->layout()->invalidate();
    popup->layout()->activate();
    popup->resize(scale(kWidth), qMin(popup->heightForWidth(scale(kWidth)), kMaximumSide));
    popup->setMaximumSize(popup->size());
    if (show)
        PopupManager::showPopUp(popup, false);
    popup->setFocus(Qt::OtherFocusReason);
}

void PopUpWarning::setText(const QString &text)
{
    instance()->m_text->setText(text);
}

QString PopUpWarning::text() const
{
    return m_text->text();
}

void PopUpWarning::setApplicator(const QString &applicator)
{
    instance()->m_applicator = applicator;
}

void PopUpWarning::setButtonsType(int type)
{
    PopUpWarning *popup = instance();
    if (type != NoYesButtons && type != ContinueButton && type != OkButton)
        return;
    popup->m_noButton->setVisible(type == NoYesButtons);
    popup->m_yesButton->setVisible(type == NoYesButtons);
    popup->m_continueButton->setVisible(type == ContinueButton);
    popup->m_okButton->setVisible(type == OkButton);
}

void PopUpWarning::answer(response value)
{
    // Hidden first, so a handler that asks a new question sees it shown.
    hide();
    emit popUpresponse(value, m_applicator);
}

void PopUpWarning::keyPressEvent(QKeyEvent *event)
{
    // A question is still answered, never just closed: Escape is its No, and a notice's
    // only button; Enter is its confirming button, and a notice's only one too.
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    const int key = event->key();
    if (plain && key == Qt::Key_Escape) {
        event->accept();
        answer(m_noButton->isVisibleTo(this) ? No : Yes);
        return;
    }
    if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        event->accept();
        answer(Yes);
        return;
    }
    AbstractPopUp::keyPressEvent(event);
}

void PopUpWarning::noButtonPressed()
{
    answer(No);
}

void PopUpWarning::yesButtonPressed()
{
    answer(Yes);
}

void PopUpWarning::continueButtonPressed()
{
    answer(Yes);
}

void PopUpWarning::okButtonPressed()
{
    answer(Yes);
}

void PopUpWarning::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemeHandler::instance()->getColor(QLatin1String(kBackgroundColor)));
    const int radius = scale(kCornerRadius);
    painter.drawRoundedRect(rect(), radius, radius);
}
