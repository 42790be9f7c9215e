#include "managers/channels/ChannelManager.h"

namespace {
const QString kDatabaseName = QStringLiteral("channelDataBase");
}

ChannelManager::ChannelManager(QObject *parent)
    : StoredManager(kDatabaseName, parent)
{
}

void ChannelManager::postPoll(const PollData &poll)
{
    Q_UNUSED(poll);
}

void ChannelManager::setFilePath(const Message &message)
{
    Q_UNUSED(message);
}

void ChannelManager::respondChannelMessageEdit(const Message &edit)
{
    Q_UNUSED(edit);
}

void ChannelManager::processForwardInfo(const MessageForwardInfo &info)
{
    Q_UNUSED(info);
}

bool ChannelManager::setDraftMessage(const DraftMessage &draft, Message *out)
{
    Q_UNUSED(draft);
    Q_UNUSED(out);
    return false;
}

void ChannelManager::setLikeStatus(const LikePair &like)
{
    Q_UNUSED(like);
}
