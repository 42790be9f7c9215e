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
};

const QVector<ExpectedProcedure> &expectedCatalogue();

Q_DECLARE_METATYPE(ExpectedProcedure)
