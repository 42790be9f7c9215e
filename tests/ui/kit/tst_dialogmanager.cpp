#include "kit/AbstractPopUp.h"
#include "kit/DialogManager.h"
#include "support/WidgetPixels.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A page that records the clicks that reach it.
class Page : public QWidget
{
public:
    int releases = 0;

protected:
    void mouseReleaseEvent(QMouseEvent *) override { ++releases; }
};

} // namespace

class tst_DialogManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showCoversPageAndCentresPopup();
    void clickBesideClosesOnlyWhenClosable_data();
    void clickBesideClosesOnlyWhenClosable();
    void escapeClosesAndOtherKeysStop_data();
    void escapeClosesAndOtherKeysStop();
    void popupHidingItselfClosesDialog();
    void resizesKeepPopupCentred();
    void showingTwiceConnectsOnce();
    void dimDarkensPage();
    void dimFollowsRoundedCorners();
    void heldPopupOutlivesHost();

private:
    std::unique_ptr<Page> m_page;
    DialogManager *m_dialog = nullptr;
    QPointer<AbstractPopUp> m_popup;
};

void tst_DialogManager::init()
{
    m_page = std::make_unique<Page>();
    m_page->resize(400, 300);
    m_page->setFocusPolicy(Qt::StrongFocus);
    m_dialog = new DialogManager(m_page.get());
    m_dialog->hide();
    m_popup = new AbstractPopUp;
    m_popup->setFocusPolicy(Qt::StrongFocus);
    m_popup->resize(100, 80);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowActive(m_page.get()));
}

void tst_DialogManager::cleanup()
{
    m_page.reset();
    delete m_popup.data();
}

// Showing a popup covers the whole page with the layer, takes the popup in as its child,
// centres it and gives it the focus.
void tst_DialogManager::showCoversPageAndCentresPopup()
{
    m_dialog->showDialog(m_popup);
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(m_dialog->geometry(), QRect(0, 0, 400, 300));
    QCOMPARE(m_popup->parentWidget(), m_dialog);
    QCOMPARE(m_popup->pos(), QPoint(150, 110));
    QVERIFY(m_popup->hasFocus());
}

void tst_DialogManager::clickBesideClosesOnlyWhenClosable_data()
{
    QTest::addColumn<bool>("closable");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("closes");
    QTest::newRow("left click, closable") << true << int(Qt::LeftButton) << true;
    QTest::newRow("left click, not closable") << false << int(Qt::LeftButton) << false;
    QTest::newRow("right click") << true << int(Qt::RightButton) << false;
}

// A left click beside the popup closes the dialog while it is closable and gives the
// focus back to the page; no click on the dark area ever reaches the page.
void tst_DialogManager::clickBesideClosesOnlyWhenClosable()
{
    QFETCH(bool, closable);
    QFETCH(int, button);
    QFETCH(bool, closes);
    m_dialog->setClosable(closable);
    m_dialog->showDialog(m_popup);
    QTest::mouseClick(m_dialog, Qt::MouseButton(button), Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(m_dialog->isHidden(), closes);
    QCOMPARE(m_popup->isHidden(), closes);
    QCOMPARE(m_dialog->popup() == nullptr, closes);
    QCOMPARE(m_page->releases, 0);
    if (closes)
        QVERIFY(m_page->hasFocus());

    QTest::mouseClick(m_popup, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(m_dialog->isHidden(), closes);
}

void tst_DialogManager::escapeClosesAndOtherKeysStop_data()
{
    QTest::addColumn<bool>("closable");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Escape, closable") << true << int(Qt::Key_Escape) << true;
    QTest::newRow("Escape, not closable") << false << int(Qt::Key_Escape) << false;
    QTest::newRow("another key") << true << int(Qt::Key_A) << false;
}

// Escape pressed in the popup travels up to the layer and closes it while closable; the
// layer swallows every key that reaches it, so none reaches the page.
void tst_DialogManager::escapeClosesAndOtherKeysStop()
{
    QFETCH(bool, closable);
    QFETCH(int, key);
    QFETCH(bool, closes);
    m_dialog->setClosable(closable);
    m_dialog->showDialog(m_popup);
    QTest::keyClick(m_popup, Qt::Key(key));
    QCOMPARE(m_dialog->isHidden(), closes);
    QCOMPARE(m_popup->isHidden(), closes);
    QCOMPARE(m_dialog->popup() == nullptr, closes);
}

// A popup that hides itself (its own buttons) closes the dialog and releases it, hidden,
// as the layer's child.
void tst_DialogManager::popupHidingItselfClosesDialog()
{
    m_dialog->showDialog(m_popup);
    m_popup->hide();
    QVERIFY(m_dialog->isHidden());
    QCOMPARE(m_dialog->popup(), nullptr);
    QCOMPARE(m_popup->parentWidget(), m_dialog);
    QVERIFY(m_page->hasFocus());
}

// Resizing the page (forwarded by the host) keeps the layer over it and the popup
// centred; a popup resized by itself is centred again; a popup wider than the page
// overhangs it evenly.
void tst_DialogManager::resizesKeepPopupCentred()
{
    m_dialog->showDialog(m_popup);
    m_page->resize(600, 500);
    m_dialog->arrangeDialog();
    QCOMPARE(m_dialog->geometry(), QRect(0, 0, 600, 500));
    QCOMPARE(m_popup->pos(), QPoint(250, 210));

    m_popup->resize(700, 100);
    QCOMPARE(m_popup->pos(), QPoint(-50, 200));
}

// Showing the same popup twice leaves one connection of each signal: one hide closes the
// dialog once and leaves it closed.
void tst_DialogManager::showingTwiceConnectsOnce()
{
    m_dialog->showDialog(m_popup);
    m_dialog->showDialog(m_popup);
    m_popup->hide();
    QVERIFY(m_dialog->isHidden());
    m_dialog->showDialog(m_popup);
    QVERIFY(m_dialog->isVisible());
    QVERIFY(m_popup->isVisible());
}

// The layer darkens the page with black at 0.7, so the page shows through at 30 %.
void tst_DialogManager::dimDarkensPage()
{
    m_dialog->showDialog(m_popup);
    const QColor dim = WidgetPixels::render(*m_dialog).pixelColor(5, 5);
    QCOMPARE(dim.rgb() & 0xffffff, 0u);
    QVERIFY2(qAbs(dim.alpha() - 178) <= 1, qPrintable(QString::number(dim.alpha())));
}

// Over a page with rounded corners the layer darkens the page and leaves the corners
// beside it alone: dark squares would stand out over the window's own darkening.
void tst_DialogManager::dimFollowsRoundedCorners()
{
    m_dialog->setCornerRadius(10);
    m_dialog->showDialog(m_popup);
    const QImage layer = WidgetPixels::render(*m_dialog);
    QCOMPARE(layer.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(layer.pixelColor(layer.width() - 1, layer.height() - 1).alpha(), 0);
    QVERIFY(qAbs(layer.pixelColor(10, 10).alpha() - 178) <= 1);
    QVERIFY(qAbs(layer.pixelColor(0, layer.height() / 2).alpha() - 178) <= 1);
}

// A host destroyed while its dialog holds a popup leaves the popup alive, hidden and
// without a parent, for its owner to show elsewhere or delete.
void tst_DialogManager::heldPopupOutlivesHost()
{
    QWidget window;
    auto *host = new QWidget(&window);
    auto *dialog = new DialogManager(host);
    dialog->hide();
    window.show();
    dialog->showDialog(m_popup);
    QPointer<AbstractPopUp> popup = m_popup;
    delete host;
    QVERIFY(!popup.isNull());
    QVERIFY(popup->isHidden());
    QCOMPARE(popup->parentWidget(), nullptr);
}

QTEST_MAIN(tst_DialogManager)
#include "tst_dialogmanager.moc"
