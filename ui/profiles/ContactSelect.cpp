/*
 * Lets the user pick contacts from a name-sorted list with a search field, showing each chosen one
 * as a chip in front of that field. Rows report clicks to iContactSelect and iContactUnselect,
 * which keep the chosen ids, their chips and the counter in step; chips and Backspace undo a
 * choice by the same path. Searching hides rows and rebuilds m_visible, the list that arrow keys
 * and scrolling index into. One shared instance serves its users, and hiding it resets choice,
 * search and hover, so the choice has to be read before that.
 */
#include "profiles/ContactSelect.h"

#include "kit/CustomScrollArea.h"
#include "kit/FlowLayout.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/GraphicalSpacerWidget.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "profiles/IContact.h"
#include "profiles/SelectedContact.h"
#include "runtime/Globals.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

const char kBoardName[] = "contactBoard";
const char kHover[] = "IContactHover";
const char kNoHover[] = "IContactNoHover";
const char kBackgroundColor[] = "recycler_view_background_color";
const int kRowHeight = 60;
const int kFlowAnimationMs = 200;
const int kChipBoxWidth = 360;
const int kChipBoxHeight = 80;
const int kFlowMargin = 2;
// The flow insets each line by its margin and one spacing on both sides.
const int kFlowSpacing = 5;
const int kSearchHeight = 30;

// A QPointer turns null when the widget is destroyed, also by a parent that owned it, so
// instance() then makes a new picker instead of returning a dead one.
QPointer<ContactSelect> s_instance;

QString sortKey(const IContact *row)
{
    // Lower case so that capitals do not split the order: compared as they stand, "Bob" would come
    // before "anna", since capital letters have the smaller codes.
    return row->name().toLower();
}

// The text must stand whole within one field, in any case: "ann" finds the first name "Joanna",
// but a first and a last name typed together match only if a single field holds both.
bool matches(const Contact &contact, const QString &text)
{
    if (text.isEmpty())
        return true;
    for (const QString &field : {contact.firstName(), contact.lastName(), contact.nickname(),
                                 contact.memberID()}) {
        if (field.contains(text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QWidget *transparentBoard(QWidget *parent)
{
    auto *board = new QWidget(parent);
    board->setObjectName(QLatin1String(kBoardName));
    // QScrollArea turns on background filling for the widget it is given. The transparent window
    // colour keeps that fill from covering what lies behind the board.
    QPalette palette = board->palette();
    palette.setColor(QPalette::Window, Qt::transparent);
    board->setPalette(palette);
    return board;
}

} // namespace

ContactSelect *ContactSelect::instance()
{
    if (!s_instance)
        s_instance = new ContactSelect;
    return s_instance;
}

void ContactSelect::deleteInstance()
{
    // Deleting null does nothing, so this may be called without a picker. The pointer clears
    // itself, and the next instance() starts afresh.
    delete s_instance.data();
}

ContactSelect::ContactSelect()
    : QWidget(nullptr)
    , m_rowHeight(scale(kRowHeight))
    , m_counter(new QLabel(this))
    , m_chipBox(new CustomScrollArea(this, true))
    , m_search(new QLineEdit(this))
    , m_notFound(new QLabel(tr("_notFound"), this))
    , m_list(new CustomScrollArea(this, true))
{
    const QFont font = Fonts::getFont(NORMAL_FONT_SIZE, false);
    // A search that matches nobody says so where the rows would be.
    m_notFound->setObjectName(QStringLiteral("SecondaryColoredText"));
    m_notFound->setFont(font);
    m_notFound->setAlignment(Qt::AlignCenter);
    m_notFound->setContentsMargins(0, scale(kSearchHeight), 0, 0);
    m_notFound->hide();
    auto *caption = new QLabel(tr("_SelectionMess"), this);
    for (QLabel *label : {caption, m_counter}) {
        label->setObjectName(QStringLiteral("SecondaryColoredText"));
        label->setFont(font);
        // AlignAbsolute keeps the text at the right of its label in right-to-left languages too,
        // where Qt would otherwise mirror AlignRight.
        label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        // One line high: the room a tall page leaves is the list's.
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    auto *captionRow = new QHBoxLayout;
    captionRow->setSpacing(scale(2));
    // Room on both sides: the caption starts on the reading side of either language.
    captionRow->setContentsMargins(scale(18), 0, scale(18), 0);
    captionRow->addWidget(caption);
    captionRow->addWidget(m_counter);
    captionRow->addStretch();

    m_chipBox->setFixedSize(scale(kChipBoxWidth), scale(kChipBoxHeight));
    // Neither scroll area takes the focus, so typing and the arrow keys stay with the search
    // field, whose events searchKey handles.
    m_chipBox->setFocusPolicy(Qt::NoFocus);
    m_chipBoard = transparentBoard(m_chipBox);
    m_flow = new FlowLayout(m_chipBoard, scale(kFlowMargin), scale(kFlowSpacing), scale(10));
    // The program's search field, a line of its own under the chips: the whole width of the
    // box's view (less its scroll bar, see eventFilter), not a word's width after the last chip.
    m_search->setObjectName(QStringLiteral("ContactSearchField"));
    m_search->setFixedHeight(scale(kSearchHeight));
    // Installed before the board goes into the resizable box, so that its first resize already
    // sets the search field's width.
    m_chipBoard->installEventFilter(this);
    m_search->setFont(font);
    m_search->setPlaceholderText(tr("_SearchContacts"));
    m_flow->addWidget(m_search);
    m_chipBox->setWidget(m_chipBoard);
    m_chipBox->setWidgetResizable(true);
    connect(m_chipBox->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &ContactSelect::changeScrollArea);
    connect(m_search, &QLineEdit::textChanged, this, &ContactSelect::searchString);
    m_search->installEventFilter(this);

    m_list->setFocusPolicy(Qt::NoFocus);
    // The list takes the height the picker has instead of its content's, so it scrolls
    // and only the rows in view are painted.
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    m_listBoard = transparentBoard(m_list);
    m_listLayout = new QVBoxLayout(m_listBoard);
    // No spacing or margins, and rows of one fixed height: eventFilter finds the row under the
    // pointer by dividing by that height, which a gap between rows would throw off.
    m_listLayout->setSpacing(0);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setAlignment(Qt::AlignTop);
    m_list->setWidget(m_listBoard);
    m_list->setWidgetResizable(true);
    m_listBoard->installEventFilter(this);
    m_listBoard->setMouseTracking(true);

    // Kept for pages that may offer them; no page shows them today.
    m_invite = new QtMaterialFlatButton(tr("_Invite"), this);
    m_ignore = new QtMaterialFlatButton(tr("_Ignore"), this);
    m_invite->hide();
    m_ignore->hide();
    connect(m_invite, &QAbstractButton::clicked, this, &ContactSelect::inviteClicked);
    connect(m_ignore, &QAbstractButton::clicked, this, &ContactSelect::ignorClicked);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(m_ignore);
    buttonRow->addWidget(m_invite);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(captionRow);
    layout->addSpacing(scale(5));
    layout->addWidget(m_chipBox);
    layout->addWidget(new GraphicalSpacerWidget(this));
    layout->addWidget(m_notFound);
    layout->addWidget(m_list, 1);
    layout->addWidget(new GraphicalSpacerWidget(this));
    layout->addLayout(buttonRow);
}

// Replaces everything, the current choice included. The hash must be keyed by member id, since a
// search looks up each row's contact in it by the row's id. It is taken by value, so removing the
// viewer's own entry leaves the caller's hash alone.
void ContactSelect::setContacts(QHash<QString, Contact> contacts)
{
    ContactSelect *picker = instance();
    // A second list replaces the first: one row per contact, never two.
    picker->clearRows();
    contacts.remove(Globals::userName());
    // Set after clearRows, which empties it, and before addRows, whose closing search hides a row
    // that has no entry here.
    picker->m_contacts = contacts;
    picker->addRows(contacts.values());
}

// Merges where setContacts replaces: known contacts keep their row and any choice, new ones are
// added, and contacts absent from the argument stay in the list.
void ContactSelect::updateContacts(QHash<QString, Contact> contacts)
{
    ContactSelect *picker = instance();
    contacts.remove(Globals::userName());
    QList<Contact> fresh;
    for (auto it = contacts.cbegin(); it != contacts.cend(); ++it) {
        if (IContact *row = picker->m_rows.value(it.key())) {
            row->setContact(it.value());
            picker->placeRow(row);
        } else {
            // Entered before addRows for the same reason as in setContacts.
            picker->m_contacts.insert(it.key(), it.value());
            fresh.append(it.value());
        }
    }
    picker->addRows(fresh);
}

QList<QString> ContactSelect::selectedContacts()
{
    // Ids in the order they were chosen. Asking does not create a picker; without one the list is
    // empty.
    return s_instance ? s_instance->m_chosen : QList<QString>();
}

QList<SelectedContact *> ContactSelect::chips() const
{
    QList<SelectedContact *> result;
    // m_chosen gives the order of choosing; m_chips only finds the chip for an id.
    for (const QString &id : m_chosen)
        result.append(m_chips.value(id));
    return result;
}

void ContactSelect::clearRows()
{
    // Must come first, as it still touches the rows and chips. It also fills m_visible with all
    // rows, so that list has to be cleared after the rows are deleted.
    reset();
    qDeleteAll(m_sorted);
    m_sorted.clear();
    m_sortKeys.clear();
    m_rows.clear();
    m_visible.clear();
    m_focused = nullptr;
    m_contacts.clear();
}

void ContactSelect::addRows(const QList<Contact> &contacts)
{
    if (contacts.isEmpty())
        return;
    QList<IContact *> fresh;
    fresh.reserve(contacts.size());
    // Holds back repainting while many rows go in. The early return above stands before this line,
    // so updates are always turned on again at the end.
    m_listBoard->setUpdatesEnabled(false);
    for (const Contact &contact : contacts) {
        auto *row = new IContact(m_listBoard);
        connect(row, &IContact::select, this, &ContactSelect::iContactSelect);
        connect(row, &IContact::unSelect, this, &ContactSelect::iContactUnselect);
        connect(row, &IContact::mouseHover, this, &ContactSelect::changeFocusIContacts);
        row->setContact(contact);
        row->setFixedHeight(m_rowHeight);
        m_rows.insert(contact.memberID(), row);
        fresh.append(row);
    }
    // In name order first, so that inserting a whole list mostly appends.
    std::stable_sort(fresh.begin(), fresh.end(),
                     [](IContact *a, IContact *b) { return sortKey(a) < sortKey(b); });
    for (IContact *row : fresh)
        insertSorted(row);
    // Runs the current search over the enlarged list, so new rows obey the filter and enter
    // m_visible in their sorted place.
    searchString(m_search->text());
    m_listBoard->setUpdatesEnabled(true);
}

// Keeps m_sorted, m_sortKeys and the layout in step: one index must mean the same row in all
// three. With the keys anna, bob, cara a second bob goes in at 1 and dan at 3.
void ContactSelect::insertSorted(IContact *row)
{
    const QString key = sortKey(row);
    // The first row whose name is not smaller: a new row goes before its equals.
    const int index = int(std::lower_bound(m_sortKeys.cbegin(), m_sortKeys.cend(), key)
                          - m_sortKeys.cbegin());
    m_sortKeys.insert(index, key);
    m_sorted.insert(index, row);
    m_listLayout->insertWidget(index, row);
}

void ContactSelect::placeRow(IContact *row)
{
    const int index = int(m_sorted.indexOf(row));
    // Nothing moves when the row is not listed or its key is unchanged, for instance when only the
    // case of the name differs.
    if (index < 0 || m_sortKeys.at(index) == sortKey(row))
        return;
    // A renamed contact moves to the place of its new name.
    m_sorted.removeAt(index);
    m_sortKeys.removeAt(index);
    // Taken out of all three lists before insertSorted looks for the new place, so the old entry
    // does not count. Renaming bob to zed among anna, bob, cara leaves anna and cara, and the row
    // goes in at 2.
    m_listLayout->removeWidget(row);
    insertSorted(row);
    searchString(m_search->text());
}

void ContactSelect::updateCounter()
{
    m_counter->setText(m_chosenCount > 0 ? QStringLiteral("(%1/%2)").arg(m_chosenCount).arg(kMaximum)
                                         : QString());
}

void ContactSelect::searchString(QString str)
{
    QScrollBar *bar = m_chipBox->verticalScrollBar();
    // The search field is the last item of the flow, so the bottom of the chip box is where the
    // user is typing.
    bar->setValue(bar->maximum());
    m_visible.clear();
    for (IContact *row : qAsConst(m_sorted)) {
        const auto contact = m_contacts.constFind(row->id());
        const bool match = contact != m_contacts.cend() && matches(contact.value(), str);
        // isHidden() tells the row's own setting, while isVisible() would be false for each row as
        // long as the picker itself is not on screen. Rows already in the right state are left
        // alone, which spares layout work on a keystroke.
        if (match != !row->isHidden())
            row->setVisible(match);
        if (match)
            m_visible.append(row);
    }
    m_notFound->setVisible(!str.isEmpty() && m_visible.isEmpty());
}

void ContactSelect::iContactSelect(QString id)
{
    IContact *row = m_rows.value(id);
    // A second report for a chosen id is ignored, so a contact never gets two chips.
    if (!row || m_chosen.contains(id))
        return;
    m_chosen.append(id);
    ++m_chosenCount;
    updateCounter();
    auto *chip = new SelectedContact(m_chipBoard);
    connect(chip, &SelectedContact::onClick, this, &ContactSelect::selectedContactClicked);
    chip->setContact(row);
    m_chips.insert(id, chip);
    // Marked before the flow grows, so that the range change which follows scrolls to the new
    // chip.
    m_lastAddedChip = chip;
    // The search field stays the last item of the flow.
    m_flow->removeWidget(m_search);
    m_flow->addWidget(chip);
    m_flow->addWidget(m_search);
    // Clearing a typed text emits textChanged, which runs the search again and brings all rows
    // back for the next choice.
    m_search->clear();
}

void ContactSelect::iContactUnselect(QString id)
{
    // Callers may reach this twice for one removal, directly and through the row's unSelect
    // signal; the second call ends here.
    if (!m_chosen.contains(id))
        return;
    m_chosen.removeAll(id);
    m_chosenCount = m_chosenCount <= 1 ? 0 : m_chosenCount - 1;
    updateCounter();
    SelectedContact *chip = m_chips.take(id);
    // Keeps the range change caused by the removal from scrolling to the bottom, and leaves no
    // pointer to a chip about to go.
    m_lastAddedChip = nullptr;
    if (chip) {
        // Must run while the chip is still in the flow and has its place; afterwards there would
        // be nothing to scroll to.
        m_chipBox->ensureWidgetVisible(chip, 50, 50);
        m_flow->removeWidget(chip);
        chip->hide();
        // Not deleted at once, since the call may come from this chip's own onClick signal. It is
        // hidden meanwhile, so it does not linger on screen.
        chip->deleteLater();
    }
}

void ContactSelect::ignorClicked()
{
    emit closeWindow();
    reset();
    hide();
}

void ContactSelect::inviteClicked()
{
    // Sent before reset(), which empties m_chosen. The receiver gets a copy, which stays whole
    // even if a slot resets the picker.
    emit inviteList(QList<QString>(m_chosen));
    reset();
    hide();
}

// The box can scroll to a new chip only once the layout has enlarged the range, which is when this
// signal comes. It acts once per added chip, so later range changes leave the user's position
// alone.
void ContactSelect::changeScrollArea(int, int)
{
    if (!m_lastAddedChip)
        return;
    QScrollBar *bar = m_chipBox->verticalScrollBar();
    bar->setValue(bar->maximum());
    m_lastAddedChip = nullptr;
}

// Only takes the hover off the previous row; moveFocus and eventFilter set it on the new row
// themselves just before calling.
void ContactSelect::changeFocusIContacts(IContact *icontact)
{
    if (m_focused && m_focused != icontact)
        m_focused->setState(QLatin1String(kNoHover));
    m_focused = icontact;
}

void ContactSelect::selectedContactClicked(QString id)
{
    if (IContact *row = m_rows.value(id))
        row->clearSelection();
    iContactUnselect(id);
}

void ContactSelect::reset()
{
    // Emptied before the rows are cleared: should clearSelection make a row emit unSelect,
    // iContactUnselect finds no such id and returns.
    m_chosen.clear();
    m_chosenCount = 0;
    updateCounter();
    m_search->setText(QString());
    // Done even though the line above may run a search: setText on an already empty field emits
    // nothing.
    for (IContact *row : qAsConst(m_sorted)) {
        if (row->isHidden())
            row->show();
        row->clearSelection();
    }
    m_visible = m_sorted;
    for (SelectedContact *chip : qAsConst(m_chips)) {
        m_flow->removeWidget(chip);
        delete chip;
    }
    m_chips.clear();
    m_lastAddedChip = nullptr;
    // Chips are placed without animation until showEvent sets the duration again.
    m_flow->setAnimationDuration(0);
    m_list->verticalScrollBar()->setValue(0);
    if (m_focused)
        m_focused->setState(QLatin1String(kNoHover));
    m_focused = nullptr;
    m_hoverFollowsMouse = true;
}

// Only the sign of step counts, and there is no wrapping. With nothing focused, Down takes the
// first row and Up does nothing; on the last row Down does nothing. A focused row that the search
// has hidden has index -1, so Down starts again at the first visible row.
void ContactSelect::moveFocus(int step)
{
    // Set before the scrolling below: that moves the board, and its Move event would otherwise
    // hand the hover to the row under the pointer. It also lets Enter choose the row.
    m_hoverFollowsMouse = false;
    const int index = m_focused ? int(m_visible.indexOf(m_focused)) : -1;
    int target;
    if (step > 0)
        target = !m_focused ? 0 : (index == m_visible.size() - 1 ? -1 : index + 1);
    else
        target = (!m_focused || index < 1) ? -1 : index - 1;
    if (target < 0 || target >= m_visible.size())
        return;
    IContact *row = m_visible.at(target);
    row->setState(QLatin1String(kHover));
    changeFocusIContacts(row);
    m_list->ensureWidgetVisible(row, 0, 0);
}

bool ContactSelect::searchKey(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Backspace:
        // Backspace removes the last chosen contact only when there is no text left to delete. The
        // key still goes on to the field, which has nothing to do with it then.
        if (m_search->text().isEmpty() && !m_chosen.isEmpty()) {
            const QString id = m_chosen.last();
            if (IContact *row = m_rows.value(id))
                row->toggle();
            iContactUnselect(id);
            m_flow->update();
        }
        return false;
    case Qt::Key_Tab:
        // Consumed, so Tab does not carry the focus out of the field.
        return true;
    case Qt::Key_Down:
        moveFocus(1);
        return true;
    case Qt::Key_Up:
        moveFocus(-1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A row the arrows walked to is chosen here, and that Enter is the picker's. A row
        // that only has the pointer over it (the one just clicked) is left as it is: that
        // Enter goes on to the page, whose Create then takes the choice as the user sees it.
        if (m_focused && !m_hoverFollowsMouse) {
            m_focused->toggle();
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool ContactSelect::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress)
        return searchKey(static_cast<QKeyEvent *>(event));
    // The width left between the flow's insets: where scale() changes nothing, a board 360 wide
    // gives 360 - 2 * (2 + 5) = 346.
    if (watched == m_chipBoard && event->type() == QEvent::Resize)
        m_search->setFixedWidth(m_chipBoard->width() - 2 * (scale(kFlowMargin) + scale(kFlowSpacing)));
    if (watched == m_listBoard) {
        switch (event->type()) {
        case QEvent::Wheel:
            // Turning the wheel gives the hover back to the pointer after the arrow keys had it,
            // before the scroll moves the board.
            m_hoverFollowsMouse = true;
            break;
        // Scrolling moves the board under a still pointer, so the row below it has to be worked
        // out here. Hidden rows take no room, so the quotient indexes m_visible: with rows 60
        // high, y = 130 is index 2. Beneath the last row the index is out of range and nothing
        // changes.
        case QEvent::Move: {
            const QPoint cursor = m_listBoard->mapFromGlobal(QCursor::pos());
            if (m_hoverFollowsMouse && m_listBoard->rect().contains(cursor)
                && m_listBoard->childAt(cursor) != m_focused) {
                const int index = cursor.y() / m_rowHeight;
                if (index >= 0 && index < m_visible.size()) {
                    m_visible.at(index)->setState(QLatin1String(kHover));
                    changeFocusIContacts(m_visible.at(index));
                }
            }
            break;
        }
        case QEvent::Leave:
            if (m_focused)
                m_focused->setState(QLatin1String(kNoHover));
            m_focused = nullptr;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ContactSelect::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The colour is looked up at each paint and not stored, so a repaint picks up the theme's
    // current one.
    painter.fillRect(rect(), ThemeHandler::instance()->getColor(QLatin1String(kBackgroundColor)));
}

void ContactSelect::showEvent(QShowEvent *event)
{
    m_search->setFocus(Qt::OtherFocusReason);
    // Turned on only now, so chips added while the picker is shown glide into place; reset() turns
    // it off.
    m_flow->setAnimationDuration(kFlowAnimationMs);
    QWidget::showEvent(event);
}

void ContactSelect::hideEvent(QHideEvent *event)
{
    // Whoever needs the choice must read selectedContacts() before the picker is hidden, as it is
    // empty afterwards.
    reset();
    QWidget::hideEvent(event);
}
