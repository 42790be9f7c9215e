#include "model/message/MessageMetaTypes.h"

#include "model/conversation/LVReply.h"
#include "model/conversation/LVRequest.h"
#include "model/conversation/LikePair.h"
#include "model/message/Message.h"

void registerMessageMetaTypes()
{
    qRegisterMetaType<Message>("Message");
    qRegisterMetaType<LikePair>("LikePair");
    qRegisterMetaType<LVRequest>("LVRequest");
    qRegisterMetaType<LVReply>("LVReply");
}
