/*
 * Draws the lock page and decides whether a typed passcode opens it. The Enter button and the
 * Return key both lead to submitPressed, which empties the field, checks the waiting time,
 * compares the passcode with the preferences and, on a match, emits unlockWindow; hiding the page
 * is left to the receiver. The count of wrong tries lives in the shared PasscodeTries, not in this
 * widget, so a new page does not start from zero. Apart from that, each resize runs fitLogo, which
 * shrinks or hides the logo to keep the column inside the page.
 */
#include "appearance/EnterPassword.h"

#include "appearance/PasscodeTries.h"

#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/InterfaceResources.h"
#include "kit/ThemeHandler.h"
#include "kit/ToastMessage.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialRole.h"
#include "platform/Logger.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "runtime/Passcode.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const QString kLogo = QStringLiteral(":/Images/Kelvani+logo.png");
const char kTitleStyle[] = "PrimaryColoredText";
constexpr int kLogoSide = 128;
constexpr int kLogoBottomMargin = 50;
constexpr int kSmallestLogoShare = 4;
constexpr int kTitleFont = 40;
constexpr int kGap = 20;
constexpr int kInputFont = 40;
constexpr int kInputWidth = 200;
constexpr int kInputHeight = 30;
constexpr int kEnterFont = 28;
constexpr int kEnterSideMargin = 60;
constexpr int kLogoutSideMargin = 10;
constexpr int kButtonTopMargin = 5;

QtMaterialFlatButton *lockButton(const QString &text, QWidget *parent)
{
    auto *button = new QtMaterialFlatButton(text, QtMaterialRole::Primary, parent);
    button->setOverlayStyle(QtMaterialFlatButton::TintedOverlay);
    return button;
}

} // namespace

EnterPassword::EnterPassword(QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(tr("_EnterPassword"), this))
    , m_passwordInput(new QLineEdit(this))
    , m_enterButton(lockButton(tr("_Enter"), this))
    , m_logoutButton(lockButton(tr("_LogoutAccount"), this))
    , m_logo(new QLabel(this))
{
    // The logo is read from a Qt resource path, so the resources have to be in place before the
    // pixmap is made.
    InterfaceResources::ensureLoaded();
    m_logoPicture = QPixmap(kLogo).scaled(scale(kLogoSide), scale(kLogoSide), Qt::KeepAspectRatio,
                                          Qt::SmoothTransformation);
    m_logo->setPixmap(m_logoPicture);
    m_logo->setAlignment(Qt::AlignCenter);
    // Unscaled, and fitLogo subtracts the same unscaled margin; changing it in one place alone
    // would make the logo's room wrong.
    m_logo->setContentsMargins(0, 0, 0, kLogoBottomMargin);

    m_title->setObjectName(QLatin1String(kTitleStyle));
    m_title->setFont(Fonts::getFont(scale(kTitleFont), false));
    m_title->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);

    m_passwordInput->setEchoMode(QLineEdit::Password);
    m_passwordInput->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    m_passwordInput->setAlignment(Qt::AlignCenter);
    m_passwordInput->setFont(Fonts::getFont(scale(kInputFont), false));
    m_passwordInput->setFixedSize(kInputWidth, scale(kInputHeight));

    m_enterButton->setBackgroundMode(Qt::OpaqueMode);
    m_enterButton->setFont(Fonts::getFont(scale(kEnterFont), false));
    m_enterButton->setContentsMargins(scale(kEnterSideMargin), scale(kButtonTopMargin), scale(kEnterSideMargin),
                                      scale(kButtonTopMargin));
    m_logoutButton->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    m_logoutButton->setContentsMargins(scale(kLogoutSideMargin), scale(kButtonTopMargin), scale(kLogoutSideMargin),
                                       scale(kButtonTopMargin));

    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_logo, 0, Qt::AlignCenter);
    layout->addWidget(m_title, 0, Qt::AlignCenter);
    layout->addSpacing(kGap);
    layout->addWidget(m_passwordInput, 0, Qt::AlignCenter);
    layout->addSpacing(kGap);
    layout->addWidget(m_enterButton, 0, Qt::AlignHCenter);
    layout->addWidget(m_logoutButton, 0, Qt::AlignHCenter);

    connect(m_passwordInput, &QLineEdit::returnPressed, this, &EnterPassword::submitPressed);
    connect(m_enterButton, &QAbstractButton::clicked, this, &EnterPassword::submitPressed);
    connect(m_logoutButton, &QAbstractButton::clicked, this, &EnterPassword::logoutsignal);
}

void EnterPassword::setClock(Clock clock)
{
    PasscodeTries::shared().setClock(std::move(clock));
}

void EnterPassword::submitPressed()
{
    const QString entered = m_passwordInput->text();
    if (entered.isEmpty())
        return;
    // Cleared before the checks, so the field ends up empty on each path below, and a repeated
    // submit stops at the empty test above.
    m_passwordInput->clear();
    PasscodeTries &tries = PasscodeTries::shared();
    // A try made during the wait is neither compared nor counted, so it does not call wrongTry and
    // even the right passcode is turned away.
    if (tries.waitMs() > 0) {
        ToastMessage::instance()->showMessage(tr("_TryAgainLater").arg(tries.waitSeconds()));
        return;
    }
    const MainSettings settings = Globals::mainSettings();
    if (!Passcode::matches(settings, entered)) {
        tries.wrongTry();
        ToastMessage::instance()->showMessage(tr("_InvalidPassword"));
        return;
    }
    tries.rightTry();
    // Only here is the typed passcode known to be right, which the new salted form needs. A failed
    // conversion does not keep the user out: unlockWindow follows either way.
    if (Passcode::isLegacyForm(settings.password()))
        storeSaltedAnew(entered);
    emit unlockWindow();
}

void EnterPassword::storeSaltedAnew(const QString &passcode)
{
    const QString stored = Passcode::storedForm(passcode);
    // Storing the empty result would overwrite a working passcode. With the legacy form kept, the
    // next right entry tries the conversion again.
    if (stored.isEmpty()) {
        KLOG(Logger::Warning, QStringLiteral("the passcode's salted key could not be derived, "
                                             "the legacy form stays"));
        return;
    }
    Globals::mainSettingsInstance()->setPassword(stored);
    emit command(CMD_SaveSetting, QVariant());
}

// Key_Enter is the keypad's key; the main one is Key_Return. When the field has the focus,
// pressing the keypad key has already submitted through returnPressed, and a release that arrives
// here finds the field empty and does nothing.
void EnterPassword::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Enter)
        submitPressed();
    QWidget::keyReleaseEvent(event);
}

void EnterPassword::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemeHandler::instance()->getColor(QStringLiteral("recycler_view_background_color")));
}

void EnterPassword::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_passwordInput->setFocus(Qt::OtherFocusReason);
}

void EnterPassword::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitLogo();
}

void EnterPassword::fitLogo()
{
    // A low window at a large scale has less height than the whole column: the centred column
    // would stand out above the page and cut the logo, so the logo gives up what is missing.
    // The column's measure is kept from before the last change of the logo: measured afresh.
    layout()->invalidate();
    // A hidden logo adds nothing to the layout's size hint, so nothing is taken off for it. For a
    // shown one the hint includes its bottom margin, which is why the margin is subtracted again
    // below.
    const int logoRow = m_logo->isHidden() ? 0 : m_logo->sizeHint().height();
    const int others = layout()->sizeHint().height() - logoRow;
    // For a picture 128 high and other rows of 300, a page of 450 leaves 100 and the logo shrinks
    // to 100; a page of 380 leaves 30, less than 128 / 4 = 32, and the logo goes; a page of 600
    // leaves 250 and it keeps its 128.
    const int room = height() - others - kLogoBottomMargin;
    // A logo of a few pixels reads as a speck: below a quarter of its side it goes.
    const int side = room >= m_logoPicture.height() / kSmallestLogoShare ? qMin(room, m_logoPicture.height()) : 0;
    if (!m_logo->isHidden() && side == m_logo->pixmap(Qt::ReturnByValue).height())
        return;
    m_logo->setVisible(side > 0);
    // Scaled from the kept picture rather than the one on show, so repeated resizing does not blur
    // the logo.
    if (side > 0)
        m_logo->setPixmap(side == m_logoPicture.height()
                                  ? m_logoPicture
                                  : m_logoPicture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
