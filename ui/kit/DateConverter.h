#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class LastSeen;

// The interface's date texts: Gregorian and Jalali conversion (Qt's Jalali calendar), and the short
// texts of list entries, day separators, message times and last-seen lines, each word a
// translation key of the context "DateConverter". "Now" is the server-corrected clock. No
// state of its own; GUI thread.
class DateConverter : public QObject
{
    Q_OBJECT
public:
    // The clock the texts measure "now" with, in milliseconds since the epoch.
    using Clock = std::function<qint64()>;

    explicit DateConverter(QObject *parent = nullptr);

    // Replaces the server-time clock (tests freeze it); an empty clock restores it.
    static void setClock(Clock clock);

    // Zeros for a date that does not exist in the calendar converted from.
    static void gregorianToJalali(int year, int month, int day, int &jalaliYear, int &jalaliMonth,
                                 int &jalaliDay);
    static void jalaliToGregorian(int year, int month, int day, int &gregorianYear, int &gregorianMonth,
                                  int &gregorianDay);

    // "1397/05/09": the whole Jalali year, month and day with two digits.
    static QString jalaliDateText(const QDateTime &dateTime);
    // "4/3/19": day, month, the year less 2000 when above 2000.
    static QString gregorianDateText(const QDateTime &dateTime);
    static QString weekdayText(const QDateTime &dateTime);
    // "09:05", 24-hour clock.
    static QString timeText(const QDateTime &dateTime);
    static QString jalaliMonthName(int month);
    static QString gregorianMonthName(int month);

    // The time today, "_Yesterday", the weekday within six days, else the date.
    static QString listDateText(const QDateTime &dateTime);
    // "_OnLine", minutes or hours ago today, "_Yesterday", else the Jalali date; empty for a
    // time before 2014.
    static QString lastSeenText(const QDateTime &dateTime);
    // By what the presences tell: "_OnLine" for a user online; a user gone offline is last
    // seen, within the first minute "_JustNow", never "_OnLine"; without presence, as above.
    static QString lastSeenText(const LastSeen &seen);
    // The chat view's day separators, with the year when it is not the current one.
    static QString jalaliDayText(const QDate &date);
    static QString gregorianDayText(const QDate &date);

    // "Now" as the texts measure it.
    static QDateTime now();
    // The same clock's reading without a local time made of it (which costs a time-zone look-up).
    static qint64 nowMSecsSinceEpoch();

private:
    // lastSeenText with `withinAMinute` for a time less than a minute ago.
    static QString lastSeenLine(const QDateTime &dateTime, const QString &withinAMinute);
};
