#pragma once

#include <QJsonObject>
#include <QString>
#include <QVector>

// Puts and removals that `DataBase::write` stores in one atomic write: all of them, or none.
// A value collected by its user on one thread and handed over whole; each key at most once.
class DataBaseBatch
{
public:
    enum class Kind { Text, Json, Removal };
    struct Step {
        Kind kind;
        QString key;
        QString text;
        QJsonObject object;
    };

    void putString(const QString &key, const QString &value);
    void putJsonObject(const QString &key, const QJsonObject &value);
    void remove(const QString &key);
    bool isEmpty() const { return m_steps.isEmpty(); }
    const QVector<Step> &steps() const { return m_steps; }

private:
    QVector<Step> m_steps;
};
