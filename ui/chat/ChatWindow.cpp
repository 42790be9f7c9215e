#include "chat/ChatWindow.h"

ChatWindow::ChatWindow(QWidget *parent)
    : QWidget(parent)
{
}

void ChatWindow::setChatWidgetData(const ChatWidgetData &data)
{
    m_data = data;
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

void ChatWindow::selectSidePanelWidget() {}

void ChatWindow::initiateChatMessage() {}

void ChatWindow::startWidgetsVisibilityAnalysis() {}

void ChatWindow::mainWindowModeChanged(MainWindowMode) {}

void ChatWindow::hideLoadingSign() {}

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
