#include "shell/WindowsNotification.h"

#include "model/entity/ChannelInfo.h"
#include "model/entity/GroupInfo.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "model/message/FileMessage.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

namespace {

const char kContext[] = "WindowsNotification";
const char kWatcherService[] = "org.kde.StatusNotifierWatcher";
const char kWatcherPath[] = "/StatusNotifierWatcher";
const char kHostRegistered[] = "IsStatusNotifierHostRegistered";
const char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";
const char kServiceUnknown[] = "org.freedesktop.DBus.Error.ServiceUnknown";
constexpr int kBusTimeoutMs = 500;

// The name a file notification without caption shows, by file type.
struct FileKindText {
    int fileType;
    const char *key;
};

const FileKindText kFileKindTexts[] = {
    {MessageFileType::Image, QT_TRANSLATE_NOOP("WindowsNotification", "_image")},
    {MessageFileType::Video, QT_TRANSLATE_NOOP("WindowsNotification", "_video")},
    {MessageFileType::Gif, QT_TRANSLATE_NOOP("WindowsNotification", "_gif")},
    {MessageFileType::PushToTalk, QT_TRANSLATE_NOOP("WindowsNotification", "_pushToTalk")},
    {MessageFileType::Other, QT_TRANSLATE_NOOP("WindowsNotification", "_otherFile")},
};

QString translated(const char *key)
{
    return QCoreApplication::translate(kContext, key);
}

QString fileText(const Message &message)
{
    if (!message.messageBody().isEmpty())
        return message.messageBody();
    const int fileType = FileMessage(message).getFileType();
    for (const FileKindText &kind : kFileKindTexts) {
        if (kind.fileType == fileType)
            return translated(kind.key);
    }
    return QString();
}

} // namespace

WindowsNotification::WindowsNotification(QObject *parent)
    : QSystemTrayIcon(parent)
{
    // The notification server takes the title as plain text and the body as markup; the
    // window-system balloon shows both as plain text.
    m_presenter = [this](const QString &title, const QString &text) {
        showMessage(title, text, QSystemTrayIcon::Information, kBalloonMs);
    };
    // Asked once, never on a balloon's way: a blocking bus call there held the interface up
    // to the call's time-out for every notification.
    m_readsMarkup = [this] { return m_backEndReadsMarkup; };
    askDesktopNotificationsInUse(this, [this](bool inUse) { m_backEndReadsMarkup = inUse; });
}

QString WindowsNotification::notificationText(const NotificationMessage &notification)
{
    if (!Globals::mainSettings().notificationPreviewEnabled())
        return QString();
    const Message message = notification.message();
    switch (message.minorType()) {
    case MessageMinorType::Text:
        return message.messageBody();
    case MessageMinorType::Sticker:
        return translated(QT_TRANSLATE_NOOP("WindowsNotification", "_sticker"));
    case MessageMinorType::File:
        return fileText(message);
    case MessageMinorType::Location:
        return translated(QT_TRANSLATE_NOOP("WindowsNotification", "_location"));
    case MessageMinorType::Poll:
        return translated(QT_TRANSLATE_NOOP("WindowsNotification", "_poll"));
    default:
        return QString();
    }
}

void WindowsNotification::showNotification(const NotificationMessage &notification)
{
    m_presenter(notification.title(), textForBackEnd(notificationText(notification).simplified(), m_readsMarkup()));
    m_last = notification;
}

void WindowsNotification::notifyAddedToGroup(const GroupInfo &group)
{
    showNotification(addedToGroupNotification(group));
}

void WindowsNotification::notifyAddedToChannel(const ChannelInfo &channel)
{
    showNotification(addedToChannelNotification(channel));
}

NotificationMessage WindowsNotification::addedToGroupNotification(const GroupInfo &group)
{
    return addedNotice(group.groupJID(), QT_TRANSLATE_NOOP("WindowsNotification", "_youHaveBeenAddedToGroup"),
                       group.groupName(), group.groupAvatarThumbnailURL());
}

NotificationMessage WindowsNotification::addedToChannelNotification(const ChannelInfo &channel)
{
    return addedNotice(channel.channelID(), QT_TRANSLATE_NOOP("WindowsNotification", "_youHaveBeenAddedToChannel"),
                       channel.name(), channel.avatarThumbnailURL());
}

NotificationMessage WindowsNotification::addedNotice(const QString &chatId, const char *textKey, const QString &title,
                                                     const QString &avatarUrl)
{
    // The chat id in FROM makes a click on the notice open that conversation.
    Message message;
    message.setFrom(chatId);
    message.setMessageBody(translated(textKey));
    message.setMajorType(MessageMajorType::SimpleChat);
    message.setMinorType(MessageMinorType::Text);
    return NotificationMessage(message, avatarUrl, title);
}

QString WindowsNotification::textForBackEnd(const QString &text, bool backEndReadsMarkup)
{
    if (!backEndReadsMarkup)
        return text;
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    escaped.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return escaped;
}

void WindowsNotification::askDesktopNotificationsInUse(QObject *context, const std::function<void(bool)> &answer)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        answer(false);
        return;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(QLatin1String(kWatcherService), QLatin1String(kWatcherPath),
                                                      QLatin1String(kPropertiesInterface), QStringLiteral("Get"));
    get << QLatin1String(kWatcherService) << QLatin1String(kHostRegistered);
    auto *call = new QDBusPendingCallWatcher(bus.asyncCall(get, kBusTimeoutMs), context);
    QObject::connect(call, &QDBusPendingCallWatcher::finished, context, [call, answer] {
        call->deleteLater();
        const QDBusMessage reply = call->reply();
        if (reply.type() == QDBusMessage::ErrorMessage) {
            // No watcher: no host, so Qt shows its own balloon. Any other failure is unsure, and
            // unsure means escaped: a stray entity is better than markup from a peer.
            answer(reply.errorName() != QLatin1String(kServiceUnknown));
            return;
        }
        answer(reply.arguments().isEmpty() || reply.arguments().constFirst().value<QDBusVariant>().variant().toBool());
    });
}
