#pragma once

#include <QJsonObject>
#include <QString>

class QXmppElement;

// One item of a privacy list ("jabber:iq:privacy"): the address it matches, allow or
// deny, its kind and its place in the list. A plain value.
class BlockListItem
{
public:
    enum Action { Allow = 0, Deny = 1 };
    enum Type { Jid = 0, Any = 1 };

    QString value() const { return m_value; }
    void setValue(const QString &value) { m_value = value; }
    int action() const { return m_action; }
    void setAction(int action) { m_action = action; }
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    int order() const { return m_order; }
    void setOrder(int order) { m_order = order; }

    // No value, order 0, `Allow`, `Any`.
    void reset();
    // Reads an "item" element (a missing or unreadable order is 0); false, the item reset,
    // for another tag.
    bool fromElement(const QXmppElement &element);
    // The "item" element; "type" only for `Jid`, "value" only when there is one.
    QXmppElement toElement() const;
    // The readable form of debug lines.
    QJsonObject toJson() const;

    // The words of the wire: unknown numbers give an empty word, unknown words `Allow`
    // and `Any`.
    static QString actionToString(int action);
    static int stringToAction(const QString &word);
    static QString typeToString(int type);
    static int stringToType(const QString &word);

private:
    QString m_value;
    int m_action = Allow;
    int m_type = Any;
    int m_order = 0;
};
