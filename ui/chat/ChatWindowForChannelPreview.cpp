/*
 * Adds a follow button to a chat window and turns its page requests into channel-preview commands.
 * Both the button and the paging only emit `command`, carrying the bound conversation's ID, so
 * nothing is joined or fetched here.
 */
#include "chat/ChatWindowForChannelPreview.h"

#include "kit/Fonts.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialRole.h"
#include "model/conversation/MessageRequest.h"

namespace {

constexpr int kTextSize = 21;
// Unscaled, as the window's own bottom button.
constexpr int kJoinButtonHeight = 50;
constexpr double kJoinBackgroundAlpha = 0.5;
constexpr int kPreviewPageSize = 20;

} // namespace

ChatWindowForChannelPreview::ChatWindowForChannelPreview(QWidget *parent, const HistoryMaker &makeHistory)
    : ChatWindow(parent, makeHistory)
{
    // The button is a member but also a child widget: it is destroyed before the base class
    // deletes its children, so it is never deleted twice.
    m_joinButton.setParent(this);
    m_joinButton.setFont(Fonts::getFont(scale(kTextSize), false));
    m_joinButton.setRole(QtMaterialRole::Primary);
    m_joinButton.setBackgroundMode(Qt::OpaqueMode);
    QColor background(0, 0, 0);
    background.setAlphaF(kJoinBackgroundAlpha);
    m_joinButton.setBackgroundColor(background);
    m_joinButton.setHaloVisible(true);
    m_joinButton.setText(tr("_FollowString"));
    m_joinButton.setFixedHeight(kJoinButtonHeight);
    m_joinButton.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&m_joinButton, &QAbstractButton::clicked, this, &ChatWindowForChannelPreview::joinClicked);
    addWidgetToLayout(&m_joinButton);
}

void ChatWindowForChannelPreview::joinClicked()
{
    emit command(CMD_ChannelJoin, QVariant(conversationId()));
}

void ChatWindowForChannelPreview::requestMessage(int, const QString &fromMessageId)
{
    showLoadingSign();
    // The order matters: without a bound channel `startPageRequest` is not called, so no page is
    // marked as awaited when none was asked for.
    if (conversationId().isEmpty() || !startPageRequest(fromMessageId))
        return;
    const MessageRequest request(conversationId(), fromMessageId, kPreviewPageSize, requestType());
    emit command(CMD_ChannelPreviewMessages, QVariant::fromValue(request));
}
