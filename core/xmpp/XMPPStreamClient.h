#pragma once

#include <QDomElement>
#include <QSslCertificate>
#include <QSslError>
#include <QTimer>
#include <QVector>
#include <QXmppClient.h>

#include <memory>

class InboundStreamTap;
class QSslSocket;
class QXmppOutgoingClient;
class StreamOrderExtension;

// The XMPP library's client with the chat connection's own behaviour: TCP keep-alive on
// every connection, only the pinned chat-server certificate trusted, the stream started
// once per handshake, the server's stream read by the client and handed to the library
// without any element nested too deep, stanza counters for stream management,
// stream-management packets written raw with an acknowledgement time-out, and a log that
// never carries the SASL exchange. Built from the library's public signals, its stream's
// socket and the parser entrance it opens to its own tests, and checked by a self-test at
// construction: a client whose hooks failed never connects. Installs none of the library's
// default extensions. Core thread.
class XMPPStreamClient : public QXmppClient
{
    Q_OBJECT

public:
    explicit XMPPStreamClient(QObject *parent = nullptr);
    ~XMPPStreamClient() override;

    // True when every hook into the library took hold (see the class comment).
    bool hooksReady() const { return m_hooksReady; }

    // Connects as the library does; refused, with a warning, while the hooks are not ready.
    void connectToServer(const QXmppConfiguration &configuration,
                         const QXmppPresence &initialPresence = QXmppPresence());
    // A default configuration with the user, domain and resource of `jid`, port 443.
    void connectToServer(const QString &jid, const QString &password);

    // The one certificate in a DER file or resource; null when the file cannot be read or
    // holds none or more than one.
    static QSslCertificate getKelvaniCertificate(const QString &path);
    // The pinned chat-server certificate (`ServiceEndpoints::chatServerCertificateFile`).
    static QSslCertificate getChatServerCertificate();
    // Trusts `certificate` and nothing else from the next handshake on; the constructor
    // pins `getChatServerCertificate`.
    void setupCertificate(const QSslCertificate &certificate);
    QSslCertificate pinnedCertificate() const { return m_pinned; }

    // Stanzas ("message", "iq", "presence") received and written since the last reset;
    // both wrap modulo 2^32. Reset at each start of the stream and when the server
    // confirms stream management.
    quint32 inboundStanzaCount() const { return m_inbound; }
    void setInboundStanzaCount(quint32 count) { m_inbound = count; }
    void increaseInboundStanzaCount() { ++m_inbound; }
    void decreaseInboundStanzaCount() { --m_inbound; }
    quint32 outboundStanzaCount() const { return m_outbound; }
    void setOutboundStanzaCount(quint32 count) { m_outbound = count; }
    void increaseOutboundStanzaCount() { ++m_outbound; }
    void decreaseOutboundStanzaCount() { --m_outbound; }
    void resetStanzaCounters();
    // Changes with every reset of the counts: a count taken in another epoch belongs to
    // another stream and is not comparable with the current ones.
    quint32 countingEpoch() const { return m_epoch; }

    // The stream's socket, for inspection.
    QSslSocket *streamSocket() const { return m_socket; }

    // Takes bytes of the server's stream as the socket delivers them: the one road of
    // everything the server sends to the library and the extensions (public for the tests
    // and the fuzz target, which have no server). A top-level element nested deeper than
    // `InboundStreamTap::MaxElementDepth`, or past a bound of `InboundStanzaScreen`, is
    // dropped with a warning naming its sender and counted as a received stanza, so that
    // the server neither closes the stream nor delivers it again; a stream that is not
    // well-formed is closed.
    void readFromServer(const QByteArray &bytes);

    // The condition of the stream error the server ended the current (or last) stream
    // with, such as "policy-violation"; empty when it sent none. Cleared at each connection.
    QString streamErrorCondition() const { return m_streamErrorCondition; }
    // Whether the server ended the stream over a stanza it refused (a policy violation, such
    // as a stanza over its size limit): the stanza, not the server, is at fault.
    bool streamRefusedStanza() const;
    // Whether the client ended the current (or last) stream itself, an answer to its
    // request being overdue: on a slow line the answer may still have been on its way.
    bool streamTimedOut() const { return m_timedOut; }

    // Ends the stream without acknowledging anything more: a stanza just taken could not be
    // kept, and the server's stream management keeps what was not acknowledged (and
    // delivers it again on a later connection). From now until the next connection no
    // further stanza of this stream reaches the extensions and no stream-management packet
    // is written (the server's answers to the client's own requests are still read); the
    // connection closes once the current read is over.
    void abandonStream();
    bool isAbandoningStream() const { return m_abandoning; }

    // Test hook: the acknowledgement time-out in milliseconds instead of the
    // configuration's keep-alive time-out; 0 returns to the configuration.
    void setAcknowledgementTimeoutOverride(int milliseconds) { m_timeoutOverrideMs = milliseconds; }

public slots:
    // Writes one stream-management element as raw data (not a stanza: the counts stay).
    // A request ("r") that was written arms the acknowledgement time-out, when the
    // time-out is above 0; a running one starts again. True when the packet was written.
    bool sendStreamManagementPacket(const QByteArray &packet, bool isSMRequest);

private:
    friend class StreamOrderExtension;

    bool installHooks();
    void socketConnected();
    void socketEncrypted();
    void socketSslErrors(const QList<QSslError> &errors);
    void readSocket();
    void leaveOut(const QDomElement &element, const QString &refusal);
    void deliverSwallowedElements();
    // True when the element is to go no further (the stream is being abandoned).
    bool elementReachedExtensions(const QDomElement &element);
    void acknowledgementTimedOut();
    void relayLog(QXmppLogger::MessageType type, const QString &text);
    bool setKeepAlive();
    bool isLegacySsl();
    int acknowledgementTimeoutMs();

    QXmppOutgoingClient *m_stream = nullptr;
    QSslSocket *m_socket = nullptr;
    StreamOrderExtension *m_orderExtension = nullptr;
    std::unique_ptr<InboundStreamTap> m_tap;
    // A stream element read ahead of the library and not handled by it yet.
    struct AheadElement {
        QDomElement element;
        // The library consumes it without offering it to any extension.
        bool swallowed = false;
    };
    QVector<AheadElement> m_aheadOfLibrary;
    QSslCertificate m_pinned;
    QTimer m_acknowledgementTimer;
    int m_timeoutOverrideMs = 0;
    quint32 m_inbound = 0;
    quint32 m_outbound = 0;
    quint32 m_epoch = 0;
    bool m_hooksReady = false;
    QString m_streamErrorCondition;
    bool m_timedOut = false;
    bool m_abandoning = false;
};
