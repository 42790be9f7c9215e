/*
 * Turns byte sizes and counts into short display texts by looking them up in two small tables. A
 * size goes through sizeUnitFor, which picks a table row, and formatSizeIn, which divides by that
 * row's divisor; the progress texts pass the total as the basis so that both numbers share one
 * unit. Counts take the same route through countMagnitude and countDivisor, but their suffixes
 * come from setCountSuffixes and are empty until it has been called. Those suffixes are the one
 * piece of changing state, kept behind a read-write lock.
 */
#include "runtime/Formatters.h"

#include <QReadLocker>
#include <QReadWriteLock>
#include <QWriteLocker>

namespace {

struct SizeUnit {
    qint64 divisor; // also the size the value must exceed to take the unit
    const char *name;
};

// Largest first; the last row takes everything else, zero and negative sizes included.
const SizeUnit kSizeUnits[] = {
    {Q_INT64_C(1073741824), "GB"},
    {Q_INT64_C(1048576), "MB"},
    {Q_INT64_C(1024), "KB"},
    {Q_INT64_C(1), "B"},
};
const int kSizeUnitCount = int(sizeof(kSizeUnits) / sizeof(kSizeUnits[0]));
// Both the stop of the search in sizeUnitFor and its fallback, so the bytes row must stay last in
// the table.
const int kBytesUnit = kSizeUnitCount - 1;

// Smallest count of each magnitude, which is also its divisor.
const int kCountDivisors[] = {1, 1000, 1000000, 1000000000};
const int kMagnitudeCount = int(sizeof(kCountDivisors) / sizeof(kCountDivisors[0]));

struct CountSuffixes {
    QReadWriteLock lock;
    QString texts[kMagnitudeCount];
};

// Built on the first call, which C++ makes thread-safe, so no start-up order matters.
CountSuffixes &suffixes()
{
    static CountSuffixes value;
    return value;
}

QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

} // namespace

// The comparison is strict: 1024 stays in bytes and 1025 is the first size in KB, shown as 1.0.
int sizeUnitFor(qint64 bytes)
{
    for (int unit = 0; unit < kBytesUnit; ++unit) {
        if (bytes > kSizeUnits[unit].divisor)
            return unit;
    }
    return kBytesUnit;
}

qint64 sizeUnitDivisor(int unit)
{
    return unit >= 0 && unit < kSizeUnitCount ? kSizeUnits[unit].divisor : 1;
}

QString sizeUnitName(int unit)
{
    return unit >= 0 && unit < kSizeUnitCount ? QLatin1String(kSizeUnits[unit].name) : QString();
}

// Bytes are printed whole, larger units with one decimal: 524288 on a basis of 2097152 gives
// "0.5", the same value on its own basis "512.0".
QString formatSizeIn(qint64 value, qint64 basis)
{
    const int unit = sizeUnitFor(basis);
    if (unit == kBytesUnit)
        return QString::number(value);
    return oneDecimal(double(value) / double(sizeUnitDivisor(unit)));
}

QString formatFileSize(qint64 bytes)
{
    return formatSizeIn(bytes, bytes) + QLatin1Char(' ') + sizeUnitName(sizeUnitFor(bytes));
}

QString formatSizeProgress(qint64 done, qint64 total)
{
    return formatSizeIn(done, total) + QLatin1String(" / ") + formatFileSize(total);
}

QString sizeProgressTemplate(qint64 done, qint64 total)
{
    return QString(formatSizeIn(done, total).size(), QLatin1Char('5')) + QLatin1Char('.');
}

// Unlike sizes, a count takes a magnitude as soon as it reaches it: 1000 is already magnitude 1.
// Negative counts fall through to 0 and are printed in full.
int countMagnitude(int count)
{
    for (int magnitude = kMagnitudeCount - 1; magnitude > 0; --magnitude) {
        if (count >= kCountDivisors[magnitude])
            return magnitude;
    }
    return 0;
}

int countDivisor(int magnitude)
{
    return magnitude >= 0 && magnitude < kMagnitudeCount ? kCountDivisors[magnitude] : 1;
}

QString countSuffix(int magnitude)
{
    if (magnitude < 0 || magnitude >= kMagnitudeCount)
        return QString();
    CountSuffixes &all = suffixes();
    QReadLocker locker(&all.lock);
    return all.texts[magnitude];
}

// One write lock covers all four texts, so no reader meets a half-replaced text.
void setCountSuffixes(const QString &none, const QString &thousands, const QString &millions,
                      const QString &billions)
{
    CountSuffixes &all = suffixes();
    QWriteLocker locker(&all.lock);
    all.texts[0] = none;
    all.texts[1] = thousands;
    all.texts[2] = millions;
    all.texts[3] = billions;
}

// 1500 becomes "1.5", a space and the thousands suffix. Rounding comes after the magnitude is
// chosen, so 999999 reads "1000.0" with the thousands suffix, not "1.0" with the next one.
QString formatCount(int count)
{
    const int magnitude = countMagnitude(count);
    if (magnitude == 0)
        return QString::number(count);
    return QStringLiteral("%1 %2").arg(oneDecimal(double(count) / countDivisor(magnitude)),
                                       countSuffix(magnitude));
}
