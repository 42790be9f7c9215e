#include "kit/LanguageManager.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"

#include <QCoreApplication>
#include <QLabel>
#include <QtTest>

namespace {

void useLanguage(const QString &word)
{
    Globals::mainSettingsInstance()->setLanguage(word);
    LanguageManager::instance()->initLanguage();
}

QString yesterday()
{
    return QCoreApplication::translate("DateConverter", "_Yesterday");
}

} // namespace

class tst_LanguageManager : public QObject
{
    Q_OBJECT

private slots:
    void storedWordChoosesLanguage_data();
    void storedWordChoosesLanguage();
    void switchingKeepsOneTranslator();
    void qtOwnTextsFollow();
    void widgetsFollowTheLanguage_data();
    void widgetsFollowTheLanguage();
};

void tst_LanguageManager::storedWordChoosesLanguage_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty is Persian") << "" << 0 << "دیروز";
    QTest::newRow("default is Persian") << "default" << 0 << "دیروز";
    QTest::newRow("English with a capital is Persian") << "English" << 0 << "دیروز";
    QTest::newRow("english") << "english" << 1 << "Yesterday";
}

// Only the word "english" selects English; every other stored word gives Persian, and the
// interface's keys come out in that language.
void tst_LanguageManager::storedWordChoosesLanguage()
{
    QFETCH(QString, word);
    QFETCH(int, language);
    QFETCH(QString, text);
    useLanguage(word);
    QCOMPARE(LanguageManager::instance()->language(), language);
    QCOMPARE(LanguageManager::instance()->appLanguage(), language);
    QCOMPARE(yesterday(), text);
}

// Initialising again after the stored language changed leaves exactly one of the
// manager's translators installed: the new language's texts show and the old ones are gone.
void tst_LanguageManager::switchingKeepsOneTranslator()
{
    useLanguage(QStringLiteral("default"));
    QCOMPARE(yesterday(), QStringLiteral("دیروز"));
    useLanguage(QStringLiteral("english"));
    QCOMPARE(yesterday(), QStringLiteral("Yesterday"));
    useLanguage(QStringLiteral("default"));
    useLanguage(QStringLiteral("default"));
    QCOMPARE(yesterday(), QStringLiteral("دیروز"));
    useLanguage(QStringLiteral("english"));
    QCOMPARE(yesterday(), QStringLiteral("Yesterday"));
    // With a Persian translator still installed, a key only it knows would come out Persian.
    QCOMPARE(QCoreApplication::translate("QProgressDialog", "Cancel"), QStringLiteral("Cancel"));
}

// The same translator carries Qt's own texts, so Qt's dialogs speak the language too.
void tst_LanguageManager::qtOwnTextsFollow()
{
    useLanguage(QStringLiteral("default"));
    QVERIFY(QCoreApplication::translate("QProgressDialog", "Cancel") != QStringLiteral("Cancel"));
}

void tst_LanguageManager::widgetsFollowTheLanguage_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("alignment");
    QTest::newRow("Persian") << "default" << int(Qt::RightToLeft) << int(Qt::AlignAbsolute | Qt::AlignRight);
    QTest::newRow("English") << "english" << int(Qt::LeftToRight) << int(Qt::AlignAbsolute | Qt::AlignLeft);
}

// Widgets mirror for Persian and labels align to the absolute edge of the language,
// whatever the label's own direction.
void tst_LanguageManager::widgetsFollowTheLanguage()
{
    QFETCH(QString, word);
    QFETCH(int, direction);
    QFETCH(int, alignment);
    useLanguage(word);
    QLabel label;
    label.setLayoutDirection(Qt::LeftToRight);
    LanguageManager::setLabelAlignment(&label);
    QCOMPARE(int(label.alignment()), alignment);
    LanguageManager::setLayoutDirection(&label);
    QCOMPARE(int(label.layoutDirection()), direction);
}

QTEST_MAIN(tst_LanguageManager)
#include "tst_languagemanager.moc"
