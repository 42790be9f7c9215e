/*
 * Converts one privacy item between its fields and an XML element, and writes it as JSON. The word
 * conversions at the end serve reading and writing, and a field left out on writing is read back
 * as its default, so an item with a known action and type reads back unchanged.
 */
#include "xmpp/BlockListItem.h"

#include "xmpp/PrivacyKeys.h"

#include <QXmppElement.h>

void BlockListItem::reset()
{
    *this = BlockListItem();
}

bool BlockListItem::fromElement(const QXmppElement &element)
{
    reset();
    if (element.tagName() != PrivacyKeys::Item)
        return false;
    m_action = stringToAction(element.attribute(PrivacyKeys::Action));
    // An absent or unreadable order reads as 0.
    m_order = element.attribute(PrivacyKeys::Order).toInt();
    m_type = stringToType(element.attribute(PrivacyKeys::Type));
    m_value = element.attribute(PrivacyKeys::Value);
    return true;
}

QXmppElement BlockListItem::toElement() const
{
    QXmppElement element;
    element.setTagName(PrivacyKeys::Item);
    element.setAttribute(PrivacyKeys::Action, actionToString(m_action));
    element.setAttribute(PrivacyKeys::Order, QString::number(m_order));
    // Any has no word of its own: typeToString() would give an empty attribute.
    if (m_type != Any)
        element.setAttribute(PrivacyKeys::Type, typeToString(m_type));
    // An absent attribute reads back as an empty value, so nothing is lost.
    if (!m_value.isEmpty())
        element.setAttribute(PrivacyKeys::Value, m_value);
    return element;
}

QJsonObject BlockListItem::toJson() const
{
    QJsonObject json{{PrivacyKeys::Action, actionToString(m_action)}, {PrivacyKeys::Order, QString::number(m_order)}};
    if (m_type != Any)
        json.insert(PrivacyKeys::Type, typeToString(m_type));
    if (!m_value.isEmpty())
        json.insert(PrivacyKeys::Value, m_value);
    return json;
}

QString BlockListItem::actionToString(int action)
{
    switch (action) {
    case Allow:
        return PrivacyKeys::AllowWord;
    case Deny:
        return PrivacyKeys::DenyWord;
    // setAction() takes a plain int, so a number outside the enum can arrive here.
    default:
        return QString();
    }
}

int BlockListItem::stringToAction(const QString &word)
{
    // Just the exact deny word denies; an absent attribute gives Allow.
    return word == PrivacyKeys::DenyWord ? Deny : Allow;
}

QString BlockListItem::typeToString(int type)
{
    return type == Jid ? PrivacyKeys::JidWord : QString();
}

int BlockListItem::stringToType(const QString &word)
{
    return word == PrivacyKeys::JidWord ? Jid : Any;
}
