/*
 * Converts a bot's keyboard between Base64 text, a JSON array of rows and rows of keys, and
 * derives from it the keyboard a chat shows. Base64 input is decoded and parsed first and then
 * handed to the array reader, which replaces all rows at once. Blank keys may be stored, and
 * offeredKeys() filters them in a copy without changing the stored rows.
 */
#include "model/entity/CustomKeyboard.h"

#include <QJsonDocument>

CustomKeyboard CustomKeyboard::startBotKeyboard()
{
    CustomKeyboard keyboard;
    keyboard.m_rows.append(Row{CustomKey::startBotKey()});
    return keyboard;
}

bool CustomKeyboard::hasStartBotKey() const
{
    for (const Row &row : m_rows) {
        for (const CustomKey &key : row) {
            if (key.isStartBotKey())
                return true;
        }
    }
    return false;
}

CustomKeyboard CustomKeyboard::offeredKeys() const
{
    CustomKeyboard offered;
    // Tells a keyboard of blank keys from one without keys: a single row with one blank key yields
    // the start keyboard, while a single empty row yields an empty keyboard.
    bool hadKeys = false;
    for (const Row &row : m_rows) {
        Row kept;
        for (const CustomKey &key : row) {
            hadKeys = true;
            if (!key.command().isEmpty())
                kept.append(key);
        }
        if (!kept.isEmpty())
            offered.m_rows.append(kept);
    }
    return offered.isEmpty() && hadKeys ? startBotKeyboard() : offered;
}

QJsonArray CustomKeyboard::toJsonArray() const
{
    QJsonArray rows;
    for (const Row &row : m_rows) {
        QJsonArray keys;
        for (const CustomKey &key : row)
            keys.append(key.toJson());
        rows.append(keys);
    }
    return rows;
}

bool CustomKeyboard::fromJsonArray(const QJsonArray &rows, KeyFilter filter)
{
    // The array is the whole keyboard: a keyboard read again must not keep its old rows.
    QList<Row> parsed;
    for (const QJsonValue &rowValue : rows) {
        Row row;
        for (const QJsonValue &keyValue : rowValue.toArray()) {
            CustomKey key;
            // An entry that is not an object reads as a blank key, so the isObject() test below
            // keeps an entry such as 5 out even with EveryKey.
            const bool hasCommand = key.fromJson(keyValue.toObject());
            if (hasCommand || (filter == KeyFilter::EveryKey && keyValue.isObject()))
                row.append(key);
        }
        parsed.append(row);
    }
    m_rows = parsed;
    return rows.isEmpty() || !isEmpty();
}

bool CustomKeyboard::fromBase64(const QByteArray &data)
{
    if (data.isEmpty())
        return false;
    // Qt skips characters outside the Base64 alphabet here, so damaged text can still decode to
    // some bytes; the JSON parse then has to reject them.
    const QByteArray decoded = QByteArray::fromBase64(data);
    if (decoded.isEmpty())
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(decoded, &error);
    if (error.error != QJsonParseError::NoError || document.isNull())
        return false;
    // A document whose top level is an object holds no rows.
    return fromJsonArray(document.array());
}
