/*
 * Replaces a file list's size and change-time cells with text in the interface's language and
 * passes the rest through from the source model. data() picks the cell and takes the file's facts
 * from the source model, then sizeText or timeText words them. Both end in inInterfaceDigits, so
 * the digits are swapped last, over the finished text.
 */
#include "kit/FileListTexts.h"

#include "kit/DateConverter.h"
#include "kit/LanguageManager.h"

#include <QCoreApplication>
#include <QFileSystemModel>

namespace {

// The columns of Qt's file model.
constexpr int kSizeColumn = 1;
constexpr int kTimeColumn = 3;
constexpr qint64 kUnitStep = 1024;
// Qt's own words for the units, in its catalogue that the interface's merges.
const char kUnitContext[] = "QFileSystemModel";
const char *const kUnits[] = {"%1 bytes",
                              "%1 KB",
                              "%1 MB",
                              "%1 GB",
                              "%1 TB"};
constexpr int kUnitCount = int(sizeof(kUnits) / sizeof(kUnits[0]));
const QChar kPersianDecimalSeparator(0x066B);
constexpr ushort kPersianZero = 0x06F0;

bool persian()
{
    return LanguageManager::instance()->language() == LanguageManager::Persian;
}

// The dialog's own style gives its list the system's face, which writes Latin digits.
QString inInterfaceDigits(QString text)
{
    if (!persian())
        return text;
    for (QChar &c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            c = QChar(ushort(kPersianZero + (c.unicode() - '0')));
    }
    return text;
}

} // namespace

FileListTexts::FileListTexts(QObject *parent)
    : QIdentityProxyModel(parent)
{
}

QVariant FileListTexts::data(const QModelIndex &index, int role) const
{
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    // Sorting, icons and the other columns keep the base answer, as does a source that is not a
    // QFileSystemModel.
    if (role != Qt::DisplayRole || !files || (index.column() != kSizeColumn && index.column() != kTimeColumn))
        return QIdentityProxyModel::data(index, role);
    // The index belongs to this proxy, so it is mapped before the file model may read it.
    const QFileInfo info = files->fileInfo(mapToSource(index));
    if (index.column() == kTimeColumn)
        return timeText(info.lastModified());
    // A folder has no size of its own, as Qt's list says.
    return info.isDir() ? QIdentityProxyModel::data(index, role) : QVariant(sizeText(info.size()));
}

QString FileListTexts::sizeText(qint64 bytes)
{
    int unit = 0;
    double value = double(bytes);
    // 1023 stays in bytes, while 1536 is divided once and reads 1.5 KB. The second test stops at
    // the last unit, so larger sizes stay in TB.
    while (value >= kUnitStep && unit + 1 < kUnitCount) {
        value /= kUnitStep;
        ++unit;
    }
    QString number = unit == 0 ? QString::number(bytes) : QString::number(value, 'f', 1);
    if (persian())
        number.replace(QLatin1Char('.'), kPersianDecimalSeparator);
    return inInterfaceDigits(QCoreApplication::translate(kUnitContext, kUnits[unit]).arg(number));
}

QString FileListTexts::timeText(const QDateTime &time)
{
    if (!time.isValid())
        return QString();
    const QString day = persian() ? DateConverter::jalaliDayText(time.date()) : DateConverter::gregorianDayText(time.date());
    return inInterfaceDigits(day.trimmed() + QLatin1Char(' ') + DateConverter::timeText(time));
}
