#pragma once

#include <QSet>
#include <QString>
#include <QStringView>

// The protocols and top-level domains the text entity parser accepts, kept as CRC-32 values
// of their UTF-16 units. One process-wide object, made on first use and filled by init() at
// start-up on the GUI thread; read-only afterwards.
class DomainValidator
{
public:
    static DomainValidator *instance();

    // Fills the CRC table, then the protocol and top-level-domain sets.
    void init();

    // Lookups compare as given: the caller lower-cases first.
    bool isKnownProtocol(QStringView protocol) const;
    bool isKnownTopLevelDomain(QStringView label) const;
    void addProtocol(const QString &protocol);
    void addTopLevelDomain(const QString &label);

    // The common CRC-32 (zlib's) of the text's UTF-16 units as little-endian bytes; valid
    // once init() has built the table.
    quint32 crc32(QStringView text) const;

private:
    DomainValidator() = default;
    void buildCrcTable();
    void addProtocols();
    void addTopLevelDomains();
    static quint32 reflectBits(quint32 value, int bits);

    quint32 m_crcTable[256] = {};
    QSet<quint32> m_protocols;
    QSet<quint32> m_topLevelDomains;
};
