#pragma once

#include "managers/AbstractManager.h"
#include "model/landing/CategoryData.h"
#include "model/landing/LandingData.h"

#include <QTimer>

class LandingApiHandler;
class LookupResult;

// The channel market's landing and category pages: fetches them for the interface, keeps
// the last of each in memory and refreshes the landing page hourly. Created and owned by
// the central manager; core thread. Keeps nothing on disk and stays outside the loading
// chain, the reset and the logout.
class LandingManager : public AbstractManager
{
    Q_OBJECT

public:
    static constexpr int kRefreshIntervalMs = 3600000;

    explicit LandingManager(QObject *parent = nullptr);

    // A looked-up landing (type 7) or category (type 8) link: brings the market to the
    // front, then fetches the page named by the metadata's "ID" text; other types do nothing.
    void processLandingLookup(const LookupResult &result);
    // Part of the central manager's start; nothing to do.
    void onInitialize();

    // The refresh period, taken the next time the timer is (re)started; for tests.
    void setRefreshInterval(int ms) { m_refreshIntervalMs = ms; }
    bool isRefreshing() const { return m_refreshTimer.isActive(); }

public slots:
    // `CMD_GetLanding` and `CMD_GetCategoryItems` with the page id as text; others dropped.
    void processCommand(Command command, QVariant inputs) override;
    void processReply(ApiProcedure::Type procedure, QJsonObject managerInput) override;
    // A failed page request is not answered: the interface hears of it from the web API.
    void result(ApiProcedure::Type pro, int resultCode) override;

private slots:
    void timerTimeOut();

private:
    void requestLanding(const QString &id);
    void readLanding(const QJsonObject &reply);
    void readCategory(const QJsonObject &reply);

    LandingApiHandler *m_api;
    LandingData m_landing;
    CategoryData m_category;
    QTimer m_refreshTimer;
    int m_refreshIntervalMs = kRefreshIntervalMs;
};
