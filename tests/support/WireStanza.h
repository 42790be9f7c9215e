#pragma once

#include <QXmppElement.h>
#include <QXmppStanza.h>

#include <QString>

// A stanza written exactly as its text says, for a client to send as a hand-made client
// would: what the program's own writer would never put on the wire (another author's claim
// in a body, say) reaches the server untouched. The server still stamps the sender. Test
// thread.
class WireStanza : public QXmppStanza
{
public:
    // `text` is the stanza's XML; text that is not XML gives a stanza that writes nothing.
    explicit WireStanza(const QString &text);

    bool isXmppStanza() const override { return true; }
    void toXml(QXmlStreamWriter *writer) const override;

private:
    QXmppElement m_element;
    bool m_valid = false;
};
