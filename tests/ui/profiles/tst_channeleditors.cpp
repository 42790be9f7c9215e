#include "EditorFixtures.h"

#include "files/UploadManager.h"
#include "kit/CustomLineEdit.h"
#include "kit/IconButton.h"
#include "kit/LanguageManager.h"
#include "kit/LineEditWithEmoji.h"
#include "kit/SlidingStackedWidget.h"
#include "kit/ThemeHandler.h"
#include "kit/ToastMessage.h"
#include "kit/WaitingSpinnerWidget.h"
#include "kit/material/QtMaterialCheckBox.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "model/entity/ChannelCreateRequest.h"
#include "model/entity/ChannelIdAvailability.h"
#include "profiles/ContactSelect.h"
#include "profiles/CreateChannel.h"
#include "profiles/EditChannel.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "support/CommandRecorder.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace EditorFixtures;

namespace {

constexpr int kUploadWaitMs = 20000;

ChannelIdAvailability answer(const QString &id, bool available)
{
    ChannelIdAvailability availability;
    availability.setChannelId(id);
    availability.setAvailable(available);
    return availability;
}

ChannelInfo channel(const QString &id, const QString &name)
{
    ChannelInfo info;
    info.setChannelID(id);
    info.setName(name);
    info.setDescription(QStringLiteral("about ") + name);
    info.setLink(id + QStringLiteral("link"));
    info.setReplyAllowed(QStringLiteral("1"));
    info.setAvatarURL(QStringLiteral("http://files.test/old-") + id);
    return info;
}

// The thumbnails the editors keep in the private upload folder.
QStringList thumbnails()
{
    return QDir(UploadManager::thumbnailFolder()).entryList({QStringLiteral("*.jpg")}, QDir::Files);
}

// The columns of a label's painted text, in the coordinates of `within`: the columns of
// its picture that differ from the colour of its corner.
QPair<int, int> inkColumns(QLabel *label, QWidget *within)
{
    const QImage shot = label->grab().toImage();
    const QColor ground = shot.pixelColor(0, 0);
    int first = -1;
    int last = -1;
    for (int x = 0; x < shot.width(); ++x) {
        for (int y = 0; y < shot.height(); ++y) {
            if (shot.pixelColor(x, y) != ground) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    const int offset = label->mapTo(within, QPoint(0, 0)).x();
    return {first < 0 ? -1 : first + offset, last < 0 ? -1 : last + offset};
}

QLabel *labelWithText(QWidget *parent, const QString &text)
{
    for (QLabel *label : parent->findChildren<QLabel *>()) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

void typeInto(QLineEdit *field, const QString &text)
{
    field->selectAll();
    QTest::keyClicks(field, text);
}

} // namespace

class tst_ChannelEditors : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void idRules_data();
    void idRules();
    void availabilityAnswerCountsForTheFieldsIdOnly_data();
    void availabilityAnswerCountsForTheFieldsIdOnly();
    void createSendsWhatWasConfirmed_data();
    void createSendsWhatWasConfirmed();
    void createUploadsThePictureFirst();
    void failedUploadSendsNothingAndKeepsThePicture();
    void fileThatIsNoPictureIsRefused();
    void reopeningStartsEmpty();
    void memberPageShowsCaptionAndSearchUnderTheTitle();
    void titlesStartOnTheReadingSideWithRoom_data();
    void titlesStartOnTheReadingSideWithRoom();

    void editSendsOnlyChanges_data();
    void editSendsOnlyChanges();
    void enterInAFieldSubmitsTheEdit_data();
    void enterInAFieldSubmitsTheEdit();
    void typingAtOnceGoesToTheName();
    void linkRules_data();
    void linkRules();
    void overlappingEditUploadsKeepTheirChannels();
    // Last: the catalogue it installs stays for the process, and the rows above compare keys.
    void replyLabelStandsBesideItsBox_data();
    void replyLabelStandsBesideItsBox();

private:
    // The create popup with an accepted id and a name, on the member page.
    void fillAndGoOn(const QString &id);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_window;
    CreateChannel *m_create = nullptr;
    EditChannel *m_edit = nullptr;
};

void tst_ChannelEditors::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    Globals::setUserName(QStringLiteral("u_test"));
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 700);
    ToastMessage::setMainWindow(m_window.get());
    ContactSelect::setContacts(contacts({"u1", "u2", "u3"}));
    m_create = new CreateChannel(m_window.get());
    m_edit = new EditChannel(m_window.get());
    m_edit->hide();
    m_window->show();
    m_create->reset();
    m_create->show();
}

void tst_ChannelEditors::cleanup()
{
    ToastMessage::deleteInstance();
    m_window.reset();
    ContactSelect::deleteInstance();
    m_dir.reset();
}

void tst_ChannelEditors::fillAndGoOn(const QString &id)
{
    m_create->nameField()->setText(QStringLiteral("My News"));
    typeInto(m_create->idField(), id);
    m_create->setIdAvailability(answer(id, true));
    m_create->nextButton()->click();
    QTRY_COMPARE(m_create->pages()->currentIndex(), 1);
}

// Typed ids are lower-cased as they come; characters outside letters, digits, underscore
// and dot are refused at once and ask nothing; a valid id is checked 500 ms after the last
// key (the timer, fired here by hand), and one shorter than six characters gets its message
// then instead of a request.
void tst_ChannelEditors::idRules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("errorAtOnce");
    QTest::addColumn<QString>("errorAfterPause");
    QTest::addColumn<QStringList>("checked");
    QTest::newRow("capitals") << "MyChannel" << "mychannel" << "" << "" << QStringList{"mychannel"};
    QTest::newRow("underscore, dot, digit") << "my_channel.1" << "my_channel.1" << "" << "" << QStringList{"my_channel.1"};
    QTest::newRow("a blank") << "my channel" << "my channel" << "_Erorr: this ID is invalid"
                             << "_Erorr: this ID is invalid" << QStringList();
    QTest::newRow("five characters") << "abcde" << "abcde" << ""
                                     << "_Error: channel ID should not be less than 6 character" << QStringList();
}

void tst_ChannelEditors::idRules()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, errorAtOnce);
    QFETCH(QString, errorAfterPause);
    QFETCH(QStringList, checked);
    CommandRecorder commands(m_create);
    QTest::keyClicks(m_create->idField(), typed);
    QCOMPARE(m_create->idField()->text(), shown);
    QCOMPARE(m_create->idError(), errorAtOnce);
    QCOMPARE(m_create->idTimer()->interval(), 500);
    QCOMPARE(m_create->idTimer()->isActive(), errorAtOnce.isEmpty());
    QCOMPARE(commands.count(CMD_CheckChannelIdAvailability), 0);
    if (m_create->idTimer()->isActive())
        m_create->checkIDAvailability();
    QStringList asked;
    for (const QVariant &id : commands.payloads(CMD_CheckChannelIdAvailability))
        asked << id.toString();
    QCOMPARE(asked, checked);
    QCOMPARE(m_create->idError(), errorAfterPause);
    QCOMPARE(m_create->spinner()->isSpinning(), !checked.isEmpty());
}

// Only the answer for the id in the field counts: it stops the spinner and either lets
// "_Next" on (with a name) or shows the taken message; an answer for an earlier text
// changes nothing, and "_Next" without a name marks the name and stays.
void tst_ChannelEditors::availabilityAnswerCountsForTheFieldsIdOnly_data()
{
    QTest::addColumn<QString>("answeredId");
    QTest::addColumn<bool>("available");
    QTest::addColumn<bool>("named");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("spinning");
    QTest::addColumn<int>("page");
    QTest::newRow("free, named") << "abcdefg" << true << true << "" << false << 1;
    QTest::newRow("free, no name") << "abcdefg" << true << false << "" << false << 0;
    QTest::newRow("taken") << "abcdefg" << false << true << "_Error: this ID has already been registered"
                           << false << 0;
    QTest::newRow("stale answer") << "abcdef" << true << true << "" << true << 0;
}

void tst_ChannelEditors::availabilityAnswerCountsForTheFieldsIdOnly()
{
    QFETCH(QString, answeredId);
    QFETCH(bool, available);
    QFETCH(bool, named);
    QFETCH(QString, error);
    QFETCH(bool, spinning);
    QFETCH(int, page);
    if (named)
        m_create->nameField()->setText(QStringLiteral("My News"));
    QTest::keyClicks(m_create->idField(), QStringLiteral("abcdefg"));
    m_create->checkIDAvailability();
    m_create->setIdAvailability(answer(answeredId, available));
    QCOMPARE(m_create->idError(), error);
    QCOMPARE(m_create->spinner()->isSpinning(), spinning);
    m_create->nextButton()->click();
    QCOMPARE(m_create->nameField()->state(), named ? CustomLineEdit::kChanged : CustomLineEdit::kError);
    QTRY_COMPARE(m_create->pages()->currentIndex(), page);
    QCOMPARE(m_create->pages()->isSliding(), false);
}

// "_Create" without a picture sends at once one request of what the user confirmed:
// the owner's record (role 1, followed, members counted with the owner) and the picked
// members in the order of picking; then the popup closes.
void tst_ChannelEditors::createSendsWhatWasConfirmed_data()
{
    QTest::addColumn<QStringList>("picked");
    QTest::addColumn<bool>("replies");
    QTest::newRow("alone, no replies") << QStringList() << false;
    QTest::newRow("two members, replies") << QStringList{"u3", "u1"} << true;
}

void tst_ChannelEditors::createSendsWhatWasConfirmed()
{
    QFETCH(QStringList, picked);
    QFETCH(bool, replies);
    CommandRecorder commands(m_create);
    m_create->descriptionField()->setText(QStringLiteral("daily news"));
    m_create->replyAllowedBox()->setChecked(replies);
    fillAndGoOn(QStringLiteral("mynews"));
    for (const QString &id : picked)
        ContactSelect::instance()->iContactSelect(id);
    m_create->createButton()->click();

    QCOMPARE(commands.count(CMD_ChannelCreate), 1);
    const ChannelCreateRequest request = commands.last<ChannelCreateRequest>(CMD_ChannelCreate);
    const ChannelInfo info = request.info();
    QCOMPARE(info.channelID(), QStringLiteral("mynews"));
    QCOMPARE(info.name(), QStringLiteral("My News"));
    QCOMPARE(info.description(), QStringLiteral("daily news"));
    QCOMPARE(info.replyAllowed(), replies ? QStringLiteral("1") : QStringLiteral("0"));
    QCOMPARE(info.ownerUsername(), QStringLiteral("u_test"));
    QCOMPARE(info.myRole(), MemberRole::Owner);
    QCOMPARE(info.membersCount(), quint32(picked.size() + 1));
    QCOMPARE(info.followed(), QStringLiteral("1"));
    QVERIFY(info.avatarURL().isEmpty() && info.avatarThumbnailURL().isEmpty());
    QCOMPARE(request.members(), picked);
    QVERIFY(m_create->isHidden());
}

// With a picture the upload runs first (a second press starts no second one), its
// thumbnail a 156 x 156 JPEG of its own in the private folder; the request carries the
// stored file's addresses, and the thumbnail is gone once the picture is sent.
void tst_ChannelEditors::createUploadsThePictureFirst()
{
    UploadServer server;
    PictureDialog dialog;
    const QString picture = writePicture(m_dir->filePath(QStringLiteral("logo.png")), 300, 1);
    dialog.queued << picture;
    CommandRecorder commands(m_create);
    m_create->cameraButton()->clicked();
    QCOMPARE(thumbnails().size(), 1);
    const QImage thumbnail(QDir(UploadManager::thumbnailFolder()).filePath(thumbnails().first()), "JPG");
    QCOMPARE(thumbnail.size(), QSize(156, 156));
    fillAndGoOn(QStringLiteral("mynews"));

    m_create->createButton()->click();
    m_create->createButton()->click();
    QVERIFY(m_create->isUploading());
    QCOMPARE(commands.count(CMD_ChannelCreate), 0);
    QTRY_COMPARE_WITH_TIMEOUT(commands.count(CMD_ChannelCreate), 1, kUploadWaitMs);
    QCOMPARE(server.files.sessionsStarted(), 1);
    const FileUploadTestService::StoredFile stored = server.stored(picture);
    const ChannelInfo info = commands.last<ChannelCreateRequest>(CMD_ChannelCreate).info();
    QCOMPARE(info.avatarURL(), stored.fileUrl);
    QCOMPARE(info.avatarThumbnailURL(), stored.thumbnailUrl);
    QVERIFY(m_create->isHidden());
    QCOMPARE(thumbnails(), QStringList());
}

// A failed upload toasts and sends nothing; the picture stays chosen, so the next
// "_Create" uploads again and sends.
void tst_ChannelEditors::failedUploadSendsNothingAndKeepsThePicture()
{
    UploadServer server;
    PictureDialog dialog;
    const QString picture = writePicture(m_dir->filePath(QStringLiteral("logo.png")), 64, 2);
    dialog.queued << picture;
    for (int i = 0; i < 3; ++i)
        server.web.server.enqueue("/ru/start_session", ScriptedReply::json({{"ResultCode", 500}, {"ResultMessage", "no"}}));
    CommandRecorder commands(m_create);
    m_create->cameraButton()->clicked();
    fillAndGoOn(QStringLiteral("mynews"));
    m_create->createButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!m_create->isUploading(), kUploadWaitMs);
    QCOMPARE(ToastMessage::instance()->text(), QStringLiteral("_uploadingAvatarFailed"));
    QCOMPARE(commands.count(CMD_ChannelCreate), 0);
    QVERIFY(m_create->isVisible());

    m_create->createButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(commands.count(CMD_ChannelCreate), 1, kUploadWaitMs);
    QCOMPARE(commands.last<ChannelCreateRequest>(CMD_ChannelCreate).info().avatarURL(), server.stored(picture).fileUrl);
}

// A file that does not load as a picture toasts and is not kept: the camera icon stays,
// no thumbnail is written and "_Create" sends without uploading.
void tst_ChannelEditors::fileThatIsNoPictureIsRefused()
{
    PictureDialog dialog;
    const QString notes = m_dir->filePath(QStringLiteral("notes.png"));
    QFile file(notes);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    dialog.queued << notes;
    CommandRecorder commands(m_create);
    const QImage icon = m_create->cameraButton()->pixmap(Qt::ReturnByValue).toImage();
    m_create->cameraButton()->clicked();
    QCOMPARE(dialog.asked, 1);
    QCOMPARE(ToastMessage::instance()->text(), QStringLiteral("_uploadFileTypeNotSupported"));
    QCOMPARE(m_create->cameraButton()->pixmap(Qt::ReturnByValue).toImage(), icon);
    QCOMPARE(thumbnails(), QStringList());
    fillAndGoOn(QStringLiteral("mynews"));
    m_create->createButton()->click();
    QCOMPARE(commands.count(CMD_ChannelCreate), 1);
}

// "_Ignore" and the next opening leave page 0 with empty fields, the camera icon, an
// unticked box, no picture and an empty member choice.
void tst_ChannelEditors::reopeningStartsEmpty()
{
    PictureDialog dialog;
    dialog.queued << writePicture(m_dir->filePath(QStringLiteral("logo.png")), 64, 3);
    const QImage icon = m_create->cameraButton()->pixmap(Qt::ReturnByValue).toImage();
    m_create->cameraButton()->clicked();
    m_create->replyAllowedBox()->setChecked(true);
    fillAndGoOn(QStringLiteral("mynews"));
    ContactSelect::instance()->iContactSelect(QStringLiteral("u1"));
    m_create->backButton()->click();
    QTRY_COMPARE(m_create->pages()->currentIndex(), 0);
    QCOMPARE(ContactSelect::selectedContacts(), QList<QString>());
    m_create->ignoreButton()->click();
    QVERIFY(m_create->isHidden());

    CommandRecorder commands(m_create);
    m_create->reset();
    m_create->show();
    QCOMPARE(commands.count(CMD_GetSelectableContacts), 1);
    QCOMPARE(m_create->pages()->currentIndex(), 0);
    QVERIFY(m_create->nameField()->isEmpty());
    QVERIFY(m_create->descriptionField()->isEmpty());
    QVERIFY(m_create->idField()->isEmpty());
    QVERIFY(!m_create->replyAllowedBox()->isChecked());
    QCOMPARE(m_create->cameraButton()->pixmap(Qt::ReturnByValue).toImage(), icon);
    QCOMPARE(thumbnails(), QStringList());
    QCOMPARE(ContactSelect::instance()->parentWidget(), m_create->memberPage());
}

// "_Submit" sends one CMD_ChannelEdit only when a field changed, with the rest of the
// record as it was; it always closes and says so.
// At the size the popup shows at, the member page's caption follows the title at once,
// one line high, with the search field under it where the user sees it and can type; the
// contact list takes the rest of the page.
void tst_ChannelEditors::memberPageShowsCaptionAndSearchUnderTheTitle()
{
    m_window->setStyleSheet(ThemeHandler::instance()->styleSheet());
    fillAndGoOn(QStringLiteral("my_news"));
    m_create->resize(m_create->maximumSize());
    QTRY_VERIFY(!m_create->pages()->isSliding());
    QCoreApplication::processEvents();
    ContactSelect *picker = ContactSelect::instance();
    const QList<QLabel *> labels = m_create->memberPage()->findChildren<QLabel *>();
    const QLabel *caption = nullptr;
    for (const QLabel *label : labels) {
        if (label->text() == QLatin1String("_SelectionMess"))
            caption = label;
    }
    QVERIFY(caption);
    const QRect captionArea(caption->mapTo(m_create->memberPage(), QPoint(0, 0)), caption->size());
    QVERIFY2(captionArea.top() <= picker->y() + 2, qPrintable(QString::number(captionArea.top())));
    QVERIFY2(caption->height() <= caption->fontMetrics().height() + 4, qPrintable(QString::number(caption->height())));
    QLineEdit *search = picker->searchField();
    QVERIFY(search->isVisible());
    QVERIFY(!search->placeholderText().isEmpty());
    const QRect searchArea(search->mapTo(m_create->memberPage(), QPoint(0, 0)), search->size());
    QVERIFY2(m_create->memberPage()->rect().contains(searchArea), qPrintable(QStringLiteral("%1,%2 %3x%4")
             .arg(searchArea.x()).arg(searchArea.y()).arg(searchArea.width()).arg(searchArea.height())));
    QVERIFY(searchArea.top() < captionArea.bottom() + 60);
}

void tst_ChannelEditors::replyLabelStandsBesideItsBox_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << LanguageManager::kEnglishWord;
    QTest::newRow("Persian") << LanguageManager::kDefaultWord;
}

// The reply option reads as one control at the language's starting edge: the box paints its
// label at one end of its width and its square at the other, so it is no wider than its
// text and square need (before, it spanned the page and the Persian label stood some 240
// pixels from its square).
void tst_ChannelEditors::replyLabelStandsBesideItsBox()
{
    QFETCH(QString, language);
    Globals::mainSettingsInstance()->setLanguage(language);
    LanguageManager::instance()->initLanguage();
    const bool rightToLeft = language != LanguageManager::kEnglishWord;
    LanguageManager::setLayoutDirection(m_window.get());
    delete m_create;
    m_create = new CreateChannel(m_window.get());
    CreateChannel *create = m_create;
    create->reset();
    create->show();
    create->resize(create->maximumSize());
    Globals::mainSettingsInstance()->setLanguage(LanguageManager::kEnglishWord);
    LanguageManager::instance()->initLanguage();
    QTRY_VERIFY(create->replyAllowedBox()->isVisible());
    QCoreApplication::processEvents();
    const QtMaterialCheckBox *box = create->replyAllowedBox();
    QVERIFY2(box->width() <= box->sizeHint().width(),
             qPrintable(QStringLiteral("%1 > %2").arg(box->width()).arg(box->sizeHint().width())));
    // The same edge as the fields above it.
    const QWidget *page = create->idField()->parentWidget();
    const QRect field(create->idField()->mapTo(page, QPoint(0, 0)), create->idField()->size());
    const QRect area(box->mapTo(page, QPoint(0, 0)), box->size());
    if (rightToLeft)
        QVERIFY2(qAbs(area.right() - field.right()) <= 2, qPrintable(QStringLiteral("%1 %2").arg(area.right()).arg(field.right())));
    else
        QVERIFY2(qAbs(area.left() - field.left()) <= 2, qPrintable(QStringLiteral("%1 %2").arg(area.left()).arg(field.left())));
}

void tst_ChannelEditors::titlesStartOnTheReadingSideWithRoom_data()
{
    QTest::addColumn<bool>("editPopup");
    QTest::addColumn<bool>("rightToLeft");
    QTest::newRow("edit popup, English") << true << false;
    QTest::newRow("edit popup, Persian") << true << true;
    QTest::newRow("create member page, English") << false << false;
    QTest::newRow("create member page, Persian") << false << true;
}

// A popup's title starts where a line of the interface's language starts, with room
// between it and the box's edge; before, the edit popup's title stood on the right in
// English and the member page's touched the left edge.
void tst_ChannelEditors::titlesStartOnTheReadingSideWithRoom()
{
    QFETCH(bool, editPopup);
    QFETCH(bool, rightToLeft);
    m_window->setStyleSheet(ThemeHandler::instance()->styleSheet());
    // The popups take the interface language's direction when they are made.
    for (QWidget *each : {static_cast<QWidget *>(m_edit), static_cast<QWidget *>(m_create)})
        each->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    QWidget *popup = nullptr;
    QLabel *title = nullptr;
    if (editPopup) {
        m_create->hide();
        m_edit->setChannelData(channel(QStringLiteral("c1"), QStringLiteral("News")));
        m_edit->show();
        popup = m_edit;
        title = labelWithText(m_edit, QStringLiteral("_EditChannel"));
    } else {
        fillAndGoOn(QStringLiteral("my_news"));
        m_create->resize(m_create->maximumSize());
        QTRY_VERIFY(!m_create->pages()->isSliding());
        popup = m_create->memberPage();
        title = labelWithText(popup, QStringLiteral("_CreateChannel"));
    }
    QVERIFY(title);
    // A label lays out its text by the text's own direction: the title as the language
    // writes it, not its key.
    title->setText(rightToLeft ? (editPopup ? QStringLiteral("ویرایش کانال") : QStringLiteral("ایجاد کانال"))
                               : (editPopup ? QStringLiteral("Edit channel") : QStringLiteral("Create channel")));
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCoreApplication::processEvents();
    const QPair<int, int> ink = inkColumns(title, popup);
    QVERIFY(ink.first >= 0);
    const int room = 10;
    const QString where = QStringLiteral("title from %1 to %2 in %3").arg(ink.first).arg(ink.second).arg(popup->width());
    if (rightToLeft) {
        QVERIFY2(ink.second <= popup->width() - room && ink.first > popup->width() / 3, qPrintable(where));
    } else {
        QVERIFY2(ink.first >= room && ink.second < popup->width() * 2 / 3, qPrintable(where));
    }
}

void tst_ChannelEditors::editSendsOnlyChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("replies");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("description");
    QTest::newRow("untouched") << "" << false << "1" << "c1link" << "about News";
    QTest::newRow("replies unticked") << "replies" << true << "0" << "c1link" << "about News";
    QTest::newRow("link typed in capitals") << "link" << true << "1" << "newlink" << "about News";
    QTest::newRow("description back to its hint") << "description" << true << "1" << "c1link" << "";
}

void tst_ChannelEditors::editSendsOnlyChanges()
{
    QFETCH(QString, change);
    QFETCH(bool, sent);
    QFETCH(QString, replies);
    QFETCH(QString, link);
    QFETCH(QString, description);
    const ChannelInfo before = channel(QStringLiteral("c1"), QStringLiteral("News"));
    m_edit->setChannelData(before);
    m_edit->show();
    QVERIFY(m_edit->replyAllowedBox()->isChecked());
    QVERIFY(m_edit->submitButton()->isEnabled());
    CommandRecorder commands(m_edit);
    QSignalSpy hid(m_edit, &EditChannel::editChannelHid);
    if (change == QLatin1String("replies"))
        m_edit->replyAllowedBox()->setChecked(false);
    else if (change == QLatin1String("link"))
        typeInto(m_edit->linkField(), QStringLiteral("NewLink"));
    else if (change == QLatin1String("description"))
        m_edit->descriptionField()->clearText();
    QCOMPARE(m_edit->linkField()->text(), link);
    QVERIFY(m_edit->submitButton()->isEnabled());
    m_edit->submitButton()->click();

    QCOMPARE(commands.count(CMD_ChannelEdit), sent ? 1 : 0);
    QVERIFY(m_edit->isHidden());
    QCOMPARE(hid.count(), 1);
    if (!sent)
        return;
    const ChannelInfo edited = commands.last<ChannelInfo>(CMD_ChannelEdit);
    QCOMPARE(edited.channelID(), before.channelID());
    QCOMPARE(edited.name(), before.name());
    QCOMPARE(edited.avatarURL(), before.avatarURL());
    QCOMPARE(edited.replyAllowed(), replies);
    QCOMPARE(edited.link(), link);
    QCOMPARE(edited.description(), description);
}

void tst_ChannelEditors::enterInAFieldSubmitsTheEdit_data()
{
    QTest::addColumn<int>("field");
    QTest::newRow("in the link") << 0;
    QTest::newRow("in the description") << 1;
}

// Enter in a field of the channel editor submits it as its button does (it did nothing).
void tst_ChannelEditors::enterInAFieldSubmitsTheEdit()
{
    QFETCH(int, field);
    m_edit->setChannelData(channel(QStringLiteral("c1"), QStringLiteral("News")));
    m_edit->show();
    CommandRecorder commands(m_edit);
    m_edit->replyAllowedBox()->setChecked(false);
    QWidget *fields[] = {m_edit->linkField(), m_edit->descriptionField()};
    fields[field]->setFocus();
    QTest::keyClick(fields[field], Qt::Key_Return);
    QCOMPARE(commands.count(CMD_ChannelEdit), 1);
    QCOMPARE(commands.last<ChannelInfo>(CMD_ChannelEdit).replyAllowed(), QStringLiteral("0"));
}

// The link follows the id's characters: an invalid one shows its message and stops the
// timer; a short one disables "_Submit" at once and shows its message when the 2000 ms
// timer ends; six valid characters enable it at once.
void tst_ChannelEditors::linkRules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("timing");
    QTest::addColumn<QString>("errorAtOnce");
    QTest::addColumn<QString>("errorAfterPause");
    QTest::newRow("five characters") << "abcde" << false << true << ""
                                     << "_Error: channel link should not be less than 6 character";
    QTest::newRow("a blank") << "news room" << false << false << "_Erorr: this link is invalid"
                             << "_Erorr: this link is invalid";
    QTest::newRow("six characters") << "Abcdef" << true << false << "" << "";
}

void tst_ChannelEditors::linkRules()
{
    QFETCH(QString, typed);
    QFETCH(bool, enabled);
    QFETCH(bool, timing);
    QFETCH(QString, errorAtOnce);
    QFETCH(QString, errorAfterPause);
    m_edit->setChannelData(channel(QStringLiteral("c1"), QStringLiteral("News")));
    m_edit->show();
    CommandRecorder commands(m_edit);
    typeInto(m_edit->linkField(), typed);
    QCOMPARE(m_edit->submitButton()->isEnabled(), enabled);
    QCOMPARE(m_edit->errorLabel()->text(), errorAtOnce);
    QCOMPARE(m_edit->linkTimer()->interval(), 2000);
    QCOMPARE(m_edit->linkTimer()->isActive(), timing);
    if (timing)
        m_edit->checkIDAvailability();
    QCOMPARE(m_edit->errorLabel()->text(), errorAfterPause);
    QCOMPARE(commands.size(), 0);
}

// Two submits with pictures whose uploads overlap, for two channels: each upload's end
// sends its own channel's fields with its own picture, whatever the popup shows by then;
// a failed upload toasts and sends nothing.
void tst_ChannelEditors::overlappingEditUploadsKeepTheirChannels()
{
    UploadServer server;
    PictureDialog dialog;
    const QString news = writePicture(m_dir->filePath(QStringLiteral("news.png")), 200, 4);
    const QString sport = writePicture(m_dir->filePath(QStringLiteral("sport.png")), 220, 5);
    dialog.queued << news << sport;
    CommandRecorder commands(m_edit);

    m_edit->setChannelData(channel(QStringLiteral("c1"), QStringLiteral("News")));
    m_edit->show();
    m_edit->cameraButton()->clicked();
    m_edit->submitButton()->click();
    QVERIFY(m_edit->isHidden());
    m_edit->setChannelData(channel(QStringLiteral("c2"), QStringLiteral("Sport")));
    m_edit->show();
    m_edit->cameraButton()->clicked();
    m_edit->nameField()->setText(QStringLiteral("Sport Daily"));
    m_edit->submitButton()->click();
    QCOMPARE(commands.size(), 0);

    QTRY_COMPARE_WITH_TIMEOUT(commands.count(CMD_ChannelEdit), 2, kUploadWaitMs);
    QHash<QString, ChannelInfo> sent;
    for (const QVariant &payload : commands.payloads(CMD_ChannelEdit))
        sent.insert(payload.value<ChannelInfo>().channelID(), payload.value<ChannelInfo>());
    QCOMPARE(sent.value("c1").name(), QStringLiteral("News"));
    QCOMPARE(sent.value("c1").avatarURL(), server.stored(news).fileUrl);
    QCOMPARE(sent.value("c1").avatarThumbnailURL(), server.stored(news).thumbnailUrl);
    QCOMPARE(sent.value("c2").name(), QStringLiteral("Sport Daily"));
    QCOMPARE(sent.value("c2").avatarURL(), server.stored(sport).fileUrl);
    QVERIFY(server.stored(news).fileUrl != server.stored(sport).fileUrl);
    QTRY_COMPARE(thumbnails(), QStringList());

    // The next submit of the same popup, its upload refused by the server.
    for (int i = 0; i < 3; ++i)
        server.web.server.enqueue("/ru/start_session", ScriptedReply::json({{"ResultCode", 500}, {"ResultMessage", "no"}}));
    dialog.queued << news;
    m_edit->setChannelData(channel(QStringLiteral("c1"), QStringLiteral("News")));
    m_edit->cameraButton()->clicked();
    m_edit->submitButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(ToastMessage::instance()->text(), QStringLiteral("_NetWorkError"), kUploadWaitMs);
    QCOMPARE(commands.count(CMD_ChannelEdit), 2);
}

// The editor shown by the dialog layer, as its profile page shows it, has the keyboard in
// its name: letters typed at once land there. The layer gave the keyboard to the popup
// itself, and what was typed before a click went nowhere.
void tst_ChannelEditors::typingAtOnceGoesToTheName()
{
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_create->hide();
    m_edit->setChannelData(channel(QStringLiteral("c1"), QString()));
    QCOMPARE(typedAtOnce(m_window.get(), m_edit, m_edit->nameField(), QStringLiteral("xy")), QStringLiteral("xy"));
}

QTEST_MAIN(tst_ChannelEditors)
#include "tst_channeleditors.moc"
