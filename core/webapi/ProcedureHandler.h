#pragma once

#include "network/RetryBackoff.h"
#include "webapi/ApiProcedure.h"
#include "webapi/ProcedureInput.h"
#include "webapi/ProcedureOutput.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>

class ApiRequestController;
class RetryClock;

// The single entry of the web-API machinery: accepts procedure requests (refusing a second
// single-flight one), hands them to the first idle of its twenty controllers or queues
// them, judges every reply by its result code, saves the reply values the tables name,
// derives the session token after "Activation", and reports every outcome. The controllers
// share one back-off: the web API failing makes every retry wait longer, its answer starts
// the waits over. Owned by the web-API facade; lives on the core thread.
class ProcedureHandler : public QObject
{
    Q_OBJECT

public:
    static constexpr int kControllerCount = 20;
    // Restarts a server may order for one request before it counts as failed (code 100).
    static constexpr int kMaxRestarts = 5;

    explicit ProcedureHandler(QObject *parent = nullptr);
    ~ProcedureHandler() override;

    void addController(ApiRequestController *controller);
    // Sends the request on the first idle controller, or queues it.
    void startProcedure(const ProcedureInput &input);
    // Starts the oldest waiting request, if any.
    void startNextQueued();

    // The sign-in check of the core's start-up: a user name and a token are stored.
    static bool userIsLoggedIn();

    // The clock the controllers' waits are kept by (a test's); the handler's own timers
    // again with nullptr. The clock outlives the handler.
    void setRetryClock(RetryClock *clock);

signals:
    void result(ApiProcedure::Type pro, int res);
    // A reply refused for its size (ReplyBounds); its result, code 100, follows.
    void replyRefused(ApiProcedure::Type pro);
    // Every reply as indented JSON, for diagnostics; built only while something listens.
    void replyPack(QString reply);
    void replyReport(ApiProcedure::Type procedure, QJsonObject managerInput);
    void salamVariables(QString authValue, QString encMethod);
    void countryPrefix(QString prefix);
    void knockStart();
    void userDeactivated();

public slots:
    void start(ApiProcedure::Type procedure, QHash<QString, QJsonValue> inputs);
    void start(ApiProcedure::Type procedure);
    void outputReady(ProcedureOutput output);
    void initKnock();
    void knockManagerFinished();
    void reportResult(ApiProcedure::Type pro, int res);
    void controllerResult(ApiProcedure::Type pro, int res);

private:
    bool shouldBeAccepted(ApiProcedure::Type procedure) const;
    bool isProcedureOnQueue(ApiProcedure::Type procedure) const;
    bool isProcedureOnController(ApiProcedure::Type procedure) const;
    ApiRequestController *findIdleController() const;

    static int decomposeResult(const QJsonObject &reply);
    void proceedWithResultCode(int code, const ProcedureOutput &output);
    void restart(const ProcedureOutput &output);
    void processReply(const ProcedureOutput &output);
    bool checkForKeys(const ProcedureOutput &output) const;
    bool saveOutputSettings(const ProcedureOutput &output) const;
    bool runProcedureStep(const ProcedureOutput &output);
    bool processActivation(const ProcedureOutput &output);
    bool processClientCountry(const ProcedureOutput &output);
    bool processDeactivation(const ProcedureOutput &output);
    bool processKnock(const ProcedureOutput &output);
    bool generateToken();
    void reportSalamVariables(const ProcedureOutput &output);

    QList<ProcedureInput> queue;
    QList<ApiRequestController *> controllers;
    RetryBackoff m_backoff;
    RetryClock *m_ownClock;
};
