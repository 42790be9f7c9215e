#pragma once

#include "webapi/ProcedureTables.h"

#include <QMetaType>
#include <QString>
#include <QVector>

// What the service expects of every procedure, written out independently of the code
// under test. Paths of the landing procedures are those for the caller fixture's ids.
struct ExpectedProcedure {
    int value;
    QString displayName;
    QString path;
    ProcedureTables::Method method;
    int retryLimit;
    bool singleFlight;
    bool vital;
    QString bodyKeys; // the posted body's keys, space-separated, in ascending order
    // The rest space-separated too, in the order they are checked.
    QString callerInputs; // what the caller must supply
    QString settings;     // what the settings store must hold before anything is sent
    QString replyKeys;    // what a successful reply must carry
    QString savedKeys;    // which reply values are saved to the settings store
    QString keptKeys;     // which request values are written to the store once built
};

const QVector<ExpectedProcedure> &expectedCatalogue();

Q_DECLARE_METATYPE(ExpectedProcedure)
