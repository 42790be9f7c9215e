#pragma once

#include "chat/ChatWindow.h"

// A channel the user has not joined, shown read-only in a chat window of its own. The main
// window makes one on the first preview, binds it to each channel previewed and feeds it the
// preview's answers; it lives as long as the main window. GUI thread.
class ChatWindowForChannelPreview : public ChatWindow
{
    Q_OBJECT
public:
    explicit ChatWindowForChannelPreview(QWidget *parent = nullptr);
};
