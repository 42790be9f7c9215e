#include "kit/InterfaceFileDialog.h"
#include "kit/LanguageManager.h"
#include "kit/UiScale.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOptionMenuItem>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

namespace {

constexpr int kSizeColumn = 1;
constexpr int kTimeColumn = 3;
// 12.5 KB, changed on the first day of the Jalali year 1404.
constexpr int kFileBytes = 12800;
const QDateTime kChanged(QDate(2025, 3, 21), QTime(9, 5));
const QString kFileName = QStringLiteral("picture.png");
// The start of a path that even an elided one shows.
constexpr int kPathHead = 5;

void useLanguage(const QString &word)
{
    Globals::mainSettingsInstance()->setLanguage(word);
    LanguageManager::instance()->initLanguage();
}

// Notes the direction each text is laid out in, as a widget's style draws it: a label's text,
// a list's row or a menu's item.
class TextDirectionSpy : public QProxyStyle
{
public:
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option))
            directions.insert(item->text, painter->layoutDirection());
        else if (const auto *row = qstyleoption_cast<const QStyleOptionViewItem *>(option))
            directions.insert(row->text, painter->layoutDirection());
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette, bool enabled,
                      const QString &text, QPalette::ColorRole role) const override
    {
        lastText = text;
        lastDirection = painter->layoutDirection();
        directions.insert(text, lastDirection);
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, role);
    }

    mutable QString lastText;
    mutable Qt::LayoutDirection lastDirection = Qt::LayoutDirectionAuto;
    // Every text drawn, with its direction.
    mutable QHash<QString, Qt::LayoutDirection> directions;
};

} // namespace

// The pickers' file dialog (the pictures of a new group, a group or the profile, the files to
// send, a save path) is Qt's own, in the interface's language whatever the system's: its
// buttons and headers translated, its direction the interface's, a file's size and date in the
// interface's words, digits and months (Jalali in Persian), not in the system locale's English;
// and its columns are wide enough for what they say (on a dense screen they cut it).
class tst_FileDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void speaksTheInterfaceLanguage_data();
    void speaksTheInterfaceLanguage();
    void pathsReadLeftToRight_data();
    void pathsReadLeftToRight();

private:
    QTemporaryDir m_folder;
};

void tst_FileDialog::init()
{
    QVERIFY(m_folder.isValid());
    QFile file(m_folder.filePath(kFileName));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(QByteArray(kFileBytes, 'x')) == kFileBytes);
    // Dated once written: the close's flush would date it again.
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.setFileTime(kChanged, QFileDevice::FileModificationTime));
}

void tst_FileDialog::speaksTheInterfaceLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("openButton");
    QTest::addColumn<QString>("sizeHeader");
    QTest::addColumn<QStringList>("sizeHas");
    QTest::addColumn<QStringList>("dateHas");
    QTest::newRow("Persian") << LanguageManager::kDefaultWord << int(Qt::RightToLeft)
                             << QString::fromUtf8("بازکردن") << QString::fromUtf8("حجم")
                             << QStringList{QString::fromUtf8("۱۲٫۵"), QString::fromUtf8("کیلوبایت")}
                             << QStringList{QString::fromUtf8("فروردین"), QString::fromUtf8("۱۴۰۴"),
                                            QString::fromUtf8("۰۹:۰۵")};
    QTest::newRow("English") << LanguageManager::kEnglishWord << int(Qt::LeftToRight) << QStringLiteral("Open")
                             << QStringLiteral("Size") << QStringList{QStringLiteral("12.5 KB")}
                             << QStringList{QStringLiteral("March"), QStringLiteral("2025"), QStringLiteral("09:05")};
}

void tst_FileDialog::speaksTheInterfaceLanguage()
{
    QFETCH(QString, language);
    QFETCH(int, direction);
    QFETCH(QString, openButton);
    QFETCH(QString, sizeHeader);
    QFETCH(QStringList, sizeHas);
    QFETCH(QStringList, dateHas);
    useLanguage(language);
    const std::unique_ptr<QFileDialog> dialog = InterfaceFileDialog::make(
            nullptr, InterfaceFileDialog::OpenFile, QStringLiteral("caption"), m_folder.path(), QString());
    dialog->setViewMode(QFileDialog::Detail);
    dialog->show();
    QCOMPARE(int(dialog->layoutDirection()), direction);
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Open)->text().remove(QLatin1Char('&')), openButton);

    auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    QVERIFY(details);
    QAbstractItemModel *list = details->model();
    QCOMPARE(list->headerData(kSizeColumn, Qt::Horizontal).toString(), sizeHeader);
    QModelIndex file;
    QTRY_VERIFY((file = list->match(list->index(0, 0, details->rootIndex()), Qt::DisplayRole, kFileName)
                                .value(0))
                        .isValid());
    const QString bytes = file.sibling(file.row(), kSizeColumn).data().toString();
    for (const QString &piece : sizeHas)
        QVERIFY2(bytes.contains(piece), qPrintable(bytes));
    const QString date = file.sibling(file.row(), kTimeColumn).data().toString();
    for (const QString &piece : dateHas)
        QVERIFY2(date.contains(piece), qPrintable(date));
    // Each detail's column is as wide as what it says, at whatever scale the texts are drawn.
    for (int column : {kSizeColumn, kTimeColumn}) {
        const QString said = file.sibling(file.row(), column).data().toString();
        const int needed = details->fontMetrics().horizontalAdvance(said);
        QVERIFY2(details->header()->sectionSize(column) >= needed,
                 qPrintable(QStringLiteral("column %1: %2 for %3").arg(column).arg(details->header()->sectionSize(column))
                                    .arg(needed)));
    }
}

void tst_FileDialog::pathsReadLeftToRight_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("Persian") << LanguageManager::kDefaultWord;
    QTest::newRow("English") << LanguageManager::kEnglishWord;
}

// A path reads left to right in both languages: in the Persian dialog the folder chooser and
// its list drew "/tmp/a" as "tmp/a/", its leading slash at the far end; the typed name's line,
// which takes its direction from its text, must keep reading it so. Only the drawing turns:
// the path the dialog hands back is the one typed.
void tst_FileDialog::pathsReadLeftToRight()
{
    QFETCH(QString, language);
    useLanguage(language);
    // The application's style, so that the chooser and its list are drawn as they are made;
    // the application owns it.
    auto *spy = new TextDirectionSpy;
    QApplication::setStyle(spy);
    const std::unique_ptr<QFileDialog> dialog = InterfaceFileDialog::make(
            nullptr, InterfaceFileDialog::OpenFile, QStringLiteral("caption"), m_folder.path(), QString());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));

    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    const QString path = m_folder.filePath(kFileName);
    name->setText(path);
    // The caret before the leading slash stands left of the caret after the last letter.
    name->setCursorPosition(0);
    const int start = name->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    name->setCursorPosition(path.size());
    const int end = name->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    QVERIFY2(start < end, qPrintable(QStringLiteral("start %1, end %2").arg(start).arg(end)));
    QCOMPARE(dialog->selectedFiles(), QStringList{path});

    auto *folder = dialog->findChild<QComboBox *>(QStringLiteral("lookInCombo"));
    QVERIFY(folder);
    QCOMPARE(folder->currentText(), m_folder.path());
    folder->grab();
    // The path, its middle elided where the chooser is too narrow for it.
    QCOMPARE(spy->lastText.left(kPathHead), m_folder.path().left(kPathHead));
    QCOMPARE(spy->lastDirection, Qt::LeftToRight);
    // The list of the folders above it, which the chooser opens, reads so as well.
    folder->showPopup();
    QTRY_VERIFY(spy->directions.contains(QStringLiteral("/")));
    folder->hidePopup();
    QCOMPARE(spy->directions.value(QStringLiteral("/")), Qt::LeftToRight);
}

QTEST_MAIN(tst_FileDialog)
#include "tst_filedialog.moc"
