#pragma once

#include "runtime/AbstractJsonable.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>

// What a "Lookup" reply found for a key: its kind, the key and the found thing in its own
// JSON form. Read by the central manager and handed to the manager of its kind. A value
// record; wire form only.
class LookupResult : public AbstractJsonable
{
public:
    enum Type {
        None = 0,
        GroupJoinLink = 1,
        ChannelData = 2,
        ChannelJoinLink = 3,
        UserData = 4,
        StickerPackageData = 5,
        BotData = 6,
        LandingBrowse = 7,
        LandingCategoryBrowse = 8,
    };

    LookupResult() = default;

    // Key empty, type None, metadata empty.
    void clear() override;
    // True without a type, a key or any metadata.
    bool isEmpty() const override;
    ~LookupResult() override = default;
    // "Type" (the word), "Key" and "MetaData".
    QJsonObject toJson() const override;
    // A type word outside the table reads as None, a "MetaData" that is no object as an
    // empty one; false when the result is empty.
    bool fromJson(const QJsonObject &json) override;

    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    // "STICKER_PACKAGE_DATA" for 5; empty for None or an unknown value.
    QString typeName() const;
    QString key() const { return m_key; }
    void setKey(const QString &key) { m_key = key; }
    QJsonObject metaData() const { return m_metaData; }
    void setMetaData(const QJsonObject &metaData) { m_metaData = metaData; }

private:
    int m_type = None;
    QString m_key;
    QJsonObject m_metaData;
};

Q_DECLARE_METATYPE(LookupResult)
