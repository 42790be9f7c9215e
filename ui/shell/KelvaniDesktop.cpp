#include "shell/KelvaniDesktop.h"

#include "platform/SingleInstanceGuard.h"
#include "runtime/Globals.h"

#include <QCoreApplication>
#include <QLabel>

namespace {

constexpr int kWindowWidth = 480;
constexpr int kWindowHeight = 320;
// Links that bring the window forward; other links are only passed on.
const QByteArray kRaisingLinks[] = {QByteArrayLiteral("kelvani://lookup/?"), QByteArrayLiteral("kelvani://channel/")};

bool raisesWindow(const QByteArray &message)
{
    if (message == SingleInstanceGuard::raiseMessage())
        return true;
    for (const QByteArray &prefix : kRaisingLinks) {
        if (message.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

KelvaniDesktop::KelvaniDesktop(QObject *parent)
    : QObject(parent)
    , m_window(std::make_unique<QLabel>())
{
    // The User-Agent and the web-API bodies carry the version from the session values.
    Globals::setAppVersion(QCoreApplication::applicationVersion());
    m_window->setWindowTitle(QCoreApplication::applicationName());
    m_window->setText(QCoreApplication::applicationName());
    m_window->setAlignment(Qt::AlignCenter);
    m_window->resize(kWindowWidth, kWindowHeight);
    m_window->show();
}

KelvaniDesktop::~KelvaniDesktop() = default;

QWidget *KelvaniDesktop::window() const
{
    return m_window.get();
}

void KelvaniDesktop::onReceivedMessage(quint32 instanceId, const QByteArray &message)
{
    emit receivedMessage(instanceId, message);
    if (raisesWindow(message))
        raiseWindow();
}

void KelvaniDesktop::updateIsAvailable(const QString &appVersion, bool forceUpdate, const QString &updateDes)
{
    Q_UNUSED(appVersion);
    Q_UNUSED(forceUpdate);
    Q_UNUSED(updateDes);
}

void KelvaniDesktop::webSiteupdateIsAvailable()
{
}

void KelvaniDesktop::aboutToQuit()
{
}

void KelvaniDesktop::raiseWindow()
{
    m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
}
