#include "xmpp/XMPPStreamClient.h"

#include "network/ServiceEndpoints.h"
#include "platform/Logger.h"
#include "xmpp/InboundStreamTap.h"
#include "xmpp/SMPacket.h"
#include "xmpp/StreamOrderExtension.h"

#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QXmppConfiguration.h>
#include <QXmppDiscoveryManager.h>
#include <QXmppEntityTimeManager.h>
#include <QXmppGlobal.h>
#include <QXmppOutgoingClient.h>
#include <QXmppRosterManager.h>
#include <QXmppUtils.h>
#include <QXmppVCardManager.h>
#include <QXmppVersionManager.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

// The hooks below lean on how QXmpp 1.4 wires its stream to the socket and the logger,
// and on its stream manager swallowing "a" and "r" silently while it is not enabled.
#if QXMPP_VERSION < QT_VERSION_CHECK(1, 4, 0) || QXMPP_VERSION >= QT_VERSION_CHECK(1, 5, 0)
#error "The chat connection's hooks are written for QXmpp 1.4: check them against this version"
#endif

namespace {

// TCP keep-alive: a silent peer of an idle connection is given up after about
// 10 + 3 x 2 seconds.
struct KeepAliveOption {
    int level;
    int option;
    int value;
};
constexpr KeepAliveOption kKeepAlive[] = {
    {SOL_SOCKET, SO_KEEPALIVE, 1},
    {IPPROTO_TCP, TCP_KEEPIDLE, 10},
    {IPPROTO_TCP, TCP_KEEPCNT, 3},
    {IPPROTO_TCP, TCP_KEEPINTVL, 2},
};

constexpr int kDefaultPort = 443;
// The library's private slots that start the stream; the client calls them itself.
const char kStreamConnectedSlot[] = "_q_socketConnected";
const char kStreamEncryptedSlot[] = "_q_socketEncrypted";

const QString kFeaturesElement = QStringLiteral("features");
const QString kStreamNamespace = QStringLiteral("http://etherx.jabber.org/streams");
const QString kStreamManagementFeature = QStringLiteral("sm");
const QString kSaslNamespace = QStringLiteral("urn:ietf:params:xml:ns:xmpp-sasl");
const QString kSaslSuccess = QStringLiteral("success");
const QString kStreamErrorElement = QStringLiteral("error");
const QString kStreamErrorNamespace = QStringLiteral("urn:ietf:params:xml:ns:xmpp-streams");
// The server's condition for a stanza it refuses to take, such as one over its size limit.
const QString kPolicyViolation = QStringLiteral("policy-violation");
const QString kWithheldSasl = QStringLiteral("<!-- SASL exchange withheld -->");
// The SASL elements that carry credentials or what stands for them.
const QRegularExpression kSaslExchange(QStringLiteral("<(auth|challenge|response|success)[\\s>/]"));
const QStringList kStanzaNames{QStringLiteral("message"), QStringLiteral("iq"), QStringLiteral("presence")};

bool isStanza(const QString &tagName)
{
    return kStanzaNames.contains(tagName);
}

// The elements the library's stream manager consumes before any extension sees them.
bool isSwallowedByLibrary(const QDomElement &element)
{
    return element.namespaceURI() == QLatin1String(SMPacket::Namespace)
        && (element.tagName() == QLatin1String("a") || element.tagName() == QLatin1String("r"));
}

// A stanza's text as written: its first tag names it.
bool writesStanza(const QString &text)
{
    for (const QString &name : kStanzaNames) {
        if (text.startsWith(QLatin1Char('<') + name)
            && text.size() > name.size() + 1
            && (text.at(name.size() + 1).isSpace() || text.at(name.size() + 1) == QLatin1Char('>')
                || text.at(name.size() + 1) == QLatin1Char('/')))
            return true;
    }
    return false;
}

bool isDefaultManager(const QObject *extension)
{
    return qobject_cast<const QXmppRosterManager *>(extension) || qobject_cast<const QXmppVCardManager *>(extension)
        || qobject_cast<const QXmppVersionManager *>(extension)
        || qobject_cast<const QXmppEntityTimeManager *>(extension)
        || qobject_cast<const QXmppDiscoveryManager *>(extension);
}

bool hasSlot(const QObject *object, const char *name)
{
    return object->metaObject()->indexOfSlot(QByteArray(name).append("()").constData()) >= 0;
}

} // namespace

// QXmpp 1.4 reads its socket itself and gives its stream's parser no other entrance; the
// class of the library's own tests is the one friend its stream declares. Through it the
// client hands the library the text it may read.
class tst_QXmppStream
{
public:
    static void processData(QXmppStream *stream, const QString &text) { stream->processData(text); }
};

XMPPStreamClient::XMPPStreamClient(QObject *parent)
    : QXmppClient(parent)
    , m_tap(std::make_unique<InboundStreamTap>())
{
    // The client starts with none of the library's default managers (its internal ones,
    // such as STARTTLS, stay).
    const QList<QXmppClientExtension *> defaults = extensions();
    for (QXmppClientExtension *extension : defaults) {
        if (isDefaultManager(extension))
            removeExtension(extension);
    }

    m_acknowledgementTimer.setSingleShot(true);
    m_acknowledgementTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_acknowledgementTimer, &QTimer::timeout, this, &XMPPStreamClient::acknowledgementTimedOut);

    m_hooksReady = installHooks();
    if (!m_hooksReady)
        KLOG(Logger::Error, QStringLiteral("the XMPP library does not take the "
                                           "connection hooks; the chat connection stays off"));
    setupCertificate(getChatServerCertificate());
}

XMPPStreamClient::~XMPPStreamClient() = default;

bool XMPPStreamClient::installHooks()
{
    m_stream = findChild<QXmppOutgoingClient *>(QString(), Qt::FindDirectChildrenOnly);
    m_socket = m_stream ? m_stream->socket() : nullptr;
    if (!m_socket || !hasSlot(m_stream, kStreamConnectedSlot) || !hasSlot(m_stream, kStreamEncryptedSlot))
        return false;

    // The stream starts only once keep-alive is on and, after a handshake, only for the
    // pinned certificate: the client takes the socket's signals over and starts it.
    const bool detached = QObject::disconnect(m_socket, &QAbstractSocket::connected, m_stream, nullptr)
        && QObject::disconnect(m_socket, &QSslSocket::encrypted, m_stream, nullptr)
        && QObject::disconnect(m_socket, &QIODevice::readyRead, m_stream, nullptr)
        && QObject::disconnect(m_stream, SIGNAL(logMessage(QXmppLogger::MessageType,QString)), this, nullptr);
    if (!detached)
        return false;
    connect(m_socket, &QAbstractSocket::connected, this, &XMPPStreamClient::socketConnected);
    connect(m_socket, &QSslSocket::encrypted, this, &XMPPStreamClient::socketEncrypted);
    connect(m_socket, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors), this,
            &XMPPStreamClient::socketSslErrors);
    // The client reads the socket and hands the library what it may read.
    connect(m_socket, &QIODevice::readyRead, this, &XMPPStreamClient::readSocket);
    connect(m_stream, &QXmppLoggable::logMessage, this, &XMPPStreamClient::relayLog);
    connect(m_stream, &QXmppStream::disconnected, &m_acknowledgementTimer, &QTimer::stop);

    m_orderExtension = new StreamOrderExtension(this);
    return insertExtension(0, m_orderExtension);
}

void XMPPStreamClient::connectToServer(const QXmppConfiguration &configuration,
                                       const QXmppPresence &initialPresence)
{
    if (!m_hooksReady) {
        KLOG(Logger::Warning, QStringLiteral("refused: the connection hooks failed"));
        return;
    }
    QXmppClient::connectToServer(configuration, initialPresence);
}

void XMPPStreamClient::connectToServer(const QString &jid, const QString &password)
{
    QXmppConfiguration configuration;
    configuration.setUser(QXmppUtils::jidToUser(jid));
    configuration.setDomain(QXmppUtils::jidToDomain(jid));
    const QString resource = QXmppUtils::jidToResource(jid);
    if (!resource.isEmpty())
        configuration.setResource(resource);
    configuration.setPort(kDefaultPort);
    configuration.setPassword(password);
    connectToServer(configuration, QXmppPresence(QXmppPresence::Available));
}

QSslCertificate XMPPStreamClient::getKelvaniCertificate(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        KLOG(Logger::Debug, QStringLiteral("could not open certificate file"));
        return QSslCertificate();
    }
    const QList<QSslCertificate> found = QSslCertificate::fromDevice(&file, QSsl::Der);
    return found.size() == 1 ? found.first() : QSslCertificate();
}

QSslCertificate XMPPStreamClient::getChatServerCertificate()
{
    return getKelvaniCertificate(ServiceEndpoints::chatServerCertificateFile());
}

void XMPPStreamClient::setupCertificate(const QSslCertificate &certificate)
{
    m_pinned = certificate;
    if (!m_socket)
        return;
    QSslConfiguration configuration = m_socket->sslConfiguration();
    configuration.setPeerVerifyDepth(1);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // Setting the list also stops the system's authorities from being loaded on demand;
    // without a pinned certificate nothing is trusted.
    configuration.setCaCertificates(certificate.isNull() ? QList<QSslCertificate>()
                                                         : QList<QSslCertificate>{certificate});
    m_socket->setSslConfiguration(configuration);
}

void XMPPStreamClient::resetStanzaCounters()
{
    m_inbound = 0;
    m_outbound = 0;
    ++m_epoch;
}

bool XMPPStreamClient::isLegacySsl()
{
    return configuration().streamSecurityMode() == QXmppConfiguration::LegacySSL;
}

bool XMPPStreamClient::setKeepAlive()
{
    const qintptr descriptor = m_socket->socketDescriptor();
    if (descriptor < 1) {
        warning(QStringLiteral("socketDescription not valid"));
        return false;
    }
    bool allSet = true;
    for (const KeepAliveOption &option : kKeepAlive) {
        // Every option is tried, also after one failed.
        if (::setsockopt(int(descriptor), option.level, option.option, &option.value, sizeof(option.value)) != 0)
            allSet = false;
    }
    if (!allSet)
        warning(QStringLiteral("socket set keepalive error"));
    return allSet;
}

bool XMPPStreamClient::streamRefusedStanza() const
{
    return m_streamErrorCondition == kPolicyViolation;
}

void XMPPStreamClient::abandonStream()
{
    if (m_abandoning)
        return;
    warning(QStringLiteral("XMPPStreamClient::abandonStream | a stanza could not be kept: the stream ends unacknowledged"));
    m_abandoning = true;
    m_acknowledgementTimer.stop();
    // Not from inside the library's reading: the socket goes once the read is over.
    QMetaObject::invokeMethod(this, [this] {
        if (m_abandoning && m_socket->state() != QAbstractSocket::UnconnectedState)
            m_socket->abort();
    }, Qt::QueuedConnection);
}

void XMPPStreamClient::socketConnected()
{
    m_tap->restart();
    m_aheadOfLibrary.clear();
    m_streamErrorCondition.clear();
    m_timedOut = false;
    m_abandoning = false;
    if (!setKeepAlive()) {
        m_stream->disconnectFromHost();
        // A connection without keep-alive is a failed connection: reported as such, so
        // that it is tried again.
        Q_EMIT m_stream->error(QXmppClient::SocketError);
        return;
    }
    resetStanzaCounters();
    // With TLS from the first byte the stream starts once the handshake is checked.
    if (isLegacySsl()) {
        info(QStringLiteral("Socket connected to %1 %2")
                           .arg(m_socket->peerAddress().toString(), QString::number(m_socket->peerPort())));
        return;
    }
    QMetaObject::invokeMethod(m_stream, kStreamConnectedSlot, Qt::DirectConnection);
}

void XMPPStreamClient::socketEncrypted()
{
    m_tap->restart();
    m_aheadOfLibrary.clear();
    const QList<QSslCertificate> trusted = m_socket->sslConfiguration().caCertificates();
    if (!trusted.contains(m_socket->peerCertificate())) {
        debug(QStringLiteral("Socket Certificate do not match"));
        m_socket->disconnectFromHost();
        return;
    }
    resetStanzaCounters();
    QMetaObject::invokeMethod(m_stream, kStreamEncryptedSlot, Qt::DirectConnection);
}

void XMPPStreamClient::socketSslErrors(const QList<QSslError> &errors)
{
    // The library logs the errors and relays them; only the pinned certificate may go on,
    // whatever its errors (another host name, an issuer nobody trusts).
    if (!m_pinned.isNull() && m_socket->peerCertificate() == m_pinned) {
        warning(QStringLiteral("XMPPStreamClient::socketSslErrors | peerCertificate is a match"));
        m_socket->ignoreSslErrors(errors);
    } else {
        warning(QStringLiteral("XMPPStreamClient::socketSslErrors | peerCertificate do not match"));
    }
}

void XMPPStreamClient::readSocket()
{
    const QByteArray bytes = m_socket->readAll();
    if (bytes.isEmpty())
        return;
    // Anything from the server shows the connection is alive.
    m_acknowledgementTimer.stop();
    readFromServer(bytes);
}

void XMPPStreamClient::readFromServer(const QByteArray &bytes)
{
    const QVector<InboundStreamTap::Piece> pieces = m_tap->read(bytes);
    for (const InboundStreamTap::Piece &piece : pieces) {
        if (piece.withheld) {
            leaveOut(piece.element, piece.refusal);
            continue;
        }
        if (!piece.element.isNull())
            m_aheadOfLibrary.append({piece.element, isSwallowedByLibrary(piece.element)});
        tst_QXmppStream::processData(m_stream, piece.text);
        deliverSwallowedElements();
    }
    if (m_tap->failed() && m_socket->state() == QAbstractSocket::ConnectedState) {
        // Nothing after the fault can be read: the stream ends, and a new connection starts over.
        warning(QStringLiteral("XMPPStreamClient | the server's stream is not well-formed; closing it"));
        m_stream->disconnectFromHost();
    }
}

void XMPPStreamClient::leaveOut(const QDomElement &element, const QString &refusal)
{
    const QString sender = element.attribute(QStringLiteral("from"));
    KLOG(Logger::Warning, QStringLiteral("refused a <%1> from %2: %3")
                              .arg(element.tagName(), sender.isEmpty() ? QStringLiteral("the server") : sender,
                                   refusal));
    // Counted as read: the server's count of what it delivered goes on, so that it neither
    // closes the stream over a count too low nor keeps the stanza to deliver it again.
    if (isStanza(element.tagName()))
        increaseInboundStanzaCount();
}

void XMPPStreamClient::deliverSwallowedElements()
{
    while (!m_aheadOfLibrary.isEmpty() && m_aheadOfLibrary.first().swallowed) {
        const QDomElement element = m_aheadOfLibrary.takeFirst().element;
        // Offered to the extensions in their order, as the library offers the others.
        const QList<QXmppClientExtension *> chain = extensions();
        for (QXmppClientExtension *extension : chain) {
            if (extension != m_orderExtension && extension->handleStanza(element))
                break;
        }
    }
}

bool XMPPStreamClient::elementReachedExtensions(const QDomElement &element)
{
    // An empty element stands for a whitespace keep-alive.
    if (element.tagName().isEmpty())
        return false;
    deliverSwallowedElements();
    if (!m_aheadOfLibrary.isEmpty())
        m_aheadOfLibrary.removeFirst();
    // What follows an unkept stanza on an abandoned stream comes again with it later.
    if (m_abandoning)
        return isStanza(element.tagName());
    if (isStanza(element.tagName()))
        increaseInboundStanzaCount();
    if (element.localName() == kStreamErrorElement && element.namespaceURI() == kStreamNamespace) {
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            if (child.namespaceURI() == kStreamErrorNamespace && child.localName() != QLatin1String("text")) {
                m_streamErrorCondition = child.localName();
                break;
            }
        }
        warning(QStringLiteral("XMPPStreamClient | the server ends the stream: ") + m_streamErrorCondition);
    }
    if (element.localName() == kFeaturesElement && element.namespaceURI() == kStreamNamespace) {
        // The client enables stream management itself, without resumption and with its own
        // counts: the library must not see the feature and enable its own.
        QDomElement features = element;
        for (QDomElement feature = features.firstChildElement(kStreamManagementFeature); !feature.isNull();) {
            const QDomElement next = feature.nextSiblingElement(kStreamManagementFeature);
            if (feature.namespaceURI() == QLatin1String(SMPacket::Namespace))
                features.removeChild(feature);
            feature = next;
        }
    }
    if (element.localName() == kSaslSuccess && element.namespaceURI() == kSaslNamespace)
        resetStanzaCounters();
    return false;
}

bool XMPPStreamClient::sendStreamManagementPacket(const QByteArray &packet, bool isSMRequest)
{
    if (!m_stream || m_abandoning)
        return false;
    const bool written = m_stream->sendData(packet);
    const int timeout = acknowledgementTimeoutMs();
    if (written && isSMRequest && timeout > 0)
        m_acknowledgementTimer.start(timeout);
    return written;
}

int XMPPStreamClient::acknowledgementTimeoutMs()
{
    return m_timeoutOverrideMs > 0 ? m_timeoutOverrideMs : configuration().keepAliveTimeout() * 1000;
}

void XMPPStreamClient::acknowledgementTimedOut()
{
    warning(QStringLiteral("Ping timeout"));
    m_timedOut = true;
    m_stream->disconnectFromHost();
    // Through the stream, so that the library's own error handling runs as for its pings.
    Q_EMIT m_stream->error(QXmppClient::KeepAliveError);
}

void XMPPStreamClient::relayLog(QXmppLogger::MessageType type, const QString &text)
{
    if (type == QXmppLogger::SentMessage && writesStanza(text) && m_socket->state() == QAbstractSocket::ConnectedState)
        increaseOutboundStanzaCount();
    // The SASL exchange carries the password (or what stands for it): it never reaches a log.
    const bool exchange = (type == QXmppLogger::SentMessage || type == QXmppLogger::ReceivedMessage)
        && text.contains(kSaslNamespace) && text.contains(kSaslExchange);
    Q_EMIT logMessage(type, exchange ? kWithheldSasl : text);
}
