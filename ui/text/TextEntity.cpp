/*
 * Moves and trims a piece's range by arithmetic on offset and length; only shiftLeft and
 * clampToEnd check bounds.
 */
#include "text/TextEntity.h"

TextEntity::TextEntity(TextEntityType type, int offset, int length, const QString &data)
    : m_type(type), m_offset(offset), m_length(length), m_data(data)
{
}

void TextEntity::extendLeft(int units)
{
    m_offset -= units;
    m_length += units;
}

void TextEntity::shrinkRight(int units)
{
    m_length -= units;
}

void TextEntity::shiftLeft(int units)
{
    m_offset -= units;
    if (m_offset < 0) {
        // The offset is negative here: 2 with length 5, moved by 4, gives -2, leaving length 3.
        m_length += m_offset;
        m_offset = 0;
        if (m_length < 0)
            m_length = 0;
    }
}

void TextEntity::shiftRight(int units)
{
    m_offset += units;
}

void TextEntity::clampToEnd(int end)
{
    // A non-empty piece starting exactly at end takes the second branch and also gets length 0.
    if (m_offset > end) {
        m_offset = end;
        m_length = 0;
    } else if (end < m_offset + m_length) {
        m_length = end - m_offset;
    }
}

bool TextEntity::operator==(const TextEntity &other) const
{
    return m_type == other.m_type && m_offset == other.m_offset && m_length == other.m_length
        && m_data == other.m_data;
}
