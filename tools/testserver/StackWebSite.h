#pragma once

#include "testserver/TestHttpTypes.h"

#include <QString>

class ChannelTestService;
class TestHttpServer;

// The service's web site as the local stack serves it on its own web server, so that a
// page a user opens from the client (a channel's page, the terms, the download page) stays
// inside the stack: small HTML pages that say they are the stack's, a channel's from the
// channels service by its link or id (404 for another). Installs its routes on the server
// given; owned by the test server's main.
class StackWebSite
{
public:
    StackWebSite(TestHttpServer *server, const ChannelTestService *channels);

    static const QByteArray kChannelPath;
    static const QByteArray kTermsPath;
    static const QByteArray kDownloadPath;

private:
    ScriptedReply channelPage(const RecordedRequest &request) const;
    // A whole page: the title as its heading, then each paragraph; the texts are escaped.
    static ScriptedReply page(const QString &title, const QStringList &paragraphs, int status = 200);

    const ChannelTestService *channels;
};
