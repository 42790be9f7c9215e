#pragma once

#include "managers/StoredManager.h"
#include "model/control/DraftMessage.h"
#include "model/conversation/LikePair.h"
#include "model/message/Message.h"
#include "model/message/MessageForwardInfo.h"
#include "model/message/PollData.h"

// Keeps the channels the user follows or owns in "channelDataBase". Created and owned by
// the central manager; core thread. For now it takes its turn in loading, reset and
// logout; the channels and their procedures arrive with the channel store.
class ChannelManager : public StoredManager
{
    Q_OBJECT

public:
    explicit ChannelManager(QObject *parent = nullptr);

    void postPoll(const PollData &poll);
    void setFilePath(const Message &message);
    void respondChannelMessageEdit(const Message &edit);
    void processForwardInfo(const MessageForwardInfo &info);
    // True when the channel holds the message the draft replies to; it goes to `out`.
    bool setDraftMessage(const DraftMessage &draft, Message *out);
    void setLikeStatus(const LikePair &like);
};
