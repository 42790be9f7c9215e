#include "chat/ChatWindow.h"

#include "kit/UiScale.h"
#include "media/AvatarDownloader.h"
#include "model/conversation/ConversationType.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/MemberRole.h"
#include "model/entity/Members.h"

namespace {

const int kMemberAvatarSize = 30;

} // namespace

ChatWindow::ChatWindow(QWidget *parent)
    : QWidget(parent)
{
}

void ChatWindow::setChatWidgetData(const ChatWidgetData &data)
{
    m_data = data;
}

int ChatWindow::requestType() const
{
    return toRequestType(m_data.conversationType());
}

int ChatWindow::channelRole() const
{
    return m_data.isChannel() ? m_data.channelInfo().myRole() : MemberRole::None;
}

void ChatWindow::refreshLastSeen() {}

void ChatWindow::resetChatWindow(bool) {}

int ChatWindow::selectedMessageCount() const
{
    return 0;
}

void ChatWindow::deselectMessages() {}

bool ChatWindow::isForwardStateVisible() const
{
    return false;
}

void ChatWindow::setBackButtonVisible(bool) {}

void ChatWindow::seen() {}

void ChatWindow::selectSidePanelWidget()
{
    emit select();
}

void ChatWindow::initiateChatMessage() {}

void ChatWindow::startWidgetsVisibilityAnalysis() {}

void ChatWindow::mainWindowModeChanged(MainWindowMode) {}

void ChatWindow::hideLoadingSign() {}

void ChatWindow::addMessageList(const MessageReply &) {}

void ChatWindow::addNewMessage(const Message &) {}

void ChatWindow::addMessagePair(const MessagePair &) {}

void ChatWindow::changeMessageState(const QString &, int) {}

void ChatWindow::updateLikesAndViews(const LVReply &) {}

void ChatWindow::setMessageForwardInfo(const ForwardInfo &) {}

void ChatWindow::removeDeletedMessage(const Message &) {}

void ChatWindow::removeDeletedChannelMessages(const ChannelBulkMessageRemovedMessage &) {}

void ChatWindow::clearConversationHistory(const ConversationClearedMessage &) {}

void ChatWindow::setMembersInfo(const Members &members)
{
    const QMap<QString, Contact> profiles = members.profiles();
    for (auto it = profiles.cbegin(); it != profiles.cend(); ++it) {
        if (AvatarDownloader *downloader = m_avatarDownloaders.value(it.value().memberID()))
            downloader->setContact(it.value());
    }
}

AvatarDownloader *ChatWindow::getUserAvatar(const QString &userId)
{
    if (AvatarDownloader *known = m_avatarDownloaders.value(userId))
        return known;
    auto *downloader = new AvatarDownloader(this);
    downloader->setAvatarSize(QSize(scale(kMemberAvatarSize), scale(kMemberAvatarSize)));
    downloader->setUserId(userId);
    m_avatarDownloaders.insert(userId, downloader);
    connect(downloader, &AvatarDownloader::avatarChanged, this, &ChatWindow::avatarChanged);
    Members request;
    request.setRequesterId(conversationId());
    request.insertNumber(userId);
    emit command(CMD_GetMembersInfo, QVariant::fromValue(request));
    return downloader;
}

void ChatWindow::setDraftMessage(const DraftMessage &) {}

void ChatWindow::setGroupProfile(const GroupInfo &) {}

void ChatWindow::setChannelInfo(const ChannelInfo &) {}

void ChatWindow::updateContactBlockState(const Contact &) {}

void ChatWindow::setComposingState(int) {}

void ChatWindow::setAvatar(const QImage &) {}

void ChatWindow::setMuteStatus(bool) {}

void ChatWindow::showChatWindow(bool)
{
    show();
}

void ChatWindow::hideChatWindow()
{
    hide();
}

void ChatWindow::onExitForwardState() {}

bool ChatWindow::onEscapePressed()
{
    return false;
}

void ChatWindow::setLastSeenTime(const QString &, const QDateTime &) {}

void ChatWindow::addTag(const QString &) {}

void ChatWindow::keyPressed(QKeyEvent *) {}

void ChatWindow::sendSticker(const QString &, const QString &, const QString &) {}

void ChatWindow::replyMessage(const Message &) {}

void ChatWindow::clipboardData(const QList<QUrl> &) {}

void ChatWindow::showProfile() {}

void ChatWindow::avatarChanged(const QString &, const QString &, const QPixmap &) {}
