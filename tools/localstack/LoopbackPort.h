#pragma once

#include <QtGlobal>

class QTcpServer;

// A loopback port for a server of the stack to listen on, held by `holder` until the server
// takes it: `wanted` (the one an earlier run used, which clients kept in their addresses)
// when it is free, else any free one; 0 when none is.
namespace LoopbackPort {

quint16 take(QTcpServer &holder, quint16 wanted = 0);

} // namespace LoopbackPort
