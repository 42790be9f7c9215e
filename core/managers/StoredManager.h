#pragma once

#include "managers/AbstractManager.h"
#include "runtime/DataBase.h"

#include <QString>

// A manager whose data lives in one named encrypted database: loading opens it, the
// server-ordered reset and logout remove it. The managers that keep a single store start
// from here and add their records on top. Owned by the central manager; core thread.
class StoredManager : public AbstractManager
{
    Q_OBJECT

public:
    StoredManager(const QString &databaseName, QObject *parent = nullptr);

    QString databaseName() const { return m_databaseName; }

public slots:
    // Opens the database (bound to this machine), then reports ready.
    void startLoading() override;
    // Drops the stored data, then reports its part of the reset done.
    void knockStart() override;
    void removeAllDbs() override;

protected:
    // Opens the database bound to this machine; for managers that read it before they
    // report ready.
    void openDatabase();
    DataBase &database() { return m_database; }
    const DataBase &database() const { return m_database; }

private:
    QString m_databaseName;
    DataBase m_database;
};
