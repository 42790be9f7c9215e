/*
 * Supplies the parts and behaviour that the sign-in form pages have in common. The constructor
 * leaves those parts unbuilt: a derived page calls the create functions for them, and the spinner
 * and error label must exist before setBusy, setIdle, clearError or showErrorText touches them. A
 * send runs from setBusy to setIdle, and showErrorText ends it on failure. Texts are looked up by
 * key, in the derived page's translation context or in the welcome page's. The connection link
 * lies outside any layout, so the resize and direction events move it by hand.
 */
#include "signin/SignInFormPage.h"

#include "appearance/ConnectionTypeWidget.h"
#include "kit/DialogManager.h"
#include "kit/Fonts.h"
#include "kit/InterfaceResources.h"
#include "kit/UiScale.h"
#include "kit/WaitingSpinnerWidget.h"
#include "kit/material/QtMaterialFlatButton.h"

#include <QBoxLayout>
#include <QEvent>
#include <QCoreApplication>
#include <QNetworkProxy>
#include <QPainter>
#include <QPixmapCache>
#include <QResizeEvent>

// Serves both as the resource path and as the picture's key in QPixmapCache, so the form pages
// share one cached copy.
const QString SignInFormPage::kBackgroundPath = QStringLiteral(":/Images/welcomePage_bg.png");
const QString SignInFormPage::kVersion = QStringLiteral("1.0.15");

namespace {

const char kIntroContext[] = "Intro";
// Looked up through pageText, so each page's own context needs an entry; without one, Qt returns
// the key itself and the user sees that.
const char kInternalErrorKey[] = "_InternalError";

// Centred in the wizard's 720 pixels: 243 + 234 + 243 = 720.
const QRect kMainButtonGeometry(243, 325, 234, 40);
const QMargins kButtonMargins(5, 2, 5, 2);
// The connection-settings link's smallest size.
const QSize kLinkSize(100, 30);
const QMargins kErrorMargins(22, 4, 22, 4);
constexpr int kPrimaryRole = 1;
constexpr int kMainButtonPixels = 26;
constexpr int kErrorPixels = 19;
// The footer's line height: at 15 the Persian cut drew its letters about 5 pixels high; this
// is the height of the page's other small lines.
constexpr int kFooterPixels = 20;

const QColor kSpinnerColor(0x52, 0x7e, 0xa5);
const QSize kSpinnerSize(25, 25);
constexpr double kSpinnerRoundness = 100;
constexpr double kSpinnerTrailOpacity = 15;
constexpr double kSpinnerTrailFade = 70;
constexpr int kSpinnerLines = 12;
constexpr int kSpinnerLineLength = 4;
constexpr int kSpinnerLineWidth = 4;
constexpr int kSpinnerInnerRadius = 8;
constexpr double kSpinnerRevolutions = 1;

constexpr int kNoPort = -1;

// Style sheets select widgets by object name, so respelling one of these loses any rule written
// for it.
const char kErrorObjectName[] = "EnterMobileError";
const char kGreyLabelObjectName[] = "RegiesterPageLabelGrayColor";

} // namespace

SignInFormPage::SignInFormPage(QWidget *parent)
    : QWidget(parent)
{
    InterfaceResources::ensureLoaded();
}

QString SignInFormPage::pageText(const char *key) const
{
    // metaObject() is virtual and gives the derived page's class name, provided that class has
    // Q_OBJECT. Called from this class's own constructor it would still give SignInFormPage, so
    // texts must be set later.
    return QCoreApplication::translate(metaObject()->className(), key);
}

QString SignInFormPage::introText(const char *key)
{
    return QCoreApplication::translate(kIntroContext, key);
}

QtMaterialFlatButton *SignInFormPage::createMainButton(const QString &text)
{
    auto *button = new QtMaterialFlatButton(text, this, QtMaterialFlatButton::FlatPreset);
    button->setBackgroundMode(Qt::OpaqueMode);
    button->setRole(kPrimaryRole);
    button->setContentsMargins(kButtonMargins);
    // Starts disabled; the page that asked for the button has to enable it.
    button->setEnabled(false);
    button->setFont(Fonts::getFont(kMainButtonPixels, false));
    button->setFixedSize(kMainButtonGeometry.size());
    button->move(kMainButtonGeometry.topLeft());
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    return button;
}

// Must run before the first setBusy or setIdle, which use the spinner without a null check.
void SignInFormPage::createSpinner()
{
    waitingSpinner = new WaitingSpinnerWidget(this, false, false);
    waitingSpinner->setRoundness(kSpinnerRoundness);
    waitingSpinner->setMinimumTrailOpacity(kSpinnerTrailOpacity);
    waitingSpinner->setTrailFadePercentage(kSpinnerTrailFade);
    waitingSpinner->setNumberOfLines(kSpinnerLines);
    waitingSpinner->setLineLength(kSpinnerLineLength);
    waitingSpinner->setLineWidth(kSpinnerLineWidth);
    waitingSpinner->setInnerRadius(kSpinnerInnerRadius);
    waitingSpinner->setRevolutionsPerSecond(kSpinnerRevolutions);
    waitingSpinner->setColor(kSpinnerColor);
    waitingSpinner->setFixedSize(scale(kSpinnerSize));
    waitingSpinner->hide();
}

void SignInFormPage::createErrorLabel(const char *key)
{
    // createVersionLabel reuses this member for its own font. That is harmless, as setFont gives
    // each label its own copy.
    versionFont = Fonts::getFont(kErrorPixels, false);
    errorLabel = new QLabel(this);
    errorLabel->setObjectName(QLatin1String(kErrorObjectName));
    errorLabel->setFont(versionFont);
    errorLabel->setText(pageText(key));
    errorLabel->setContentsMargins(kErrorMargins);
    errorLabel->setAlignment(Qt::AlignCenter);
    errorLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    errorLabel->hide();
}

void SignInFormPage::createConnectionSetting()
{
    connectionDialogManager = new DialogManager(this);
    connectionDialogManager->hide();
    connectionSettingButton = new QtMaterialFlatButton(pageText("_ConnectionType"), this,
                                                       QtMaterialFlatButton::FlatPreset);
    connectionSettingButton->setObjectName(QStringLiteral("connectionSettingButton"));
    connectionSettingButton->setRole(kPrimaryRole);
    connectionSettingButton->setContentsMargins(kButtonMargins);
    // As wide as its text asks: a translated text, in the kit's capitals, would be cut
    // inside a new child's 100 x 30. Placed at the corner the page reads from.
    connectionSettingButton->resize(connectionSettingButton->sizeHint().expandedTo(kLinkSize));
    // Comes after the resize because the right-hand position depends on the link's width. The page
    // may not have its final size yet; resizeEvent then places the link again.
    placeConnectionLink();
    connect(connectionSettingButton, &QAbstractButton::clicked, this, &SignInFormPage::connecttionSettingClicked);
    connectionTypeWidget = new ConnectionTypeWidget(this);
    connectionTypeWidget->setProxySettings(QNetworkProxy::NoProxy, QString(), kNoPort, QString(), QString());
    connect(connectionTypeWidget, &ConnectionTypeWidget::command, this, &SignInFormPage::command);
    connectionTypeWidget->hide();
}

void SignInFormPage::createVersionLabel()
{
    // A member held by value, yet also a child of the page: it is destroyed before the QWidget
    // base, leaving the child list in time not to be deleted twice.
    versionLabel.setParent(this);
    versionLabel.setText(pageText("_Version") + QLatin1Char(' ') + kVersion);
    versionFont = Fonts::getFont(kFooterPixels, false);
    versionLabel.setFont(versionFont);
    versionLabel.setObjectName(QLatin1String(kGreyLabelObjectName));
    // Qt mirrors AlignRight to the left in a right-to-left layout; AlignAbsolute stops that.
    versionLabel.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    versionLabel.setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
}

void SignInFormPage::placeConnectionLink()
{
    // Resize and direction events can arrive before createConnectionSetting has made the link.
    if (!connectionSettingButton)
        return;
    // On a 720-pixel page a link 150 wide goes to x = 570 in a right-to-left layout, and to 0
    // otherwise.
    const int x = layoutDirection() == Qt::RightToLeft ? width() - connectionSettingButton->width() : 0;
    connectionSettingButton->move(x, 0);
}

void SignInFormPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeConnectionLink();
}

void SignInFormPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Switching the language can flip the direction without changing the size, so resizeEvent
    // alone would leave the link in the old corner.
    if (event->type() == QEvent::LayoutDirectionChange)
        placeConnectionLink();
}

void SignInFormPage::connecttionSettingClicked()
{
    connectionTypeWidget->showStoredProxy();
    connectionDialogManager->showDialog(connectionTypeWidget);
}

void SignInFormPage::addFixedGap(QBoxLayout *layout, int height)
{
    // The layout takes ownership of the spacer. Both policies are Fixed, so spare room never
    // stretches the gap.
    layout->addSpacerItem(new QSpacerItem(1, height, QSizePolicy::Fixed, QSizePolicy::Fixed));
}

void SignInFormPage::setBusy()
{
    waitingSpinner->show();
    waitingSpinner->start();
    busy = true;
}

void SignInFormPage::setIdle()
{
    waitingSpinner->hide();
    waitingSpinner->stop();
    busy = false;
}

void SignInFormPage::clearError()
{
    errorLabel->clear();
    errorLabel->hide();
}

// Searches in table order, so the first entry wins if a code is listed twice. An unlisted code 57
// gives the internal-error text with 57 joined on, without a space.
QString SignInFormPage::errorText(int code, const ErrorText *table, int count) const
{
    for (int i = 0; i < count; ++i) {
        if (table[i].code == code)
            return table[i].fromIntro ? introText(table[i].key) : pageText(table[i].key);
    }
    return pageText(kInternalErrorKey) + QString::number(code);
}

void SignInFormPage::showErrorText(const QString &text)
{
    errorLabel->setText(text);
    // Measured after the new text is set; the label would otherwise keep the size of the previous
    // message and could cut a longer one.
    errorLabel->adjustSize();
    errorLabel->show();
    // A failure ends the send, so isBusy() turns false and the page can send again.
    setIdle();
}

void SignInFormPage::paintEvent(QPaintEvent *)
{
    // The picture is the same at every paint: read it once and keep it in the cache.
    QPixmap background;
    // The cache may drop the picture when it needs room; the next paint then loads it again.
    if (!QPixmapCache::find(kBackgroundPath, &background)) {
        // A failed load is not cached: this paint draws nothing and the next one tries again.
        if (!background.load(kBackgroundPath))
            return;
        QPixmapCache::insert(kBackgroundPath, background);
    }
    QPainter painter(this);
    // An empty source rectangle means the whole picture, which is stretched to the page without
    // keeping its proportions.
    painter.drawPixmap(QRectF(0, 0, width(), height()), background, QRectF());
}
