#pragma once

#include <QString>

// The kinds of clickable pieces the text entity parser finds; 0 is an empty record.
enum class TextEntityType : qint32 {
    None = 0,
    Link = 1,
    Email = 3,
    Hashtag = 4,
    Mention = 6,
};

// One clickable piece of a plain text: its kind, its first UTF-16 unit and its length in
// units. A copyable value; `data` is carried and compared but nothing fills it.
class TextEntity
{
public:
    TextEntity() = default;
    TextEntity(TextEntityType type, int offset, int length, const QString &data = QString());

    TextEntityType type() const { return m_type; }
    int offset() const { return m_offset; }
    int length() const { return m_length; }
    const QString &data() const { return m_data; }

    void extendLeft(int units);
    void shrinkRight(int units);
    // Moves left, clipping the part that would fall before the text's start.
    void shiftLeft(int units);
    void shiftRight(int units);
    // Cuts the entity at end, to nothing when it starts beyond end.
    void clampToEnd(int end);

    bool isValid() const { return m_type != TextEntityType::None; }
    bool operator==(const TextEntity &other) const;
    bool operator!=(const TextEntity &other) const { return !(*this == other); }

private:
    TextEntityType m_type = TextEntityType::None;
    int m_offset = 0;
    int m_length = 0;
    QString m_data;
};
