/*
 * Checks the conversion between Gregorian and Jalali dates and the texts built from them for
 * lists, last-seen lines and day separators. The texts depend on two things shared by the whole
 * process, the converter's clock and the interface language, so each test starts from a frozen
 * noon and the default language and changes them only for its own row. Most tests are pairs: a
 * data function fills a table and the test of the same name fetches one row and compares. The
 * conversion tests need neither clock nor language and work on plain year, month and day numbers.
 */
#include "kit/DateConverter.h"
#include "kit/LanguageManager.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"

#include <QtTest>

namespace {

// A fixed "now" for the date texts: 2024-06-15 12:00:00 local time.
const QDateTime kNow(QDate(2024, 6, 15), QTime(12, 0, 0));

// The lambda keeps its own copy of the time, so the clock stays valid after the argument is gone.
// It stays set until the next call, with time standing still between two reads.
void freezeAt(const QDateTime &now)
{
    DateConverter::setClock([now] { return now.toMSecsSinceEpoch(); });
}

// The word is stored first because initLanguage() takes no argument and has to find it in the
// settings. The choice lasts beyond the calling test until it is set again.
void useLanguage(const QString &word)
{
    Globals::mainSettingsInstance()->setLanguage(word);
    LanguageManager::instance()->initLanguage();
}

} // namespace

// Qt Test finds the private slots by name and pairs a test with the slot that adds _data to its
// name, so both must be renamed together.
class tst_DateConverter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();

    void partExamples_data();
    void partExamples();
    void roundTripsEveryDay();
    void daysNoCalendarHasGiveZeros_data();
    void daysNoCalendarHasGiveZeros();
    void jalaliDateText_data();
    void jalaliDateText();
    void gregorianDateText_data();
    void gregorianDateText();
    void listDateText_data();
    void listDateText();
    void lastSeenText_data();
    void lastSeenText();
    void dayTexts_data();
    void dayTexts();
    void monthNamesOutOfRange();
};

// Qt Test runs this before each data row as well as each plain test, so a row that picks English
// or moves the clock leaves nothing behind for the next one.
void tst_DateConverter::init()
{
    freezeAt(kNow);
    useLanguage(QStringLiteral("default"));
}

void tst_DateConverter::cleanupTestCase()
{
    // An empty clock replaces the frozen lambda once the last test is done.
    DateConverter::setClock({});
}

void tst_DateConverter::partExamples_data()
{
    QTest::addColumn<QDate>("gregorian");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    // Counting 21 March 2018 as day 1, 31 July is day 133; four months of 31 days take 124, which
    // leaves day 9 of month 5.
    QTest::newRow("2018-07-31") << QDate(2018, 7, 31) << 1397 << 5 << 9;
    QTest::newRow("2017-03-21 new year") << QDate(2017, 3, 21) << 1396 << 1 << 1;
    QTest::newRow("2016-03-20 new year") << QDate(2016, 3, 20) << 1395 << 1 << 1;
    // This row and the next are neighbouring days: 1402 is a common year, so 29 Esfand is followed
    // directly by 1 Farvardin 1403.
    QTest::newRow("2024-03-19 last day") << QDate(2024, 3, 19) << 1402 << 12 << 29;
    QTest::newRow("2024-03-20 new year") << QDate(2024, 3, 20) << 1403 << 1 << 1;
    QTest::newRow("2025-03-20 thirty-day Esfand") << QDate(2025, 3, 20) << 1403 << 12 << 30;
    QTest::newRow("2025-02-08") << QDate(2025, 2, 8) << 1403 << 11 << 20;
}

// The conversion gives the known Jalali dates, and the inverse gives the Gregorian back.
void tst_DateConverter::partExamples()
{
    QFETCH(QDate, gregorian);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    int jy = 0, jm = 0, jd = 0;
    DateConverter::gregorianToJalali(gregorian.year(), gregorian.month(), gregorian.day(), jy, jm, jd);
    QCOMPARE(QList<int>({jy, jm, jd}), QList<int>({year, month, day}));
    int gy = 0, gm = 0, gd = 0;
    // The inverse gets the row's expected numbers, not the ones just computed, so it is checked on
    // its own input.
    DateConverter::jalaliToGregorian(year, month, day, gy, gm, gd);
    QCOMPARE(QDate(gy, gm, gd), gregorian);
}

void tst_DateConverter::daysNoCalendarHasGiveZeros_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    // The first six Jalali months have 31 days, the next five 30, and Esfand 29 or, in a leap
    // year, 30.
    QTest::newRow("31 Mehr") << 1403 << 7 << 31;
    QTest::newRow("30 Esfand of a common year") << 1404 << 12 << 30;
    QTest::newRow("month 13") << 1403 << 13 << 1;
}

// A Jalali day that does not exist is no Gregorian day: it does not run over into the next
// month's first days.
void tst_DateConverter::daysNoCalendarHasGiveZeros()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    // Starting from -1 shows that the zeros are written by the call; with zeros here, outputs left
    // untouched would pass too.
    int gy = -1, gm = -1, gd = -1;
    DateConverter::jalaliToGregorian(year, month, day, gy, gm, gd);
    QCOMPARE(QList<int>({gy, gm, gd}), QList<int>({0, 0, 0}));
    int jy = -1, jm = -1, jd = -1;
    // The same rule in the other direction, with 30 February. It uses nothing from the row, so it
    // repeats for each.
    DateConverter::gregorianToJalali(2025, 2, 30, jy, jm, jd);
    QCOMPARE(QList<int>({jy, jm, jd}), QList<int>({0, 0, 0}));
}

// Every day from 1900 to 2200 converts to a valid Jalali date one day after the previous
// one's, and back to itself.
void tst_DateConverter::roundTripsEveryDay()
{
    // Year 0 marks that there is no previous day yet; the Jalali years met here lie far above it,
    // as 1900 begins in 1278.
    int previousYear = 0, previousMonth = 0, previousDay = 0;
    for (QDate date(1900, 1, 1); date <= QDate(2200, 12, 31); date = date.addDays(1)) {
        int jy = 0, jm = 0, jd = 0;
        DateConverter::gregorianToJalali(date.year(), date.month(), date.day(), jy, jm, jd);
        // The limit of 30 also lets 30 Esfand of a common year through. The way back catches that
        // one, since the inverse answers zeros for it and they make no valid QDate.
        QVERIFY2(jm >= 1 && jm <= 12 && jd >= 1 && jd <= (jm <= 6 ? 31 : 30), qPrintable(date.toString(Qt::ISODate)));
        if (previousYear != 0) {
            const bool nextDay = jy == previousYear && jm == previousMonth && jd == previousDay + 1;
            const bool nextMonth = jy == previousYear && jm == previousMonth + 1 && jd == 1;
            // A new year may only follow month 12: from 19 to 20 March 2024 the date goes from
            // 1402/12/29 to 1403/1/1.
            const bool nextYear = jy == previousYear + 1 && jm == 1 && jd == 1 && previousMonth == 12;
            QVERIFY2(nextDay || nextMonth || nextYear, qPrintable(date.toString(Qt::ISODate)));
        }
        int gy = 0, gm = 0, gd = 0;
        DateConverter::jalaliToGregorian(jy, jm, jd, gy, gm, gd);
        if (QDate(gy, gm, gd) != date)
            QFAIL(qPrintable(date.toString(Qt::ISODate)));
        previousYear = jy;
        previousMonth = jm;
        previousDay = jd;
    }
}

void tst_DateConverter::jalaliDateText_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("1397-05-09") << QDate(2018, 7, 31) << "1397/05/09";
    QTest::newRow("the whole year from 1400 on") << QDate(2025, 2, 8) << "1403/11/20";
}

// The Jalali date: the whole year, month and day with two digits.
void tst_DateConverter::jalaliDateText()
{
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QCOMPARE(DateConverter::jalaliDateText(QDateTime(date, QTime(10, 0))), text);
}

void tst_DateConverter::gregorianDateText_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("after 2000") << QDate(2019, 3, 4) << "4/3/19";
    QTest::newRow("2000 keeps its year") << QDate(2000, 3, 4) << "4/3/2000";
}

// Day, month and year without leading zeros. A year after 2000 is shortened to what exceeds 2000,
// so 2019 gives 19, while 2000 itself stays whole.
void tst_DateConverter::gregorianDateText()
{
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QCOMPARE(DateConverter::gregorianDateText(QDateTime(date, QTime(10, 0))), text);
}

void tst_DateConverter::listDateText_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("text");
    const QString persian = QStringLiteral("default");
    const QString english = QStringLiteral("english");
    QTest::newRow("today: the time") << persian << QDateTime(kNow.date(), QTime(9, 5)) << "09:05";
    QTest::newRow("yesterday, Persian") << persian << kNow.addDays(-1) << "دیروز";
    QTest::newRow("yesterday, English") << english << kNow.addDays(-1) << "Yesterday";
    // The frozen day, 15 June 2024, is a Saturday, so five days earlier is Monday the 10th.
    QTest::newRow("five days ago: weekday") << english << kNow.addDays(-5) << "Monday";
    QTest::newRow("five days ago, Persian") << persian << kNow.addDays(-5) << "دوشنبه";
    // A time ahead of the clock gets a weekday too, here Monday 17 June.
    QTest::newRow("future: weekday") << english << kNow.addDays(2) << "Monday";
    // Seven days back has the same weekday as today, so its name would be ambiguous and the date
    // takes over.
    QTest::newRow("seven days ago, English: Gregorian") << english << kNow.addDays(-7) << "8/6/24";
    QTest::newRow("seven days ago, Persian: Jalali") << persian << kNow.addDays(-7) << "1403/03/19";
}

// A list entry shows the time today, "yesterday", a weekday within six days, then the date
// in the interface's calendar, against the frozen server time.
void tst_DateConverter::listDateText()
{
    QFETCH(QString, language);
    QFETCH(QDateTime, when);
    QFETCH(QString, text);
    useLanguage(language);
    QCOMPARE(DateConverter::listDateText(when), text);
}

void tst_DateConverter::lastSeenText_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("text");
    const QString persian = QStringLiteral("default");
    const QString english = QStringLiteral("english");
    QTest::newRow("1970 is no time") << english << kNow << QDateTime::fromSecsSinceEpoch(0) << "";
    QTest::newRow("30 s ago: online") << english << kNow << kNow.addSecs(-30) << "Online";
    QTest::newRow("in the future: online") << english << kNow << kNow.addSecs(20) << "Online";
    // Units are whole and rounded down: 61 s is 1 minute, 3599 s is 59, and 3600 s turns into 1
    // hour. The English wording keeps the plural for one.
    QTest::newRow("61 s ago") << english << kNow << kNow.addSecs(-61) << "Last seen 1 minutes ago";
    QTest::newRow("3599 s ago") << english << kNow << kNow.addSecs(-3599) << "Last seen 59 minutes ago";
    QTest::newRow("3600 s ago") << english << kNow << kNow.addSecs(-3600) << "Last seen 1 hours ago";
    QTest::newRow("Persian minutes") << persian << kNow << kNow.addSecs(-120) << "آخرین بازدید: 2 دقیقه پیش";
    // Only 40 minutes lie between the two times, but midnight does too, and the calendar day
    // decides before the minutes are counted.
    QTest::newRow("23:50 seen at 00:30") << english << QDateTime(kNow.date(), QTime(0, 30))
                                         << QDateTime(kNow.date().addDays(-1), QTime(23, 50)) << "Last seen Yesterday";
    QTest::newRow("older: Jalali in English too") << english << kNow << QDateTime(QDate(2018, 7, 31), QTime(8, 0))
                                                  << "Last seen 1397/05/09";
}

// The last-seen line: online within a minute, minutes or hours ago today, yesterday, else
// the Jalali date; nothing before 2014.
void tst_DateConverter::lastSeenText()
{
    QFETCH(QString, language);
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, when);
    QFETCH(QString, text);
    useLanguage(language);
    // Replaces the noon set by init(), which the row just after midnight needs.
    freezeAt(now);
    QCOMPARE(DateConverter::lastSeenText(when), text);
}

void tst_DateConverter::dayTexts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("Gregorian, this year") << "english" << QDate(2024, 3, 4) << "March 4";
    QTest::newRow("Gregorian, another year") << "english" << QDate(2023, 3, 4) << "March 4, 2023";
    QTest::newRow("Jalali, this year") << "default" << QDate(2024, 6, 10) << "21 خرداد";
    // A day of one digit is padded with a space, not a zero, so the expected text starts with a
    // blank.
    QTest::newRow("Jalali, one digit") << "default" << QDate(2024, 3, 24) << " 5 فروردین";
    // 30 December 2023 is 9 Dey 1402; the year appears because 2023 is not the clock's 2024.
    QTest::newRow("Jalali, another Gregorian year") << "default" << QDate(2023, 12, 30) << " 9 دی 1402";
}

// The chat view's day separators carry the year only when the Gregorian year differs from
// the server time's.
void tst_DateConverter::dayTexts()
{
    QFETCH(QString, language);
    QFETCH(QDate, date);
    QFETCH(QString, text);
    useLanguage(language);
    // The calendar is chosen from the language the manager reports, so a word it did not take up
    // would show as a wrong text.
    const bool english = LanguageManager::instance()->appLanguage() == LanguageManager::English;
    QCOMPARE(english ? DateConverter::gregorianDayText(date) : DateConverter::jalaliDayText(date), text);
}

// Month numbers outside 1-12 name no month.
void tst_DateConverter::monthNamesOutOfRange()
{
    QCOMPARE(DateConverter::jalaliMonthName(0), QString());
    QCOMPARE(DateConverter::jalaliMonthName(13), QString());
    QCOMPARE(DateConverter::gregorianMonthName(13), QString());
    // The name is Persian even for a Gregorian month because init() has set the default language.
    QCOMPARE(DateConverter::gregorianMonthName(12), QStringLiteral("دسامبر"));
}

// The test class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// here, after the class.
QTEST_MAIN(tst_DateConverter)
#include "tst_dateconverter.moc"
