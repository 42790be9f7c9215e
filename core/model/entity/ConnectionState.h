#pragma once

#include <QMetaType>

// The chat-server connection as the interface shows it: the messaging client's state plus
// one, and 0 before any state is known. Travels as an int in the core's answers.
enum ConnectionState : int {
    ConnectionLoading = 0,
    ConnectionDisconnected = 1,
    ConnectionConnecting = 2,
    ConnectionConnected = 3,
};

Q_DECLARE_METATYPE(ConnectionState)
