#include "EditorFixtures.h"

#include "files/UploadManager.h"
#include "kit/CustomLineEdit.h"
#include "kit/IconButton.h"
#include "kit/LanguageManager.h"
#include "kit/LineEditWithEmoji.h"
#include "kit/PopupManager.h"
#include "kit/ToastMessage.h"
#include "kit/UiScale.h"
#include "kit/WaitingSpinnerWidget.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "model/entity/GroupInfoMembers.h"
#include "profiles/AvatarChoice.h"
#include "profiles/ContactSelect.h"
#include "profiles/CreateGroup.h"
#include "profiles/EditGroup.h"
#include "profiles/IContact.h"
#include "profiles/WindowActivity.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "support/CommandRecorder.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace EditorFixtures;

namespace {

constexpr int kUploadWaitMs = 20000;

GroupInfo group()
{
    GroupInfo info;
    info.setGroupJID(QStringLiteral("pri_g1"));
    info.setGroupName(QStringLiteral("Team"));
    info.setDescription(QStringLiteral("our team"));
    info.setGroupAvatarURL(QStringLiteral("http://files.test/old"));
    info.setGroupAvatarThumbnailURL(QStringLiteral("http://files.test/old-small"));
    return info;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class tst_GroupEditors : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void nextNeedsAName();
    void informationPageFitsLowWindow_data();
    void informationPageFitsLowWindow();
    void memberPageFitsLowWindow_data();
    void memberPageFitsLowWindow();
    void enterOnTheMemberPage_data();
    void enterOnTheMemberPage();
    void createSendsNameMottoAndMembers_data();
    void createSendsNameMottoAndMembers();

    void submitSendsOnlyChanges_data();
    void submitSendsOnlyChanges();
    void enterInAFieldSubmitsTheEdit_data();
    void enterInAFieldSubmitsTheEdit();
    void typingAtOnceGoesToTheName();
    void resultDecidesClosing_data();
    void resultDecidesClosing();
    void pictureEditIsSentWhenTheUploadEnds_data();
    void pictureEditIsSentWhenTheUploadEnds();
    void pictureDialogSpeaksTheInterfaceLanguage_data();
    void pictureDialogSpeaksTheInterfaceLanguage();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_window;
    CreateGroup *m_create = nullptr;
    EditGroup *m_edit = nullptr;
    bool m_windowActive = true;
};

void tst_GroupEditors::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_windowActive = true;
    WindowActivity::setCheck([this](const QWidget *) { return m_windowActive; });
    Globals::setUserName(QStringLiteral("u_test"));
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 700);
    ToastMessage::setMainWindow(m_window.get());
    ContactSelect::setContacts(contacts({"u1", "u2", "u3"}));
    m_create = new CreateGroup(m_window.get());
    m_edit = new EditGroup(m_window.get());
    m_edit->hide();
    m_window->show();
    m_create->reset();
    m_create->show();
}

void tst_GroupEditors::cleanup()
{
    ToastMessage::deleteInstance();
    m_window.reset();
    ContactSelect::deleteInstance();
    WindowActivity::setCheck({});
    m_dir.reset();
}

// "_Next" with the hint showing gives the name its error look and stays; with a name it
// shows the member page at 360 x 550 with the picker, and "_Back" keeps the name.
// Clearing the form takes the error look away again.
void tst_GroupEditors::nextNeedsAName()
{
    m_create->nextButton()->click();
    QCOMPARE(m_create->nameField()->state(), CustomLineEdit::kError);
    QVERIFY(m_create->informationPage()->isVisible());
    QVERIFY(!m_create->memberPage()->isVisible());
    m_create->reset();
    QCOMPARE(m_create->nameField()->state(), CustomLineEdit::kNormal);

    m_create->nameField()->setText(QStringLiteral("Team"));
    m_create->nextButton()->click();
    QVERIFY(m_create->memberPage()->isVisible());
    QVERIFY(ContactSelect::instance()->isVisible());
    QCOMPARE(m_create->size(), QSize(360, 550));
    m_create->backButton()->click();
    QVERIFY(m_create->informationPage()->isVisible());
    QCOMPARE(m_create->nameField()->getText(0, -1), QStringLiteral("Team"));
}

void tst_GroupEditors::informationPageFitsLowWindow_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("scale 100 with room keeps the page's own size") << 1.0 << QSize(800, 700) << QSize(350, 260)
                                                                  << false;
    QTest::newRow("scale 200 in the smallest window, 910 x 450") << 2.0 << QSize(910, 450) << QSize(700, 400)
                                                                << true;
}

// The information page of a new group is 350 x 260 scaled, 700 x 520 at scale 200, higher
// than the smallest window then allows (450, the popup layer leaving 400). The popup is
// no higher than the window leaves and every part of the page (title, picture, name, motto,
// ignore and next) can be scrolled into the window; with room the page keeps its own size
// and nothing scrolls. Before, the page kept its fixed height and cut its buttons off.
void tst_GroupEditors::informationPageFitsLowWindow()
{
    QFETCH(double, factor);
    QFETCH(QSize, window);
    QFETCH(QSize, size);
    QFETCH(bool, scrolls);
    const double kept = uiScaleFactor;
    uiScaleFactor = factor;
    m_create->hide();
    m_window->resize(window);
    PopupManager::setMainWindow(m_window.get());
    auto *form = new CreateGroup(m_window.get());
    form->reset();
    PopupManager::showPopUp(form, false);
    uiScaleFactor = kept;
    QTRY_COMPARE(form->size(), size);
    QLabel *title = nullptr;
    for (QLabel *label : form->informationPage()->findChildren<QLabel *>())
        if (label->text() == CreateGroup::tr("_CreateGroup"))
            title = label;
    QVERIFY(title);
    auto *body = form->informationPage()->parentWidget()
                         ? qobject_cast<QScrollArea *>(form->informationPage()->parentWidget()->parentWidget())
                         : nullptr;
    QTRY_COMPARE(body != nullptr && body->verticalScrollBar()->maximum() > 0, scrolls);
    const QRect inside = m_window->rect().intersected(QRect(form->mapTo(m_window.get(), QPoint(0, 0)), form->size()));
    for (QWidget *part : {static_cast<QWidget *>(title), static_cast<QWidget *>(form->cameraButton()),
                          static_cast<QWidget *>(form->nameField()), static_cast<QWidget *>(form->mottoField()),
                          static_cast<QWidget *>(form->ignoreButton()), static_cast<QWidget *>(form->nextButton())}) {
        QVERIFY(part->isVisible());
        if (body)
            body->ensureWidgetVisible(part, 0, 0);
        const QRect where(part->mapTo(m_window.get(), QPoint(0, 0)), part->size());
        QVERIFY2(inside.contains(where), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5")
                                                        .arg(QString::fromLatin1(part->metaObject()->className()))
                                                        .arg(where.x()).arg(where.y())
                                                        .arg(where.width()).arg(where.height())));
    }
    // The shared picker goes back to the fixture's form before this one goes.
    m_create->reset();
    delete form;
    PopupManager::deleteInstance();
}

void tst_GroupEditors::memberPageFitsLowWindow_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("height");
    QTest::newRow("a maximised window on a 1024 x 600 screen") << QSize(1024, 560) << 510;
    QTest::newRow("the smallest window") << QSize(568, 450) << 400;
    QTest::newRow("a tall window keeps the page's own size") << QSize(1024, 800) << 550;
}

// Shown over a window lower than the member page's 550 pixels, the page is no taller than
// the popup layer leaves and its title and buttons stay inside the window (the picker's
// list scrolls in the rest); Enter in the picker's search field creates the group.
void tst_GroupEditors::memberPageFitsLowWindow()
{
    QFETCH(QSize, window);
    QFETCH(int, height);
    m_create->hide();
    m_window->resize(window);
    PopupManager::setMainWindow(m_window.get());
    m_create->reset();
    PopupManager::showPopUp(m_create, false);
    m_create->nameField()->setText(QStringLiteral("Team"));
    m_create->nextButton()->click();
    QCOMPARE(m_create->height(), height);
    const QRect inside = m_window->rect();
    for (QWidget *part : {static_cast<QWidget *>(m_create->createButton()),
                          static_cast<QWidget *>(m_create->backButton())}) {
        QVERIFY(part->isVisible());
        const QRect where(part->mapTo(m_window.get(), QPoint(0, 0)), part->size());
        QVERIFY2(inside.contains(where), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(where.x()).arg(where.y())
                                                    .arg(where.width()).arg(where.height())));
    }
    QCOMPARE(m_window->focusWidget(), static_cast<QWidget *>(ContactSelect::instance()->searchField()));

    QSignalSpy created(m_create, &CreateGroup::sendCreateGroupCommand);
    QTest::keyClick(ContactSelect::instance()->searchField(), Qt::Key_Return);
    QCOMPARE(created.count(), 1);
    PopupManager::deleteInstance();
}

void tst_GroupEditors::enterOnTheMemberPage_data()
{
    QTest::addColumn<bool>("byMouse");
    QTest::addColumn<int>("created");
    QTest::newRow("a contact clicked, the pointer still on it") << true << 1;
    QTest::newRow("a row walked to with Down") << false << 0;
}

// Enter on the member page, real keys in the picker's search field: after a contact is
// clicked (the pointer resting on its row), Enter creates the group with that contact; it
// once took the contact out again first, so the group was made without the member just
// picked. A row walked to with the arrows is chosen by Enter, which creates nothing yet.
void tst_GroupEditors::enterOnTheMemberPage()
{
    QFETCH(bool, byMouse);
    QFETCH(int, created);
    QSignalSpy sent(m_create, &CreateGroup::sendCreateGroupCommand);
    m_create->nameField()->setText(QStringLiteral("Team"));
    m_create->nextButton()->click();
    QLineEdit *search = ContactSelect::instance()->searchField();
    IContact *row = ContactSelect::instance()->row(QStringLiteral("u2"));
    if (byMouse) {
        QTest::mouseMove(row, row->rect().center());
        QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, row->rect().center());
        QCOMPARE(ContactSelect::selectedContacts(), QList<QString>{QStringLiteral("u2")});
    } else {
        QTest::keyClick(search, Qt::Key_Down);
        row = ContactSelect::instance()->focusedRow();
        QVERIFY(row);
    }
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(sent.count(), created);
    const QStringList members = created ? sent.at(0).at(0).value<GroupInfoMembers>().memberList()
                                        : QStringList(ContactSelect::selectedContacts());
    QCOMPARE(members, QStringList{row->id()});
}

// "_Create" hands on one group with the name, the motto as its description and the
// picked members; with a picture, only after its upload, the file's address as
// GroupAvatarURL and the thumbnail's as GroupAvatarThumbnailURL. The popup closes and
// reopens empty.
void tst_GroupEditors::createSendsNameMottoAndMembers_data()
{
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QStringList>("picked");
    QTest::newRow("no picture, no members") << false << QStringList();
    QTest::newRow("picture and two members") << true << QStringList{"u2", "u3"};
}

void tst_GroupEditors::createSendsNameMottoAndMembers()
{
    QFETCH(bool, picture);
    QFETCH(QStringList, picked);
    std::unique_ptr<UploadServer> server;
    PictureDialog dialog;
    QString path;
    if (picture) {
        server = std::make_unique<UploadServer>();
        path = writePicture(m_dir->filePath(QStringLiteral("team.png")), 120, 7);
        dialog.queued << path;
        m_create->cameraButton()->clicked();
    }
    QSignalSpy created(m_create, &CreateGroup::sendCreateGroupCommand);
    m_create->nameField()->setText(QStringLiteral("Team"));
    m_create->mottoField()->setText(QStringLiteral("work together"));
    m_create->nextButton()->click();
    for (const QString &id : picked)
        ContactSelect::instance()->iContactSelect(id);
    m_create->createButton()->click();
    QCOMPARE(created.count(), picture ? 0 : 1);
    // A second press while the picture uploads starts no second upload.
    if (picture)
        m_create->createButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(created.count(), 1, kUploadWaitMs);

    const GroupInfoMembers sent = created.at(0).at(0).value<GroupInfoMembers>();
    QCOMPARE(sent.groupInfo().groupName(), QStringLiteral("Team"));
    QCOMPARE(sent.groupInfo().description(), QStringLiteral("work together"));
    QCOMPARE(sorted(sent.memberList()), picked);
    QCOMPARE(sent.groupInfo().groupAvatarURL(), picture ? server->stored(path).fileUrl : QString());
    QCOMPARE(sent.groupInfo().groupAvatarThumbnailURL(), picture ? server->stored(path).thumbnailUrl : QString());
    if (picture)
        QCOMPARE(server->files.sessionsStarted(), 1);
    QVERIFY(m_create->isHidden());
    QTRY_VERIFY(QDir(UploadManager::thumbnailFolder()).entryList(QDir::Files).isEmpty());

    m_create->reset();
    QVERIFY(m_create->nameField()->isEmpty());
    QVERIFY(m_create->mottoField()->isEmpty());
}

// An unchanged name and description (an untouched hint counting as empty) send nothing
// and close at once; a change sends one edited copy and waits, spinning; an empty name
// says so and sends nothing.
void tst_GroupEditors::submitSendsOnlyChanges_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("error");
    QTest::newRow("unchanged") << "our team" << "Team" << false << "";
    QTest::newRow("no description, hint untouched") << "" << "Team" << false << "";
    QTest::newRow("new name") << "our team" << "Team B" << true << "";
    QTest::newRow("no name") << "our team" << "" << false << "_EnterGroupNamePlease";
}

void tst_GroupEditors::submitSendsOnlyChanges()
{
    QFETCH(QString, description);
    QFETCH(QString, name);
    QFETCH(bool, sent);
    QFETCH(QString, error);
    GroupInfo stored = group();
    stored.setDescription(description);
    m_edit->setGroupInfo(stored);
    m_edit->show();
    QCOMPARE(m_edit->descriptionField()->isEmpty(), description.isEmpty());
    QSignalSpy changed(m_edit, &EditGroup::groupInfoChanged);
    if (name.isEmpty())
        m_edit->nameField()->clearText();
    else
        m_edit->nameField()->setText(name);
    m_edit->submitButton()->click();

    QCOMPARE(changed.count(), sent ? 1 : 0);
    QCOMPARE(m_edit->errorLabel()->text(), error);
    QCOMPARE(m_edit->spinner()->isSpinning(), sent);
    QCOMPARE(m_edit->isVisible(), sent || !error.isEmpty());
    if (!sent)
        return;
    const GroupInfo edited = changed.at(0).at(0).value<GroupInfo>();
    QCOMPARE(edited.groupJID(), stored.groupJID());
    QCOMPARE(edited.groupName(), name);
    QCOMPARE(edited.description(), description);
    QCOMPARE(edited.groupAvatarURL(), stored.groupAvatarURL());
}

void tst_GroupEditors::enterInAFieldSubmitsTheEdit_data()
{
    QTest::addColumn<int>("field");
    QTest::newRow("in the name") << 0;
    QTest::newRow("in the description") << 1;
}

// Enter in either field of the group editor submits it as its button does (it did
// nothing, so a rename typed and confirmed with Enter stayed unsent).
void tst_GroupEditors::enterInAFieldSubmitsTheEdit()
{
    QFETCH(int, field);
    m_edit->setGroupInfo(group());
    m_edit->show();
    QSignalSpy changed(m_edit, &EditGroup::groupInfoChanged);
    m_edit->nameField()->setText(QStringLiteral("Hikers"));
    QWidget *fields[] = {m_edit->nameField(), m_edit->descriptionField()};
    fields[field]->setFocus();
    QTest::keyClick(fields[field], Qt::Key_Return);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<GroupInfo>().groupName(), QStringLiteral("Hikers"));
}

// The result closes the popup on 200; any other code keeps it open and enabled with the
// user's text, with a "_NetWorkError" toast only while the main window is active.
void tst_GroupEditors::resultDecidesClosing_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("toast");
    QTest::newRow("accepted") << 200 << true << true << "";
    QTest::newRow("accepted while away") << 200 << false << true << "";
    QTest::newRow("refused") << 500 << true << false << "_NetWorkError";
    QTest::newRow("refused while away") << 500 << false << false << "";
}

void tst_GroupEditors::resultDecidesClosing()
{
    QFETCH(int, code);
    QFETCH(bool, active);
    QFETCH(bool, closed);
    QFETCH(QString, toast);
    m_edit->setGroupInfo(group());
    m_edit->show();
    m_edit->nameField()->setText(QStringLiteral("Team B"));
    m_edit->submitButton()->click();
    QVERIFY(!m_edit->isEnabled());
    m_windowActive = active;
    m_edit->setEditResult(code);
    QVERIFY(!m_edit->spinner()->isSpinning());
    QCOMPARE(m_edit->isHidden(), closed);
    QVERIFY(m_edit->isEnabled());
    QCOMPARE(ToastMessage::instance()->text(), toast);
    QCOMPARE(m_edit->nameField()->getText(0, -1), QStringLiteral("Team B"));
}

// With a new picture nothing goes before the upload ends; then the record as submitted
// goes with the file's and thumbnail's addresses in their keys, whether or not the main
// window is active by then, and the popup waits for the result. A failed upload sends
// nothing and toasts while the window is active.
void tst_GroupEditors::pictureEditIsSentWhenTheUploadEnds_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("uploadFails");
    QTest::newRow("active") << true << false;
    QTest::newRow("away when the upload ends") << false << false;
    QTest::newRow("upload fails") << true << true;
}

void tst_GroupEditors::pictureEditIsSentWhenTheUploadEnds()
{
    QFETCH(bool, active);
    QFETCH(bool, uploadFails);
    UploadServer server;
    PictureDialog dialog;
    const QString path = writePicture(m_dir->filePath(QStringLiteral("team.png")), 90, 8);
    dialog.queued << path;
    if (uploadFails) {
        for (int i = 0; i < 3; ++i)
            server.web.server.enqueue("/ru/start_session", ScriptedReply::json({{"ResultCode", 500}, {"ResultMessage", "no"}}));
    }
    m_edit->setGroupInfo(group());
    m_edit->show();
    m_edit->cameraButton()->clicked();
    QSignalSpy changed(m_edit, &EditGroup::groupInfoChanged);
    m_edit->submitButton()->click();
    QCOMPARE(changed.count(), 0);
    QVERIFY(m_edit->spinner()->isSpinning());
    m_windowActive = active;

    if (uploadFails) {
        QTRY_VERIFY_WITH_TIMEOUT(!m_edit->spinner()->isSpinning(), kUploadWaitMs);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(ToastMessage::instance()->text(), QStringLiteral("_NetWorkError"));
        QVERIFY(m_edit->isVisible());
        return;
    }
    QVERIFY(changed.wait(kUploadWaitMs));
    const GroupInfo edited = changed.at(0).at(0).value<GroupInfo>();
    QCOMPARE(edited.groupName(), QStringLiteral("Team"));
    QCOMPARE(edited.groupAvatarURL(), server.stored(path).fileUrl);
    QCOMPARE(edited.groupAvatarThumbnailURL(), server.stored(path).thumbnailUrl);
    QVERIFY(m_edit->spinner()->isSpinning());
    m_edit->setEditResult(200);
    QVERIFY(m_edit->isHidden());
    QTRY_VERIFY(QDir(UploadManager::thumbnailFolder()).entryList(QDir::Files).isEmpty());
}

void tst_GroupEditors::pictureDialogSpeaksTheInterfaceLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("filter");
    QTest::newRow("english") << "english" << "Open Image" << "Image Files (*.png *.jpg *.bmp)";
    QTest::newRow("persian") << "default" << QString::fromUtf8("انتخاب تصویر")
                             << QString::fromUtf8("فایل‌های تصویری (*.png *.jpg *.bmp)");
}

// The picture pickers of the new group and of the group editor are titled and filtered in
// the interface's language, as the rest of Qt's dialog is.
void tst_GroupEditors::pictureDialogSpeaksTheInterfaceLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, caption);
    QFETCH(QString, filter);
    Globals::mainSettingsInstance()->setLanguage(language);
    LanguageManager::instance()->initLanguage();
    QString askedCaption;
    QString askedFilter;
    AvatarChoice::setFileDialog([&](QWidget *, const QString &title, const QString &, const QString &kinds) {
        askedCaption = title;
        askedFilter = kinds;
        return QString();
    });
    AvatarChoice::askForPicture(m_window.get(), QString());
    AvatarChoice::setFileDialog({});
    Globals::mainSettingsInstance()->setLanguage(QStringLiteral("default"));
    LanguageManager::instance()->initLanguage();
    QCOMPARE(askedCaption, caption);
    QCOMPARE(askedFilter, filter);
}

// The editor shown by the dialog layer, as its profile page shows it, has the keyboard in
// its name: letters typed at once land there. The layer gave the keyboard to the popup
// itself, and what was typed before a click went nowhere.
void tst_GroupEditors::typingAtOnceGoesToTheName()
{
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_create->hide();
    GroupInfo unnamed = group();
    unnamed.setGroupName(QString());
    m_edit->setGroupInfo(unnamed);
    QCOMPARE(typedAtOnce(m_window.get(), m_edit, m_edit->nameField(), QStringLiteral("xy")), QStringLiteral("xy"));
}

QTEST_MAIN(tst_GroupEditors)
#include "tst_groupeditors.moc"
