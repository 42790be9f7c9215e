#pragma once

#include <QByteArray>
#include <QString>

// A small record in a file of its own, rewritten in place and never grown: its space is
// taken once, when it is made, so that it can still be written when the disk is full.
// Used from one thread at a time.
class InPlaceRecord
{
public:
    InPlaceRecord(const QString &path, int capacity);

    QString path() const { return m_path; }
    int capacity() const { return m_capacity; }

    // Makes the file at its full size (zeros) when it is missing or of another size; true
    // when it is there at its full size.
    bool reserve();
    // `bytes`, zeros after them up to the capacity, written over the file; false when the
    // bytes do not fit, the file is not reserved or the write failed.
    bool write(const QByteArray &bytes);
    // The file's bytes; empty when it is missing or of another size.
    QByteArray read() const;
    void remove();

private:
    QString m_path;
    int m_capacity;
};
