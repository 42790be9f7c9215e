/*
 * Answers requests for a channel's page, the terms and the download address with small HTML pages,
 * through routes the constructor puts on the given server. A channel request goes to
 * channelPage(), which asks the channels service afresh on each request, so a changed record shows
 * at the next load. Every answer is built by page(), where the texts are escaped. The channel
 * handler keeps `this`, so the object has to live as long as the server may call that route; the
 * other two handlers capture nothing.
 */
#include "testserver/StackWebSite.h"

#include "testserver/ChannelTestService.h"
#include "testserver/TestHttpServer.h"

#include <QStringList>
#include <QUrl>

const QByteArray StackWebSite::kChannelPath = "/channel/";
const QByteArray StackWebSite::kTermsPath = "/terms";
const QByteArray StackWebSite::kDownloadPath = "/dl";

namespace {

const QByteArray kHtmlType = "text/html; charset=utf-8";
const QString kStackNote = QStringLiteral("This page is served by the local stack on this computer; nothing here comes "
                                          "from the service's web site. · این صفحه را استک محلی روی همین رایانه "
                                          "می‌دهد و از وب‌سایت سرویس نمی‌آید.");

// The path without its query.
QByteArray pathOnly(const QByteArray &target)
{
    const int query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

} // namespace

StackWebSite::StackWebSite(TestHttpServer *server, const ChannelTestService *channels)
    : channels(channels)
{
    server->setPrefixRoute(kChannelPath, [this](const RecordedRequest &r) { return channelPage(r); });
    const auto terms = [](const RecordedRequest &) {
        return page(QStringLiteral("Terms · قوانین"),
                    {QStringLiteral("The local stack is for trying the client; it has no terms of its own. · استک "
                                    "محلی برای آزمودن برنامه است و قوانینی از خود ندارد."),
                     kStackNote});
    };
    server->setPrefixRoute(kTermsPath, terms);
    server->setRoute(kDownloadPath, [](const RecordedRequest &) {
        return page(QStringLiteral("Download · دریافت"),
                    {QStringLiteral("A new version of the client is built from its sources with ./run.sh. · نسخه‌ی "
                                    "تازه‌ی برنامه را ./run.sh از روی کد آن می‌سازد."),
                     kStackNote});
    });
}

ScriptedReply StackWebSite::channelPage(const RecordedRequest &request) const
{
    // The query goes first, then the prefix, and decoding comes last: "/channel/a%3Fb?x=1" gives
    // "a?b". Decoding earlier would make the escaped "?" look like the start of a query.
    const QString key = QUrl::fromPercentEncoding(pathOnly(request.path).mid(kChannelPath.size()));
    const QJsonObject channel = channels->heldRecord(key);
    if (channel.isEmpty())
        return page(QStringLiteral("No such channel · چنین کانالی نیست"), {kStackNote}, 404);
    return page(channel.value(QStringLiteral("Name")).toString(),
                {QLatin1Char('@') + channel.value(QStringLiteral("Link")).toString(),
                 channel.value(QStringLiteral("Description")).toString(), kStackNote});
}

ScriptedReply StackWebSite::page(const QString &title, const QStringList &paragraphs, int status)
{
    // One arg() call fills both places of %1, the tab's title and the heading.
    QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                                  "<body><h1>%1</h1>")
                           .arg(title.toHtmlEscaped());
    // With dir="auto" the browser picks each paragraph's direction from its own text, so Persian
    // and Latin paragraphs can share a page.
    for (const QString &paragraph : paragraphs)
        html += QStringLiteral("<p dir=\"auto\">%1</p>").arg(paragraph.toHtmlEscaped());
    html += QStringLiteral("</body></html>");
    ScriptedReply reply = ScriptedReply::raw(html.toUtf8(), status);
    reply.headers.append({"Content-Type", kHtmlType});
    return reply;
}
