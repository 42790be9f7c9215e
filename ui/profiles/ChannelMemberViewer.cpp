/*
 * Fills and runs the popup that lists a channel's followers. Listed rows are kept in m_rows by
 * username and in m_listed in order of arrival, while the column holds those on show. Scrolling
 * near the end sets m_loading and emits scrolledToEnd, and addMembers clears it when the page
 * comes. Role switches and removals go out as signals; updateMemberRole and removeMember apply the
 * answers. Hiding drops the rows and the paging state, so the first page has to be asked for again
 * at each opening.
 */
#include "profiles/ChannelMemberViewer.h"

#include "kit/CustomScrollArea.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/GraphicalSpacerWidget.h"
#include "kit/LanguageManager.h"
#include "kit/RowColumn.h"
#include "kit/SearchBar.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "profiles/ChannelMember.h"
#include "profiles/EditorLook.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>

namespace {

const QSize kMaximumSize(360, 550);
const int kBlockMargin = 18;
const int kBlockVerticalMargin = 10;
const int kCornerRadius = 10;
// Less than this many rows left below the visible part asks for the next page.
const double kRowsLeftForNextPage = 1.5;
// Marks a row whose removal has been asked for but not confirmed. The row is out of the column but
// still in m_listed, and searchMember skips it by this mark; otherwise the next keystroke would
// bring it back.
const char kRemovedProperty[] = "removedMember";

QHBoxLayout *block(int margin, int verticalMargin)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(scale(margin), scale(verticalMargin), scale(margin), scale(verticalMargin));
    return row;
}

} // namespace

// The row height comes in already scaled and is used as it is, while the margins and the maximum
// size are scaled here.
ChannelMemberViewer::ChannelMemberViewer(int rowHeight, QWidget *parent)
    : AbstractPopUp(parent)
    , m_rowHeight(rowHeight)
{
    LanguageManager::setLayoutDirection(this);
    setMaximumSize(scale(kMaximumSize));
    const QFont font = Fonts::getFont(NORMAL_FONT_SIZE, false);

    m_title = EditorLook::plainLabel(tr("_ChannelFollowers"), "PrimaryColoredText", this);
    m_title->setFont(EditorLook::titleFont());
    // AlignAbsolute keeps the title on the right in both directions: without it Qt swaps left and
    // right in a right-to-left layout.
    m_title->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_title->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    m_title->adjustSize();

    m_search = new SearchBar(this);
    m_search->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_search, &SearchBar::textChanged, this, &ChannelMemberViewer::searchMember);
    m_search->hide();

    m_scrollArea = new CustomScrollArea(this, true);
    // The popup keeps its height and the rows scroll in it.
    m_scrollArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    m_content = new RowColumn(m_scrollArea, ChannelMember::slotHeight(m_rowHeight));
    m_scrollArea->setWidgetResizable(false);
    m_scrollArea->setWidget(m_content);
    // Not resized by its area, the column takes the view's width itself: left at its own
    // width of nothing, it would list every row and show none.
    connect(m_scrollArea, &CustomScrollArea::resized, m_content,
            [this] { m_content->setFixedWidth(m_scrollArea->viewport()->width()); });
    followScrolling();

    m_confirm = EditorLook::actionButton(tr("_Confirm"), this);
    m_confirm->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_confirm->setFont(font);
    connect(m_confirm, &QAbstractButton::clicked, this, &ChannelMemberViewer::confirmClicked);

    auto *top = new QVBoxLayout;
    top->setContentsMargins(scale(kBlockMargin), scale(kBlockVerticalMargin), scale(kBlockMargin),
                            scale(kBlockVerticalMargin));
    top->addWidget(m_title);
    top->addWidget(m_search);
    QHBoxLayout *bottom = block(kBlockMargin, kBlockVerticalMargin);
    bottom->addWidget(m_confirm, 0, Qt::AlignRight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(new GraphicalSpacerWidget(this));
    layout->addWidget(m_scrollArea);
    layout->addWidget(new GraphicalSpacerWidget(this));
    layout->addLayout(bottom);

    m_noteBox = new QWidget(m_content);
    m_note = EditorLook::plainLabel(QString(), "SecondaryColoredText", m_noteBox);
    m_note->setFont(font);
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setWordWrap(true);
    m_retry = EditorLook::actionButton(tr("_TryAgain"), m_noteBox);
    m_retry->setFont(font);
    m_retry->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_retry, &QAbstractButton::clicked, this, [this] {
        // Loading goes up first: it hides the retry key, so a second click cannot ask for the same
        // page twice.
        showNote(Note::Loading);
        emit retryRequested();
    });
    auto *noteLayout = new QVBoxLayout(m_noteBox);
    noteLayout->setContentsMargins(scale(kBlockMargin), 0, scale(kBlockMargin), 0);
    noteLayout->setSpacing(0);
    noteLayout->addWidget(m_note);
    noteLayout->addWidget(m_retry, 0, Qt::AlignHCenter | Qt::AlignTop);
    m_noteBox->hide();
    m_content->setHeader(m_noteBox);

    installEventFilter(this);
    updateTitle();
}

void ChannelMemberViewer::setMembersCount(int count)
{
    m_membersCount = count;
    updateTitle();
}

void ChannelMemberViewer::setMyRole(int role)
{
    m_myRole = role;
}

void ChannelMemberViewer::updateTitle()
{
    // A right-to-left mark closes the Persian title: the count's brackets then belong to
    // the Persian text and are drawn facing the right way, "(۲)" rather than ")۲(".
    const QString end = LanguageManager::instance()->language() == LanguageManager::Persian ? QString(QChar(0x200F))
                                                                                           : QString();
    m_title->setText(tr("_ChannelFollowers") + QStringLiteral(" (") + QString::number(m_membersCount)
                     + QLatin1Char(')') + end);
    m_title->adjustSize();
}

void ChannelMemberViewer::showNote(Note note)
{
    static const QHash<int, const char *> kTexts = {
        {int(Note::Loading), QT_TR_NOOP("_LoadingFollowers")},
        {int(Note::NoFollowers), QT_TR_NOOP("_NoFollowers")},
        {int(Note::Failed), QT_TR_NOOP("_FollowersFailed")},
        {int(Note::NotFound), QT_TR_NOOP("_notFound")},
    };
    m_note->setText(note == Note::None ? QString() : tr(kTexts.value(int(note))));
    m_retry->setVisible(note == Note::Failed);
    // The retry key stands under the words, in a second line of the row's height.
    m_noteBox->setFixedHeight(note == Note::Failed ? 2 * m_rowHeight : m_rowHeight);
    m_noteBox->setVisible(note != Note::None);
    m_content->settle();
}

// Called by the constructor and again at each opening, because addMembers cuts the connection once
// every member is listed. UniqueConnection makes the repeat harmless; without it one move of the
// bar would run sliderValueChanged twice.
void ChannelMemberViewer::followScrolling()
{
    connect(m_scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &ChannelMemberViewer::sliderValueChanged, Qt::UniqueConnection);
}

void ChannelMemberViewer::addMembers(ChannelMembersReply page)
{
    const QList<ChannelMemberProfile> members = page.members();
    for (const ChannelMemberProfile &member : members) {
        auto *row = new ChannelMember(member, m_myRole, m_rowHeight, m_content);
        row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_content->appendRow(row);
        connect(row, &ChannelMember::contextMenuVisibled, this, &ChannelMemberViewer::setContextMenuVisibled);
        connect(row, &ChannelMember::changeMemberRole, this,
                qOverload<ChannelMemberProfile>(&ChannelMemberViewer::changeMemberRole));
        connect(row, &ChannelMember::deleteMember, this, &ChannelMemberViewer::deleteMember);
        connect(row, &ChannelMember::openProfile, this, &ChannelMemberViewer::openProfile);
        row->installEventFilter(this);
            // A second row of the same member replaces the first in the table.
        if (ChannelMember *earlier = m_rows.value(member.username())) {
            m_content->removeRow(earlier);
            m_listed.removeOne(earlier);
            earlier->deleteLater();
        }
        // Insert overwrites the entry for a username, so the earlier row has to be looked up and
        // taken out before this; afterwards no lookup by name would reach it.
        m_rows.insert(member.username(), row);
        m_listed << row;
        ++m_rowCount;
    }
    m_loading = false;
    // A search under way keeps its own note; otherwise an empty first page says so.
    if (m_search->text().isEmpty())
        showNote(m_rowCount == 0 ? Note::NoFollowers : Note::None);
    // Every member is listed: nothing more to ask for until the list opens again.
    if (m_rowCount >= m_membersCount)
        disconnect(m_scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this,
                   &ChannelMemberViewer::sliderValueChanged);
}

void ChannelMemberViewer::pageFailed()
{
    // The scroll trigger stays held: the retry key alone asks again.
    showNote(Note::Failed);
}

void ChannelMemberViewer::updateMemberRole(ChannelMemberRole record)
{
    if (ChannelMember *row = m_rows.value(record.username()))
        row->setRole(record.role());
}

// The row that deleteMember took off the column is still in m_rows, which is how the answer finds
// it here. Taking it also drops the entry, so a second answer for the same name returns early and
// does not lower the count again.
void ChannelMemberViewer::removeMember(ChannelMemberRole record)
{
    ChannelMember *row = m_rows.take(record.username());
    if (!row)
        return;
    m_content->removeRow(row);
    m_listed.removeOne(row);
    row->deleteLater();
    m_membersCount = qMax(0, m_membersCount - 1);
    updateTitle();
}

// Rebuilds the column from m_listed, so matches keep the order the members came in, which the hash
// cannot give. Both sides are lowered: "AL" finds "Sally". An empty text is contained in every
// name, so clearing the search brings back all rows but those awaiting removal.
void ChannelMemberViewer::searchMember(QString text)
{
    const QString needle = text.toLower();
    QVector<QWidget *> shown;
    for (ChannelMember *row : m_listed) {
        if (!row->property(kRemovedProperty).toBool() && row->name().toLower().contains(needle))
            shown << row;
    }
    m_content->setRows(shown);
    showNote(shown.isEmpty() && !m_listed.isEmpty() ? Note::NotFound : Note::None);
}

void ChannelMemberViewer::setContextMenuVisibled()
{
    m_contextMenuShown = true;
}

// Shares its name with the signal it emits; the argument type tells them apart, so connections to
// either need qOverload. Admin gives Member, while Member and Visitor give Admin. The row keeps
// its look until updateMemberRole, and the channel id is left for the receiver to fill in.
void ChannelMemberViewer::changeMemberRole(ChannelMemberProfile p)
{
    MemberRole::Type newRole;
    switch (p.role()) {
    case MemberRole::Admin:
        newRole = MemberRole::Member;
        break;
    case MemberRole::Member:
    case MemberRole::Visitor:
        newRole = MemberRole::Admin;
        break;
    default:
        // Neither the owner nor a member without a role is switched.
        return;
    }
    ChannelMemberRole record;
    record.setUsername(p.username());
    record.setRole(newRole);
    emit changeMemberRole(record);
}

void ChannelMemberViewer::deleteMember(ChannelMemberProfile p)
{
    ChannelMemberRole record;
    record.setUsername(p.username());
    record.setRole(p.role());
    // The row is looked up after this signal: a receiver that confirmed the removal within the
    // call would already have taken it out of m_rows.
    emit deleteMemberSignal(record);
    // Gone from sight at once; the row itself goes when the removal is confirmed.
    if (ChannelMember *row = m_rows.value(p.username())) {
        row->setProperty(kRemovedProperty, true);
        m_content->removeRow(row);
    }
}

void ChannelMemberViewer::confirmClicked()
{
    hide();
}

// What is left is the distance the bar can still travel. With rows of 60 the limit is 1.5 * 60 =
// 90: at a maximum of 1000, value 905 leaves 95 and does nothing, while 911 leaves 89 and asks.
// m_loading is set before the signal, so further moves stay quiet until addMembers or hiding
// clears it.
void ChannelMemberViewer::sliderValueChanged(int value)
{
    if (m_loading)
        return;
    const int left = m_scrollArea->verticalScrollBar()->maximum() - value;
    if (kRowsLeftForNextPage * m_rowHeight > left) {
        m_loading = true;
        emit scrolledToEnd();
    }
}

// Hiding runs hideEvent while the row that sent this signal is still emitting it, which is why the
// rows there go by deleteLater and not by a plain delete.
void ChannelMemberViewer::openProfile(QString id)
{
    emit command(CMD_UserOpenProfile, QVariant(id));
    hide();
}

// Swallows one release after a context menu and then clears the flag, so the next click works as
// usual. It sees releases on the popup and on its rows, since both have this filter installed.
bool ChannelMemberViewer::eventFilter(QObject *watched, QEvent *event)
{
    // The click that closes a row's context menu must not also open a profile.
    if (event->type() == QEvent::MouseButtonRelease && m_contextMenuShown) {
        m_contextMenuShown = false;
        return true;
    }
    return AbstractPopUp::eventFilter(watched, event);
}

void ChannelMemberViewer::paintEvent(QPaintEvent *)
{
    paintCard(kCornerRadius);
}

void ChannelMemberViewer::showEvent(QShowEvent *event)
{
    AbstractPopUp::showEvent(event);
    // Clearing can run searchMember, which sets a note of its own, so the opening note is chosen
    // last.
    m_search->clear();
    m_search->focusInput();
    followScrolling();
    // Opened empty: the first page is on its way.
    showNote(m_listed.isEmpty() ? Note::Loading : Note::None);
}

// The rows stay alive until control is back in the event loop, so the column can still let go of
// them in setRows. Both containers are emptied as well, since they would otherwise keep pointers
// to deleted rows.
void ChannelMemberViewer::hideEvent(QHideEvent *event)
{
    for (ChannelMember *row : qAsConst(m_listed))
        row->deleteLater();
    m_content->setRows({});
    m_listed.clear();
    m_rows.clear();
    m_rowCount = 0;
    m_loading = false;
    showNote(Note::None);
    AbstractPopUp::hideEvent(event);
}
