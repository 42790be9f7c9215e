#pragma once

#include "testserver/TestHttpTypes.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class TestHttpServer;
class WebApiTestService;

// The channel market's pages as the test server plays them: a landing page at
// "landing/getlanding/<id>/" and a category page at "landing/getCategoryItems/<id>/",
// each under its id percent-encoded as the client sends it, answered to requests signed
// for the web-API service's user (the pictures the pages name are files of
// FileDownloadTestService). Ids without a page fall to the web-API service. Installs its
// routes on the server given; owned by the test.
class LandingTestService
{
public:
    LandingTestService(TestHttpServer *server, const WebApiTestService *service);

    // The request path of a page id, as the client encodes it.
    static QByteArray landingPath(const QString &id);
    static QByteArray categoryPath(const QString &id);

    // Serves the page (the reply's keys besides "ResultCode") under the id.
    void setLanding(const QString &id, const QJsonObject &page);
    void setCategory(const QString &id, const QJsonObject &page);

    // A landing page with one slider row of `pictures` slides and one board, each slide
    // opening category 12; pictures are "<pictureBase>slide<N>.png".
    static QJsonObject sampleLanding(int pageId, const QString &pictureBase, int pictures = 3);
    // A category page of two channel tiles under the header picture.
    static QJsonObject sampleCategory(int categoryId, const QString &pictureUrl);

private:
    void serve(const QByteArray &path, const QJsonObject &page);

    TestHttpServer *server;
    const WebApiTestService *service;
};
