/*
 * Builds a card of header, contact list and footer, and relays calls between it and the contacts
 * area through a set of std::function hooks. One set serves every instance and has to be in place
 * before the constructor runs, which takes the list from it and subscribes to its clicks. Later
 * calls look their hook up each time and do nothing when it is empty. The add-contact popup and
 * the layer it is shown on are made on the first press of the add button, so code that touches
 * them must allow for null.
 */
#include "profiles/ContactTabWidget.h"

#include "kit/DialogManager.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/SearchBar.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialIconButton.h"

#include <QBoxLayout>
#include <QLabel>

namespace {

const char kAddIcon[] = ":/Images/ic_add_contact.png";
const QSize kSize(360, 550);
const int kTitleFontSize = 27;
const int kTitleWeight = 75;
const int kSearchHeight = 32;
const int kIconSize = 24;
const int kPrimaryRole = 1;
const int kCornerRadius = 10;

// A local static is built on the first call, so the set exists even when the initialisation of
// another static object asks for it.
ContactTabWidget::Hooks &hooks()
{
    static ContactTabWidget::Hooks s_hooks;
    return s_hooks;
}

} // namespace

// Replaces the whole set, so a hook left out of value becomes empty. A tab already built keeps the
// list it took in its constructor.
void ContactTabWidget::setHooks(const Hooks &value)
{
    hooks() = value;
}

ContactTabWidget::ContactTabWidget(QWidget *parent)
    : AbstractPopUp(parent)
    , m_size(scale(kSize))
    , m_searchBar(new SearchBar(this))
    , m_addButton(new QtMaterialIconButton(QLatin1String(kAddIcon), this))
    , m_closeButton(new QtMaterialFlatButton(tr("_Close"), kPrimaryRole, this))
{
    QFont titleFont = Fonts::getEngNumFont(scale(kTitleFontSize), false);
    titleFont.setWeight(kTitleWeight);

    auto *header = new QWidget(this);
    auto *title = new QLabel(tr("_Contacts"), header);
    title->setFont(titleFont);
    title->setObjectName(QStringLiteral("PrimaryColoredText"));
    m_searchBar->setParent(header);
    m_searchBar->setFixedHeight(scale(kSearchHeight));
    m_searchBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_addButton->setParent(header);
    m_addButton->setIconSize(scale(QSize(kIconSize, kIconSize)));
    m_addButton->setRole(kPrimaryRole);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(m_searchBar);
    searchRow->addWidget(m_addButton);
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(0, 5, 0, 0);
    headerLayout->addWidget(title);
    headerLayout->addLayout(searchRow);
    connect(m_searchBar, &SearchBar::textChanged, this, &ContactTabWidget::searchText);
    connect(m_addButton, &QAbstractButton::clicked, this, &ContactTabWidget::addContactClicked);

    auto *footer = new QWidget(this);
    m_closeButton->setParent(footer);
    m_closeButton->setContentsMargins(scale(10), scale(5), scale(10), scale(5));
    m_closeButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    m_closeButton->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    auto *footerLayout = new QHBoxLayout(footer);
    // AlignAbsolute stops Qt from turning AlignLeft into right in a right-to-left layout; the
    // order of the row itself is still mirrored there.
    footerLayout->addWidget(m_closeButton, 0, Qt::AlignLeft | Qt::AlignAbsolute);
    footerLayout->addStretch();
    connect(m_closeButton, &QAbstractButton::clicked, this, &QWidget::hide);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(header);
    const Hooks &h = hooks();
    if (h.list) {
        QWidget *list = h.list();
        list->setParent(this);
        // The new search bar starts empty, so a filter still set on the list is cleared to match
        // it.
        if (h.clearSearch)
            h.clearSearch();
        // Passing this as the receiver ties the subscription to the tab's life, which the lambda
        // needs because it captures this.
        if (h.onContactClicked)
            h.onContactClicked(this, [this](const Contact &c) { onContactClicked(c); });
        layout->addWidget(list);
    } else {
        // Without a list the stretch takes its place and keeps the footer at the bottom.
        layout->addStretch();
    }
    layout->addWidget(footer);
    initSize();
}

void ContactTabWidget::setContactList(QHash<QString, Contact> contacts)
{
    if (hooks().setContactList)
        hooks().setContactList(contacts);
}

void ContactTabWidget::searchText(QString text)
{
    if (hooks().searchString)
        hooks().searchString(text);
}

void ContactTabWidget::onContactClicked(Contact contact)
{
    // Hidden first, so the profile opens as the only popup.
    hide();
    emit contactClicked(contact);
}

void ContactTabWidget::showContactTab()
{
    m_searchBar->clear();
}

void ContactTabWidget::addContactClicked()
{
    // One popup and one layer for the run: a new pair on every press was never freed.
    if (!m_dialogHost) {
        m_dialogHost = new DialogManager(this);
        // The layer darkens the card only: over its rounded corners the window's own
        // darkening shows already, and a square layer made them black.
        m_dialogHost->setCornerRadius(scale(kCornerRadius));
        m_dialogHost->hide();
    }
    // The QPointer turns null if the popup is destroyed elsewhere, and the next press then makes a
    // new one. Leaving early below keeps the hidden layer for a later press.
    if (!m_addContactPopup) {
        if (!hooks().createAddContact)
            return;
        m_addContactPopup = hooks().createAddContact(
            this, [this](Command c, const QVariant &value) { emit command(c, value); });
        if (!m_addContactPopup)
            return;
    }
    m_dialogHost->showDialog(m_addContactPopup);
}

void ContactTabWidget::addContact(Contact contact)
{
    if (hooks().addContact)
        hooks().addContact(contact);
}

void ContactTabWidget::removeContact(QString number)
{
    if (hooks().removeContact)
        hooks().removeContact(number);
}

// Sets an upper limit only: a layout or parent may still make the tab smaller than the scaled 360
// by 550.
void ContactTabWidget::initSize()
{
    setMaximumSize(m_size);
}

// Resize events reach this before the add button was ever pressed, when there is no layer yet.
void ContactTabWidget::arrangeDManager()
{
    if (m_dialogHost)
        m_dialogHost->arrangeDialog();
}

void ContactTabWidget::paintEvent(QPaintEvent *)
{
    paintCard(kCornerRadius);
}

void ContactTabWidget::resizeEvent(QResizeEvent *event)
{
    AbstractPopUp::resizeEvent(event);
    arrangeDManager();
}
