#pragma once

#include "model/entity/CustomKey.h"
#include "runtime/AbstractJsonable.h"

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QMetaType>

// A bot's reply keyboard, row by row from the top. Its JSON form is an array of rows;
// a bot message carries it as Base64 text of that array.
class CustomKeyboard : public AbstractJsonable
{
public:
    using Row = QList<CustomKey>;

    CustomKeyboard() = default;
    ~CustomKeyboard() override = default;

    QList<Row> rows() const { return m_rows; }
    void setRows(const QList<Row> &rows) { m_rows = rows; }
    int rowCount() const { return m_rows.size(); }
    // A copy of the row; an empty row for an index out of range.
    Row row(int index) const { return m_rows.value(index); }

    // One row holding only the start-bot key.
    static CustomKeyboard startBotKeyboard();
    bool hasStartBotKey() const;
    // The keys a chat offers of this keyboard: keys without a command are left out, rows
    // left empty with them, and a keyboard that had keys but none with a command (a bot
    // stopped, or not started yet, holds one blank key) offers the start key instead.
    CustomKeyboard offeredKeys() const;

    void clear() override { m_rows.clear(); }
    bool isEmpty() const override { return m_rows.isEmpty(); }

    // Which keys a read keeps: a bot's keyboard offers only keys with a command; the bot
    // store's own copy is read back key for key, so a stopped bot's blank key survives a
    // restart.
    enum class KeyFilter { CommandKeysOnly, EveryKey };

    QJsonArray toJsonArray() const;
    // Replaces the rows with those of the array (with CommandKeysOnly keys without a
    // command are dropped; rows are kept even when empty); true when the keyboard then has
    // rows or the array is empty.
    bool fromJsonArray(const QJsonArray &rows, KeyFilter filter = KeyFilter::CommandKeysOnly);
    // Reads Base64 text of the JSON array; false, keyboard unchanged, for empty,
    // undecodable or non-JSON input.
    bool fromBase64(const QByteArray &data);

    bool operator==(const CustomKeyboard &other) const { return m_rows == other.m_rows; }
    bool operator!=(const CustomKeyboard &other) const { return !(*this == other); }

private:
    QList<Row> m_rows;
};

Q_DECLARE_METATYPE(CustomKeyboard)
