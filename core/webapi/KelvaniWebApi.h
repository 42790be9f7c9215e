#pragma once

#include "webapi/ApiProcedure.h"
#include "webapi/ProcedureHandler.h"

#include <QHash>
#include <QJsonValue>
#include <QObject>
#include <QString>

// The one object through which the core reaches the web API: owns the procedure handler,
// relays requests to it and some of its signals out, starts the sign-in procedures, stores
// a device id the server accepted and wipes the user's local data at logout. Held by the
// core object for the whole run; lives on the core thread.
class KelvaniWebApi : public QObject
{
    Q_OBJECT

public:
    explicit KelvaniWebApi(QObject *parent = nullptr);

    ProcedureHandler *handler() { return &procedureHandler; }

    void startRegistration(const QString &phoneNo);
    void startIvrRequest();
    void startActivation(const QString &pinCode);
    void startClientCountry();
    void startSetDeviceId(const QString &newDeviceId);
    void startUserCard();
    void startAlgorithm();
    void startSalam();
    void startLastSeen();
    void startReport(const QString &title, const QString &type, const QString &description);

    void setNewMACAndDeviceId(const QString &deviceId);
    // Asks the server to take this machine's device id when none is stored yet.
    void checkForDeviceIdCorrection();

    // Removes every setting and the application's own data folder (with the file cache);
    // nothing else, however the standard locations are set: the files the user saved under
    // "Kelvani+ Downloads" stay.
    static void removeAllData();

signals:
    void start(ApiProcedure::Type procedure, QHash<QString, QJsonValue> inputs = {});
    void newDeviceIdSet();
    void salamVariables(QString authValue, QString encMethod);
    void knockStart();
    void countryPrefix(QString prefix);

public slots:
    void result(ApiProcedure::Type pro, int resultCode);
    void logOut();
    void knockManagerFinished();

private:
    void startWithTexts(ApiProcedure::Type procedure, const QHash<QString, QString> &texts = {});

    // Held by value and still given the facade as Qt parent, so that it moves with the
    // facade to the core thread. Members die before the facade's children are deleted, so
    // the parent never deletes it a second time.
    ProcedureHandler procedureHandler;
    QString pendingDeviceId;
};
