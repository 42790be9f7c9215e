/*
 * Moves a proxy choice between the popup's fields, the stored preferences and Qt's
 * application-wide proxy. On the way in, showStoredProxy passes the preferences to
 * setProxySettings, which checks a choice and fills the fields; a checked choice brings the one
 * shared fields panel below itself through showFieldsFor, and fitToContents then resizes the
 * popup. On the way out, savePressed validates, writes the preferences, emits the save command and
 * builds the running proxy from what it has just written. The QNetworkProxy type doubles as the
 * button id in m_choices, with -1 for no choice.
 */
#include "appearance/ConnectionTypeWidget.h"

#include "kit/AsciiDigits.h"
#include "kit/CustomLineEdit.h"
#include "kit/Fonts.h"
#include "kit/LanguageManager.h"
#include "kit/GlobalSizes.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialRadioButton.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkProxy>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 300;
constexpr int kCornerRadius = 10;
constexpr int kSideMargin = 25;
constexpr int kTopMargin = 20;
constexpr int kBottomMargin = 10;
constexpr int kSpacing = 10;
constexpr int kTitleGap = 15;
// Unscaled, as the popup has always been laid out.
constexpr int kButtonsGap = 10;
constexpr int kFieldsMargin = 20;
constexpr int kFieldsSpacing = 20;
constexpr int kTitlePixels = 25;
constexpr int kTextPixels = 22;
constexpr int kButtonSideMargin = 10;
constexpr int kButtonTopMargin = 5;
constexpr int kMaxPortDigits = 5;
constexpr int kMaxPort = 65535;
// The preferences' mark for an unset port: setProxySettings shows it as an empty field, and
// savePressed turns an empty field back into it.
constexpr int kNoPort = -1;
constexpr int kLargestPort = 65535;
constexpr int kPrimaryRole = 1;
constexpr int kUnboundedHeight = 100000;
// Where the fields go in the main layout: right below the chosen server's choice.
constexpr int kHttpFieldsIndex = 4;
// The title, a gap and the three choices take indexes 0 to 4, so 4 is right after the HTTP choice
// and 5 right after SOCKS5. Both count with the panel out of the layout, and a row added above the
// choices shifts them.
constexpr int kSocksFieldsIndex = 5;

const char kTitleStyle[] = "PrimaryColoredText";

struct Choice {
    QNetworkProxy::ProxyType type;
    const char *key;
};

const Choice kChoices[] = {
    {QNetworkProxy::NoProxy, QT_TRANSLATE_NOOP("ConnectionTypeWidget", "_AutoProxy")},
    {QNetworkProxy::HttpProxy, QT_TRANSLATE_NOOP("ConnectionTypeWidget", "_HTTPProxy")},
    {QNetworkProxy::Socks5Proxy, QT_TRANSLATE_NOOP("ConnectionTypeWidget", "_Socks5Proxy")},
};

// Decides both whether the panel is shown and whether savePressed demands a host and a port. The
// no-proxy type and -1 give false.
bool needsServer(int type)
{
    return type == QNetworkProxy::HttpProxy || type == QNetworkProxy::Socks5Proxy;
}

QAbstractButton *makeChoice(const QString &text, QWidget *parent)
{
    auto *button = new QtMaterialRadioButton(parent);
    button->setText(text);
    // The circle stands where the language starts a line, the text after it.
    button->setLabelPosition(LanguageManager::instance()->language() == LanguageManager::English ? 1 : 0);
    // Protocol names keep their Latin digits ("SOCKS5") in Persian too.
    button->setFont(Fonts::getEngNumFont(scale(kTextPixels), false));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QtMaterialFlatButton *makeButton(const QString &text, QWidget *parent)
{
    auto *button = new QtMaterialFlatButton(text, parent);
    button->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    button->setContentsMargins(scale(kButtonSideMargin), scale(kButtonTopMargin), scale(kButtonSideMargin),
                               scale(kButtonTopMargin));
    return button;
}

// Judges the whole text, not the last key: "65535" and "00080" pass, "65536" and "0" fail on their
// value, and "123456" fails on its length before it is converted, so toInt cannot overflow.
bool isAcceptablePort(const QString &text)
{
    if (text.size() > kMaxPortDigits || !AsciiDigits::isDigits(text))
        return false;
    if (text.isEmpty())
        return true;
    const int value = text.toInt();
    return value > 0 && value <= kMaxPort;
}

} // namespace

ConnectionTypeWidget::ConnectionTypeWidget(QWidget *parent)
    : AbstractPopUp(parent)
{
    LanguageManager::setLayoutDirection(this);
    setFixedWidth(scale(kWidth));
    resize(scale(kWidth), scale(kWidth));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(scale(kSideMargin), scale(kTopMargin), scale(kSideMargin), scale(kBottomMargin));
    m_layout->setSpacing(scale(kSpacing));

    m_title = new QLabel(tr("_ConnectionType"), this);
    QFont titleFont = Fonts::getFont(scale(kTitlePixels), false);
    titleFont.setWeight(QFont::Bold);
    m_title->setFont(titleFont);
    m_title->setObjectName(QLatin1String(kTitleStyle));
    LanguageManager::setLabelAlignment(m_title);
    m_layout->addWidget(m_title);
    m_layout->addSpacing(scale(kTitleGap));

    m_choices = new QButtonGroup(this);
    m_choices->setExclusive(true);
    for (const Choice &choice : kChoices) {
        QAbstractButton *button = makeChoice(tr(choice.key), this);
        m_choices->addButton(button, choice.type);
        m_layout->addWidget(button);
    }
    // Switching choices reports one toggle for the button going off and one for the button coming
    // on; the panel follows the latter. Leaving the no-proxy choice also sends the focus to the
    // host field. The lambda uses m_host, created further down, which works because no button is
    // checked during construction.
    connect(m_choices, &QButtonGroup::idToggled, this, [this](int type, bool checked) {
        if (checked)
            showFieldsFor(type);
        else if (type == QNetworkProxy::NoProxy)
            m_host->setFocus(Qt::OtherFocusReason);
    });
    m_layout->addSpacing(kButtonsGap);

    // One panel serves both server types, so what was typed stays when the user switches between
    // them. It joins m_layout in showFieldsFor, not here.
    m_fields = new QWidget(this);
    auto *fieldsLayout = new QVBoxLayout(m_fields);
    fieldsLayout->setContentsMargins(0, 0, kFieldsMargin, kFieldsMargin);
    fieldsLayout->setSpacing(scale(kSpacing));
    m_host = addField(QT_TR_NOOP("_HostName"));
    m_port = addField(QT_TR_NOOP("_Port"));
    m_user = addField(QT_TR_NOOP("_Username"));
    // An address, a port and a user name are typed back as they are drawn: the Persian cut
    // draws their Latin digits as Persian ones ("10.1.2.3" as "۱۰.۱.۲.۳").
    for (CustomLineEdit *written : {m_host, m_port, m_user})
        written->setFont(Fonts::getEngNumFont(NORMAL_FONT_SIZE, false));
    m_password = addField(QT_TR_NOOP("_Password"));
    m_password->setTextEchoMode(QLineEdit::Password);
    m_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    auto *server = new QHBoxLayout;
    server->setSpacing(scale(kFieldsSpacing));
    server->addWidget(m_host, 3);
    server->addWidget(m_port, 1);
    auto *credentials = new QHBoxLayout;
    credentials->setSpacing(scale(kFieldsSpacing));
    credentials->addWidget(m_user);
    credentials->addWidget(m_password);
    fieldsLayout->addLayout(server);
    fieldsLayout->addLayout(credentials);
    connect(m_port, &CustomLineEdit::stringChanged, this, &ConnectionTypeWidget::portChanged);
    m_fields->hide();

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(scale(kSpacing));
    m_save = makeButton(tr("_Save"), this);
    m_cancel = makeButton(tr("_Cancel"), this);
    m_save->setRole(kPrimaryRole);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    m_layout->addLayout(buttons);
    connect(m_save, &QAbstractButton::clicked, this, &ConnectionTypeWidget::savePressed);
    connect(m_cancel, &QAbstractButton::clicked, this, &ConnectionTypeWidget::cancelPressed);

    fitToContents();
}

CustomLineEdit *ConnectionTypeWidget::addField(const char *hintKey)
{
    auto *field = new CustomLineEdit(tr(hintKey), m_fields);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    field->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    return field;
}

void ConnectionTypeWidget::setProxySettings(int type, const QString &host, int port, const QString &user,
                                            const QString &password)
{
    if (QAbstractButton *button = m_choices->button(type)) {
        button->setChecked(true);
    } else if (QAbstractButton *checked = m_choices->checkedButton()) {
        // An exclusive group keeps one button checked; lift the rule to clear it.
        m_choices->setExclusive(false);
        checked->setChecked(false);
        m_choices->setExclusive(true);
    }
    fill(m_host, host);
    fill(m_port, port == kNoPort ? QString() : QString::number(port));
    fill(m_user, user);
    fill(m_password, password);
    // Called directly because checking an already checked button emits no toggle, and a type
    // without a button has to hide the panel as well.
    showFieldsFor(type);
}

void ConnectionTypeWidget::showStoredProxy()
{
    const MainSettings &settings = Globals::mainSettings();
    setProxySettings(settings.proxyType(), settings.proxyHostName(), settings.proxyPort(), settings.proxyUsername(),
                     settings.proxyPassword());
}

int ConnectionTypeWidget::chosenType() const
{
    return m_choices->checkedId();
}

// Runs after the text has changed, so a bad edit is undone rather than prevented: with "6553"
// accepted, one more 6 makes "65536", which is refused and replaced by "6553". The restored text
// passes the check itself, so a further signal from the refill ends there.
void ConnectionTypeWidget::portChanged(const QString &text)
{
    if (isAcceptablePort(text)) {
        m_acceptedPort = text;
        return;
    }
    fill(m_port, m_acceptedPort);
}

void ConnectionTypeWidget::savePressed()
{
    const int type = chosenType();
    if (type < 0)
        return;
    if (needsServer(type)) {
        // The host is tested first, so with both fields empty the host is the one marked and
        // focused. Returning here leaves the preferences and the running proxy as they were.
        for (CustomLineEdit *required : {m_host, m_port}) {
            if (required->isEmpty()) {
                required->setState(CustomLineEdit::kError);
                required->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    }
    MainSettings *settings = Globals::mainSettingsInstance();
    settings->setProxyType(type);
    settings->setProxyHostName(typed(m_host));
    settings->setProxyPort(m_port->isEmpty() ? kNoPort : typed(m_port).toInt());
    settings->setProxyUsername(typed(m_user));
    settings->setProxyPassword(typed(m_password));
    // Every choice is saved at once, "no proxy" included, so the next start does not bring
    // back a proxy the user has just turned off.
    emit command(CMD_SaveSetting, QVariant());
    applyStoredProxy(*settings);
    hide();
}

QNetworkProxy ConnectionTypeWidget::storedProxy(const MainSettings &settings)
{
    const int type = settings.proxyType();
    if (type == QNetworkProxy::NoProxy)
        return QNetworkProxy(QNetworkProxy::NoProxy);
    // Cast to 16 bits without a range check, 70000 would become 4464 and -1 would become 65535.
    const int port = settings.proxyPort();
    // The stored -1 and a port a hand-edited preference put out of range both become 0
    // rather than wrapping into another port.
    const quint16 validPort = port < 0 || port > kLargestPort ? 0 : quint16(port);
    return QNetworkProxy(QNetworkProxy::ProxyType(type), settings.proxyHostName(), validPort,
                         settings.proxyUsername(), settings.proxyPassword());
}

void ConnectionTypeWidget::applyStoredProxy(const MainSettings &settings)
{
    QNetworkProxy::setApplicationProxy(storedProxy(settings));
}

void ConnectionTypeWidget::cancelPressed()
{
    hide();
}

void ConnectionTypeWidget::paintEvent(QPaintEvent *)
{
    paintCard(kCornerRadius);
}

void ConnectionTypeWidget::showFieldsFor(int type)
{
    // Taken out first so that the insert index counts from a layout without the panel. Removing it
    // while it is not in the layout does nothing.
    m_layout->removeWidget(m_fields);
    if (needsServer(type)) {
        m_layout->insertWidget(type == QNetworkProxy::HttpProxy ? kHttpFieldsIndex : kSocksFieldsIndex, m_fields);
        m_fields->show();
    } else {
        m_fields->hide();
    }
    fitToContents();
}

void ConnectionTypeWidget::fitToContents()
{
    // The previous run capped the popup at its size of that moment, so unless the cap is lifted
    // the popup could not grow when the fields appear. The layout is activated before adjustSize
    // so that the new size reflects the panel just added or removed, and the last line caps the
    // popup again.
    setMaximumHeight(kUnboundedHeight);
    m_layout->activate();
    adjustSize();
    setMaximumSize(size());
}

void ConnectionTypeWidget::fill(CustomLineEdit *field, const QString &value)
{
    if (value.isEmpty())
        field->clearText();
    else
        field->setText(value);
}

// An empty field gives an empty string, which toInt would read as 0; savePressed therefore tests
// the port for emptiness itself to store kNoPort.
QString ConnectionTypeWidget::typed(const CustomLineEdit *field)
{
    return field->isEmpty() ? QString() : field->text();
}
