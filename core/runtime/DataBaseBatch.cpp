/*
 * Collects puts and removals in call order; each step fills only the member its kind uses and
 * leaves the others empty.
 */
#include "runtime/DataBaseBatch.h"

void DataBaseBatch::putString(const QString &key, const QString &value)
{
    m_steps.append({Kind::Text, key, value, QJsonObject()});
}

void DataBaseBatch::putJsonObject(const QString &key, const QJsonObject &value)
{
    m_steps.append({Kind::Json, key, QString(), value});
}

void DataBaseBatch::remove(const QString &key)
{
    m_steps.append({Kind::Removal, key, QString(), QJsonObject()});
}
