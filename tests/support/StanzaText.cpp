/*
 * Builds message stanzas as plain text by joining strings instead of using an XML writer, so
 * attribute values, body keys and body texts are escaped where they are inserted. The pairs from
 * textMessageBodies go into messageStanza as they are, and it writes them in list order after the
 * unkeyed text.
 */
#include "support/StanzaText.h"

namespace TestSupport {

namespace {

QString attribute(const QString &name, const QString &value)
{
    if (value.isEmpty())
        return QString();
    // The leading space belongs to the attribute, so one left out leaves no gap. A single arg call
    // fills both places, so "%1" inside a value stays as written.
    return QStringLiteral(" %1=\"%2\"").arg(name, value.toHtmlEscaped());
}

} // namespace

QString messageStanza(const QString &from, const QString &to, const QString &type,
                      const QString &id, const StanzaBodies &bodies, const QString &text)
{
    QString xml = QStringLiteral("<message xml:lang=\"en\"") + attribute(QStringLiteral("id"), id)
        + attribute(QStringLiteral("from"), from) + attribute(QStringLiteral("to"), to)
        + attribute(QStringLiteral("type"), type) + QLatin1Char('>');
    if (!text.isEmpty())
        xml += QStringLiteral("<body>%1</body>").arg(text.toHtmlEscaped());
    for (const auto &body : bodies) {
        xml += QStringLiteral("<body xml:lang=\"%1\">%2</body>")
                   .arg(body.first.toHtmlEscaped(), body.second.toHtmlEscaped());
    }
    return xml + QStringLiteral("</message>");
}

StanzaBodies textMessageBodies(const QString &majorType, qint64 sendTime)
{
    return {{QStringLiteral("MAJOR_TYPE"), majorType},
            {QStringLiteral("MINOR_TYPE"), QStringLiteral("TEXT")},
            {QStringLiteral("SEND_TIME_IN_GMT"), QString::number(sendTime)}};
}

} // namespace TestSupport
