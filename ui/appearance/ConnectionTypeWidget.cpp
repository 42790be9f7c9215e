#include "appearance/ConnectionTypeWidget.h"

#include "appearance/ThemeHandler.h"
#include "kit/AsciiDigits.h"
#include "kit/CustomLineEdit.h"
#include "kit/Fonts.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialRadioButton.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkProxy>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 300;
constexpr int kCornerRadius = 10;
constexpr int kMargin = 16;
constexpr int kSpacing = 8;
constexpr int kTitlePixels = 20;
constexpr int kTextPixels = 17;
constexpr int kMaxPortDigits = 5;
constexpr int kMaxPort = 65535;
constexpr int kNoPort = -1;
constexpr int kPrimaryRole = 1;

const char kBackgroundColor[] = "recycler_view_background_color";

struct Choice {
    QNetworkProxy::ProxyType type;
    const char *key;
};

const Choice kChoices[] = {
    {QNetworkProxy::NoProxy, QT_TRANSLATE_NOOP("ConnectionTypeWidget", "_AutoProxy")},
    {QNetworkProxy::HttpProxy, QT_TRANSLATE_NOOP("ConnectionTypeWidget", "_HTTPProxy")},
    {QNetworkProxy::Socks5Proxy, QT_TRANSLATE_NOOP("ConnectionTypeWidget", "_Socks5Proxy")},
};

bool needsServer(int type)
{
    return type == QNetworkProxy::HttpProxy || type == QNetworkProxy::Socks5Proxy;
}

QAbstractButton *makeChoice(const QString &text, QWidget *parent)
{
    auto *button = new QtMaterialRadioButton(parent);
    button->setText(text);
    button->setFont(Fonts::getFont(scale(kTextPixels), false));
    return button;
}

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
    setFixedWidth(scale(kWidth));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(scale(kMargin), scale(kMargin), scale(kMargin), scale(kMargin));
    layout->setSpacing(scale(kSpacing));

    m_title = new QLabel(tr("_ConnectionType"), this);
    QFont titleFont = Fonts::getFont(scale(kTitlePixels), false);
    titleFont.setWeight(QFont::Bold);
    m_title->setFont(titleFont);
    layout->addWidget(m_title);

    m_choices = new QButtonGroup(this);
    m_choices->setExclusive(true);
    for (const Choice &choice : kChoices) {
        QAbstractButton *button = makeChoice(tr(choice.key), this);
        m_choices->addButton(button, choice.type);
        layout->addWidget(button);
    }
    connect(m_choices, &QButtonGroup::idToggled, this, [this](int type, bool checked) {
        if (checked)
            showFieldsFor(type);
    });

    m_fields = new QWidget(this);
    auto *fieldsLayout = new QVBoxLayout(m_fields);
    fieldsLayout->setContentsMargins(0, 0, 0, 0);
    fieldsLayout->setSpacing(scale(kSpacing));
    m_host = addField(QT_TR_NOOP("_HostName"));
    m_port = addField(QT_TR_NOOP("_Port"));
    m_user = addField(QT_TR_NOOP("_Username"));
    m_password = addField(QT_TR_NOOP("_Password"));
    m_password->setTextEchoMode(QLineEdit::Password);
    for (CustomLineEdit *field : {m_host, m_port, m_user, m_password})
        fieldsLayout->addWidget(field);
    connect(m_port, &CustomLineEdit::stringChanged, this, &ConnectionTypeWidget::portChanged);
    layout->addWidget(m_fields);

    auto *buttons = new QHBoxLayout;
    m_save = new QtMaterialFlatButton(tr("_Save"), this);
    m_save->setRole(kPrimaryRole);
    m_cancel = new QtMaterialFlatButton(tr("_Cancel"), this);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
    connect(m_save, &QAbstractButton::clicked, this, &ConnectionTypeWidget::savePressed);
    connect(m_cancel, &QAbstractButton::clicked, this, &ConnectionTypeWidget::cancelPressed);

    showFieldsFor(-1);
}

CustomLineEdit *ConnectionTypeWidget::addField(const char *hintKey)
{
    auto *field = new CustomLineEdit(tr(hintKey), m_fields);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    field->setFont(Fonts::getFont(scale(kTextPixels), false));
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
    showFieldsFor(type);
}

int ConnectionTypeWidget::chosenType() const
{
    return m_choices->checkedId();
}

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
        for (CustomLineEdit *required : {m_host, m_port}) {
            if (required->isEmpty()) {
                required->setState(CustomLineEdit::kError);
                required->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    }
    const QString host = typed(m_host);
    const int port = m_port->isEmpty() ? kNoPort : typed(m_port).toInt();
    const QString user = typed(m_user);
    const QString password = typed(m_password);
    MainSettings *settings = Globals::mainSettingsInstance();
    settings->setProxyType(type);
    settings->setProxyHostName(host);
    settings->setProxyPort(port);
    settings->setProxyUsername(user);
    settings->setProxyPassword(password);
    // Every choice is saved, "no proxy" included, so the next start does not bring back a
    // proxy the user has just turned off.
    emit command(CMD_SaveSetting, QVariant());
    if (needsServer(type)) {
        QNetworkProxy::setApplicationProxy(
                QNetworkProxy(QNetworkProxy::ProxyType(type), host, quint16(port), user, password));
    } else {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    }
    hide();
}

void ConnectionTypeWidget::cancelPressed()
{
    hide();
}

void ConnectionTypeWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemeHandler::instance()->getColor(QLatin1String(kBackgroundColor)));
    painter.drawRoundedRect(rect(), scale(kCornerRadius), scale(kCornerRadius));
}

void ConnectionTypeWidget::showFieldsFor(int type)
{
    m_fields->setVisible(needsServer(type));
    adjustSize();
}

void ConnectionTypeWidget::fill(CustomLineEdit *field, const QString &value)
{
    if (value.isEmpty())
        field->clearText();
    else
        field->setText(value);
}

QString ConnectionTypeWidget::typed(const CustomLineEdit *field)
{
    return field->isEmpty() ? QString() : field->text();
}
