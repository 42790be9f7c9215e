// The chat server's stream as the messaging client reads it: the stream reader, the XMPP
// library's parser and every extension of the client, fed the input after a stream header
// in readings of the size its first byte names. The reader's pieces of a stream in valid
// UTF-8 (which the server checks of every sender) do not depend on how the bytes were split.
#include "FuzzSupport.h"

#include "runtime/Globals.h"
#include "xmpp/InboundStreamTap.h"
#include "xmpp/KelvaniXMPPClient.h"
#include "xmpp/ServerInfo.h"

#include <QCoreApplication>
#include <QTextCodec>

namespace {

const QByteArray kStreamHeader =
    "<?xml version='1.0'?><stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' "
    "id='s1' from='chat.example' version='1.0'>";

QStringList describe(const QVector<InboundStreamTap::Piece> &pieces)
{
    QStringList lines;
    for (const InboundStreamTap::Piece &piece : pieces)
        lines << (piece.withheld ? QStringLiteral("-") : QStringLiteral("+")) + piece.element.tagName() + piece.text;
    return lines;
}

QVector<QByteArray> split(const QByteArray &bytes, int size)
{
    QVector<QByteArray> readings;
    for (int at = 0; at < bytes.size(); at += size)
        readings << bytes.mid(at, size);
    return readings;
}

QStringList readWithTap(const QVector<QByteArray> &readings)
{
    InboundStreamTap tap;
    QVector<InboundStreamTap::Piece> pieces;
    for (const QByteArray &reading : readings)
        pieces += tap.read(reading);
    return describe(pieces);
}

bool isValidUtf8(const QByteArray &bytes)
{
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

bool setUp()
{
    static int argc = 1;
    static char name[] = "fuzz_inboundstream";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    Globals::setUserName(QStringLiteral("me"));
    Globals::setChatDomain(QStringLiteral("chat.example"));
    Globals::setGroupDomain(QStringLiteral("group.chat.example"));
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = setUp();
    Q_UNUSED(ready);
    if (size == 0)
        return 0;
    const int readingSize = 1 + data[0] % 64;
    const QByteArray stream = kStreamHeader + Fuzz::bytes(data + 1, size - 1);
    const QVector<QByteArray> readings = split(stream, readingSize);
    if (isValidUtf8(stream))
        Fuzz::require(readWithTap(readings) == readWithTap({stream}));

    KelvaniXMPPClient client;
    QXmppConfiguration &configuration = client.configuration();
    configuration.setUser(QStringLiteral("me"));
    configuration.setDomain(QStringLiteral("chat.example"));
    configuration.setResource(QStringLiteral("here"));
    ServerInfo server;
    server.setApplication(ServerApplication::Chat);
    server.setProtocol(ServerProtocol::Tls);
    server.setGroupProtocol(GroupProtocol::Proto1);
    server.setHostname(QStringLiteral("chat.example"));
    server.setGroupHostname(QStringLiteral("group.chat.example"));
    client.setServerInfo(server);
    client.setRoom(QStringLiteral("g1"));
    for (const QByteArray &reading : readings)
        client.readFromServer(reading);
    return 0;
}
