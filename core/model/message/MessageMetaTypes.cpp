/*
 * Makes the message records known to Qt's meta-type system by name, which queued signals need to
 * copy their arguments from one thread to another. It must run before the first such signal is
 * delivered, or Qt cannot queue the argument and drops the call. Each name has to match the type
 * as signal signatures spell it. Running it again is harmless.
 */
#include "model/message/MessageMetaTypes.h"

#include "model/conversation/LVReply.h"
#include "model/command/LVRequest.h"
#include "model/command/LikePair.h"
#include "model/message/FileMessage.h"
#include "model/message/ForwardInfo.h"
#include "model/message/Message.h"
#include "model/message/MessageForwardInfo.h"
#include "model/message/MessageHash.h"
#include "model/message/MessagePair.h"
#include "model/message/MessageStickerInfo.h"
#include "model/message/PollData.h"
#include "model/message/PollResult.h"

void registerMessageMetaTypes()
{
    qRegisterMetaType<Message>("Message");
    // A forward's messages, and a deletion's, which holds each message once.
    qRegisterMetaType<QList<Message>>("QList<Message>");
    // A QSet needs qHash and equality for its element; the qHash for Message comes from
    // MessageHash.h.
    qRegisterMetaType<QSet<Message>>("QSet<Message>");
    qRegisterMetaType<MessagePair>("MessagePair");
    qRegisterMetaType<MessageForwardInfo>("MessageForwardInfo");
    qRegisterMetaType<MessageStickerInfo>("MessageStickerInfo");
    qRegisterMetaType<PollData>("PollData");
    qRegisterMetaType<PollResult>("PollResult");
    qRegisterMetaType<FileMessage>("FileMessage");
    qRegisterMetaType<ForwardInfo>("ForwardInfo");
    qRegisterMetaType<LikePair>("LikePair");
    qRegisterMetaType<LVRequest>("LVRequest");
    qRegisterMetaType<LVReply>("LVReply");
}
