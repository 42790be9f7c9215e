#pragma once

#include "xmpp/InboundStanzaScreen.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QTextDecoder>
#include <QVector>
#include <QXmlStreamReader>

#include <memory>

// Reads the bytes a chat server sends ahead of the XMPP library and decides what of them the
// library reads: the stream's text in order, each top-level element handed on whole once it
// is complete; an element the screen in front of every parser refuses (`InboundStanzaScreen`:
// nested deeper than any stanza, too many attributes, too long a start tag, too many
// elements or bodies) is left out. The library builds a tree of every element it reads, and
// reads it again, by recursion: a deep enough element from any account would run the thread
// out of stack. This reader keeps no recursion of its own. Starts over with each new stream: at a new connection and after TLS by `restart`,
// after a successful SASL exchange or the stream's end by itself. Owned by the messaging
// connection; core thread.
class InboundStreamTap
{
public:
    // The deepest nesting a top-level element may have (the element itself is level 1) and
    // still reach the library; the service's stanzas stay far shallower.
    static constexpr int MaxElementDepth = InboundStanzaScreen::MaxDepth;

    // One stretch of the stream, in the order it arrived.
    struct Piece {
        // What the library reads of it; empty for an element left out.
        QString text;
        // A shallow copy (tag, namespace, attributes, no children) of the top-level element
        // the text completes, or of the one left out; null for the text between elements
        // (the stream's header and end, whitespace).
        QDomElement element;
        // The element was left out: it passed a bound of the screen (nesting deeper than
        // `MaxElementDepth` among them); `refusal` says which.
        bool withheld = false;
        QString refusal;
    };

    InboundStreamTap();
    ~InboundStreamTap();

    // Forgets the stream so far: the next bytes open a new one.
    void restart();
    // Reads more bytes of the stream: the pieces they complete, in order. What is not
    // complete yet waits for the next bytes. Nothing once the stream was not well-formed,
    // until `restart`.
    QVector<Piece> read(const QByteArray &bytes);
    bool failed() const { return m_failed; }

private:
    void feed(const QString &text, QVector<Piece> &pieces);
    // Reads on through text the screen let pass.
    void readScreened(const QString &text, QVector<Piece> &pieces);
    QDomElement refusedElement(const InboundStanzaScreen::Stretch &stretch);
    // Reads the tokens the reader has; true when the stream ended or restarts, with the
    // text after it still pending.
    bool readTokens(QVector<Piece> &pieces);
    // The reader's position: the end of the token it read last; and its index in the
    // pending text.
    qint64 position() const;
    int readUpTo() const;
    // Hands on, or drops, the text read up to the reader's position.
    void release(QVector<Piece> &pieces, const QDomElement &element);
    // Lets go of the pending text handed on or dropped; done once per reading, so that a
    // long text read in many steps is not moved at each.
    void forgetTaken();
    QDomElement shallowCopy();

    std::unique_ptr<QTextDecoder> m_decoder;
    InboundStanzaScreen m_screen;
    QXmlStreamReader m_reader;
    QDomDocument m_document;
    // Text given to the reader, of which the first `m_taken` characters were handed on or
    // dropped, and the reader's position at its first character.
    QString m_pending;
    int m_taken = 0;
    qint64 m_pendingStart = 0;
    int m_depth = 0;
    QDomElement m_current;
    bool m_failed = false;
};
