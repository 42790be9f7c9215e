#pragma once

#include <QDateTime>
#include <QIdentityProxyModel>
#include <QString>

// The file dialog's list as the interface says it: a file's size and its time of change
// in the interface's language (Persian units and Jalali months in Persian) instead of the
// system locale's. Put over the dialog's own file model; owned by its dialog; GUI thread.
class FileListTexts : public QIdentityProxyModel
{
    Q_OBJECT
public:
    explicit FileListTexts(QObject *parent);

    QVariant data(const QModelIndex &index, int role) const override;

    // "12.5 KB", counted in steps of 1024, in the interface's words.
    static QString sizeText(qint64 bytes);
    // The day as the chat's day separators say it, and the time of day.
    static QString timeText(const QDateTime &time);
};
