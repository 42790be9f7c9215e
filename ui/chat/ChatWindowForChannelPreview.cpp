#include "chat/ChatWindowForChannelPreview.h"

ChatWindowForChannelPreview::ChatWindowForChannelPreview(QWidget *parent)
    : ChatWindow(parent)
{
}
