#include "app/StartupMetaTypes.h"
#include "managers/chats/ChatMetaTypes.h"
#include "model/command/CommandMetaTypes.h"
#include "model/control/ControlMetaTypes.h"
#include "model/conversation/ConversationMetaTypes.h"
#include "model/entity/EntityMetaTypes.h"
#include "model/file/FileMetaTypes.h"
#include "model/message/MessageMetaTypes.h"
#include "model/sticker/StickerMetaTypes.h"
#include "runtime/RuntimeMetaTypes.h"
#include "stickers/StickerApiMetaTypes.h"
#include "webapi/WebApiMetaTypes.h"
#include "webapi/handlers/HandlerMetaTypes.h"

#include <QHash>
#include <QJsonValue>
#include <QMetaType>

#include <QXmppClient.h>

void registerStartupMetaTypes()
{
    // In this order: Command, Contact, Message, ChannelInfo, the messaging client's state,
    // procedure inputs, StickerUrl, StickerPackageDownloadPair, StickerGroup,
    // FileMessageDownloadStatus, StickerPackage (alias of StickerBanner), its list, and
    // ConversationClearedMessage. The records not yet in the tree join as they are added.
    qRegisterMetaType<QXmppClient::State>("QXmppClient::State");
    // Registering the hash also registers its associative view, so a QVariant holding
    // procedure inputs can be iterated.
    qRegisterMetaType<QHash<QString, QJsonValue>>("QHash<QString,QJsonValue>");

    // Each area's records, registered once here rather than where each first enters a
    // QVariant, so no queued signal can run ahead of its type's registration.
    registerCommandMetaTypes();
    registerRuntimeMetaTypes();
    registerEntityMetaTypes();
    registerMessageMetaTypes();
    registerControlMetaTypes();
    registerConversationMetaTypes();
    registerFileMetaTypes();
    registerWebApiMetaTypes();
    registerHandlerMetaTypes();
    registerChatMetaTypes();
    registerStickerMetaTypes();
    registerStickerApiMetaTypes();
}
