#pragma once

#include <QString>

// Size texts (1.5 MB, 0.5 / 2.0 MB) and count texts (1.5 K) for bubbles and counters.
// Units and magnitudes are chosen by the tables in Formatters.cpp; an index outside them
// has divisor 1 and an empty name. The count suffixes are process-wide and locked.

QString formatFileSize(qint64 bytes);
QString formatSizeProgress(qint64 done, qint64 total);
// One "5" per character of the done size in the total's unit, then "."; a width probe.
QString sizeProgressTemplate(qint64 done, qint64 total);
QString formatCount(int count);
void setCountSuffixes(const QString &none, const QString &thousands, const QString &millions,
                      const QString &billions);

int sizeUnitFor(qint64 bytes);
qint64 sizeUnitDivisor(int unit);
QString sizeUnitName(int unit);
// The number text of value in the unit chosen for basis.
QString formatSizeIn(qint64 value, qint64 basis);
int countMagnitude(int count);
int countDivisor(int magnitude);
QString countSuffix(int magnitude);
