#pragma once

#include "chat/ChatWindow.h"
#include "kit/material/QtMaterialFlatButton.h"

// A channel the user has not joined, shown read-only in a chat window of its own, with a
// full-width button to follow it. The main window makes one on the first preview, binds it to
// each channel previewed and feeds it the preview's answers; it lives as long as the main
// window. GUI thread.
class ChatWindowForChannelPreview : public ChatWindow
{
    Q_OBJECT
public:
    // `makeHistory` as the window's.
    explicit ChatWindowForChannelPreview(QWidget *parent = nullptr, const HistoryMaker &makeHistory = HistoryMaker());

    QtMaterialFlatButton *joinButton() { return &m_joinButton; }

    // A preview's pages, the first and every older one, come by the channel-preview command,
    // always 20 messages; nothing is asked while no channel is bound, nor again while the
    // page is awaited.
    void requestMessage(int count, const QString &fromMessageId) override;

public slots:
    // Asks to follow the shown channel; the window itself stays as it is.
    void joinClicked();

private:
    QtMaterialFlatButton m_joinButton;
};
