#pragma once

#include <QDomElement>
#include <QString>
#include <QTextDecoder>
#include <QVector>
#include <QXmlStreamReader>

#include <memory>

// Follows the bytes a chat server sends, ahead of the XMPP library, and reports each
// top-level element of the stream once it is complete: the library swallows some of them
// (stream-management requests and answers) before any client extension could see them.
// Starts over with each new stream: at a new connection and after TLS by `restart`, after
// a successful SASL exchange or the stream's end by itself. Owned by the messaging
// connection; core thread.
class InboundStreamTap
{
public:
    InboundStreamTap();
    ~InboundStreamTap();

    // Forgets the stream so far: the next bytes open a new one.
    void restart();
    // Reads more bytes of the stream; the top-level elements they complete, in order, as
    // shallow copies (tag, namespace, attributes, no children). Nothing once the stream
    // was not well-formed, until `restart`.
    QVector<QDomElement> read(const QByteArray &bytes);
    bool failed() const { return m_failed; }

private:
    void feed(const QString &text, QVector<QDomElement> &elements);

    std::unique_ptr<QTextDecoder> m_decoder;
    QXmlStreamReader m_reader;
    QDomDocument m_document;
    // Characters given to the reader since it started, before the current text.
    qint64 m_fedBefore = 0;
    int m_depth = 0;
    QDomElement m_current;
    bool m_failed = false;
};
