/*
 * Turns dates into the short texts of lists, separators and last-seen lines, in the Jalali or the
 * Gregorian calendar. The relative texts first count calendar days up to now(), then choose a
 * time, a weekday or a written-out date. now() reads a replaceable clock shared by the whole
 * process, without a lock, and uses the server's time while that clock is empty. Names and words
 * pass through tr() at the moment of the call, so a text already made does not follow a later
 * change of language.
 */
#include "kit/DateConverter.h"

#include "kit/LanguageManager.h"
#include "model/entity/LastSeen.h"
#include "runtime/ServerTime.h"

#include <QCalendar>

namespace {

constexpr int kMonths = 12;
constexpr int kGregorianShownYearOffset = 2000;
constexpr int kSecondsPerMinute = 60;
constexpr int kSecondsPerHour = 3600;
// Six, not seven: a date seven days back has today's weekday name and could not be told from
// today.
constexpr int kWeekDays = 6;
constexpr int kEnglish = 1;

// tr() receives these through a variable, so lupdate cannot collect them; a key without a
// translation is shown as it stands.
const char *const kJalaliMonths[kMonths] = {"_Farvardin", "_Ordibehesht", "_Khordad", "_Tir",
                                            "_Mordad",    "_Shahrivar",   "_Mehr",    "_Aban",
                                            "_Azar",      "_Day",         "_Bahman",  "_Esfand"};
const char *const kGregorianMonths[kMonths] = {"_January", "_February", "_March",     "_April",
                                               "_May",     "_June",     "_July",      "_August",
                                               "_September", "_October", "_November", "_December"};
// Monday = 1 to Sunday = 7, as QDate counts.
const char *const kWeekdays[7] = {"_Monday", "_Tuesday", "_Wednesday", "_Thursday",
                                  "_Friday", "_Saturday", "_Sunday"};
const char kYesterday[] = "_Yesterday";
const char kLastObservation[] = "_LastObservation";
const char kMinute[] = "_Minute";
const char kHour[] = "_Hour";
const char kAgo[] = "_Ago";
const char kOnLine[] = "_OnLine";
const char kJustNow[] = "_JustNow";
// Last-seen times before this count as none at all.
const QDate kEarliestLastSeen(2014, 1, 1);

DateConverter::Clock &frozenClock()
{
    static DateConverter::Clock current;
    return current;
}

const QCalendar &jalali()
{
    static const QCalendar calendar(QCalendar::System::Jalali);
    return calendar;
}

QString twoDigits(int number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

QString joinedWords(std::initializer_list<QString> words)
{
    return QStringList(words).join(QLatin1Char(' '));
}

bool isEnglish()
{
    return LanguageManager::instance()->appLanguage() == kEnglish;
}

} // namespace

DateConverter::DateConverter(QObject *parent)
    : QObject(parent)
{
}

void DateConverter::setClock(Clock clock)
{
    frozenClock() = std::move(clock);
}

QDateTime DateConverter::now()
{
    return QDateTime::fromMSecsSinceEpoch(nowMSecsSinceEpoch());
}

qint64 DateConverter::nowMSecsSinceEpoch()
{
    return frozenClock() ? frozenClock()() : ServerTime::currentMSecsSinceEpoch();
}

void DateConverter::gregorianToJalali(int year, int month, int day, int &jalaliYear, int &jalaliMonth,
                                      int &jalaliDay)
{
    // An impossible date such as 2019-02-30 gives invalid parts, and the checks below turn them
    // into zeros instead of handing out QCalendar's Unspecified values.
    const QCalendar::YearMonthDay parts = jalali().partsFromDate(QDate(year, month, day));
    jalaliYear = parts.isValid() ? parts.year : 0;
    jalaliMonth = parts.isValid() ? parts.month : 0;
    jalaliDay = parts.isValid() ? parts.day : 0;
}

void DateConverter::jalaliToGregorian(int year, int month, int day, int &gregorianYear, int &gregorianMonth,
                                      int &gregorianDay)
{
    // An impossible Jalali date gives a null QDate, whose year, month and day all read 0, so no
    // check is needed.
    const QDate date = jalali().dateFromParts(year, month, day);
    gregorianYear = date.year();
    gregorianMonth = date.month();
    gregorianDay = date.day();
}

QString DateConverter::jalaliDateText(const QDateTime &dateTime)
{
    const QDate date = dateTime.date();
    int year = 0;
    int month = 0;
    int day = 0;
    gregorianToJalali(date.year(), date.month(), date.day(), year, month, day);
    // The whole year: less 1300 it read "102" from 1400 on.
    return QStringLiteral("%1/%2/%3").arg(year).arg(twoDigits(month), twoDigits(day));
}

QString DateConverter::gregorianDateText(const QDateTime &dateTime)
{
    const QDate date = dateTime.date();
    // 2019 gives 19 and 2009 gives 9 without padding, while 2000 itself stays whole because the
    // test is strict.
    const int year = date.year() > kGregorianShownYearOffset ? date.year() - kGregorianShownYearOffset : date.year();
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(year);
}

QString DateConverter::weekdayText(const QDateTime &dateTime)
{
    const int weekday = dateTime.date().dayOfWeek();
    // dayOfWeek() is 0 for an invalid date; the range check keeps that from indexing before the
    // array.
    return weekday >= 1 && weekday <= 7 ? tr(kWeekdays[weekday - 1]) : QString();
}

QString DateConverter::timeText(const QDateTime &dateTime)
{
    const QTime time = dateTime.time();
    return twoDigits(time.hour()) + QLatin1Char(':') + twoDigits(time.minute());
}

QString DateConverter::jalaliMonthName(int month)
{
    // Month 0, which gregorianToJalali() gives for an impossible date, ends as an empty name here.
    return month >= 1 && month <= kMonths ? tr(kJalaliMonths[month - 1]) : QString();
}

QString DateConverter::gregorianMonthName(int month)
{
    return month >= 1 && month <= kMonths ? tr(kGregorianMonths[month - 1]) : QString();
}

QString DateConverter::listDateText(const QDateTime &dateTime)
{
    // daysTo() counts date changes, not spans of 24 hours: 23:50 looked at from 00:05 is already
    // one day back and reads as yesterday.
    const qint64 days = dateTime.daysTo(now());
    if (days == 0)
        return timeText(dateTime);
    if (days == 1)
        return tr(kYesterday);
    if (days <= kWeekDays)
        return weekdayText(dateTime);
    return isEnglish() ? gregorianDateText(dateTime) : jalaliDateText(dateTime);
}

QString DateConverter::lastSeenText(const QDateTime &dateTime)
{
    return lastSeenLine(dateTime, tr(kOnLine));
}

QString DateConverter::lastSeenLine(const QDateTime &dateTime, const QString &withinAMinute)
{
    if (dateTime < QDateTime(kEarliestLastSeen, QTime(0, 0)))
        return QString();
    const QDateTime current = now();
    const qint64 days = dateTime.daysTo(current);
    if (days == 1)
        return joinedWords({tr(kLastObservation), tr(kYesterday)});
    // Only the same calendar date goes on to hours and minutes; a date ahead of the clock is
    // written out as well.
    if (days != 0)
        return joinedWords({tr(kLastObservation), jalaliDateText(dateTime)});
    // Whole seconds on both sides, as the server clock counts them.
    const qint64 seconds = current.toSecsSinceEpoch() - dateTime.toSecsSinceEpoch();
    // Integer division drops the rest: 7500 seconds read as 2 hours, 3599 as 59 minutes.
    if (seconds >= kSecondsPerHour)
        return joinedWords({tr(kLastObservation), QString::number(seconds / kSecondsPerHour), tr(kHour), tr(kAgo)});
    if (seconds >= kSecondsPerMinute)
        return joinedWords(
            {tr(kLastObservation), QString::number(seconds / kSecondsPerMinute), tr(kMinute), tr(kAgo)});
    // Reached under 60 seconds, and also for a later time on the same date, where the difference
    // is negative.
    return withinAMinute;
}

QString DateConverter::lastSeenText(const LastSeen &seen)
{
    switch (seen.presence()) {
    case LastSeen::Presence::Online:
        return tr(kOnLine);
    case LastSeen::Presence::Offline:
        // A user who left seconds ago would read as online with the plain wording, so this case
        // passes its own.
        return lastSeenLine(seen.dateTime(), joinedWords({tr(kLastObservation), tr(kJustNow)}));
    case LastSeen::Presence::Unknown:
        break;
    }
    // Without a presence the time alone decides, and one less than a minute old reads as online.
    return lastSeenText(seen.dateTime());
}

QString DateConverter::jalaliDayText(const QDate &date)
{
    int year = 0;
    int month = 0;
    int day = 0;
    gregorianToJalali(date.year(), date.month(), date.day(), year, month, day);
    // A one-digit day is padded with a space to two places, so day 9 starts the text with a blank.
    QString text = QStringLiteral("%1 %2").arg(day, 2).arg(jalaliMonthName(month));
    if (date.year() != now().date().year())
        text += QLatin1Char(' ') + QString::number(year);
    return text;
}

QString DateConverter::gregorianDayText(const QDate &date)
{
    QString text = QStringLiteral("%1 %2").arg(gregorianMonthName(date.month())).arg(date.day());
    if (date.year() != now().date().year())
        text += QStringLiteral(", ") + QString::number(date.year());
    return text;
}
