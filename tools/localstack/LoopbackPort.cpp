/*
 * Claims a port by listening on it, so it stays taken while `holder` listens.
 */
#include "localstack/LoopbackPort.h"

#include <QTcpServer>

namespace LoopbackPort {

quint16 take(QTcpServer &holder, quint16 wanted)
{
    if (wanted && holder.listen(QHostAddress::LocalHost, wanted))
        return holder.serverPort();
    // Port 0 lets the system choose; `serverPort` tells which.
    return holder.listen(QHostAddress::LocalHost, 0) ? holder.serverPort() : 0;
}

} // namespace LoopbackPort
