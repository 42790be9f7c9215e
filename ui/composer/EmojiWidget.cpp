#include "composer/EmojiWidget.h"

#include "composer/EmojiButtonsPanel.h"
#include "kit/CustomScrollArea.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "platform/Logger.h"
#include "text/EmojiManager.h"

#include <QScrollBar>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

const QString kDatabaseName = QStringLiteral("emojiDataBase");
const QString kRecentsKey = QStringLiteral("recents");
const QChar kSeparator = QLatin1Char(',');
const QString kBackgroundColor = QStringLiteral("recycler_view_background_color");
constexpr int kWidth = 340;
constexpr int kHeight = 356;
constexpr int kCornerRadius = 5;

} // namespace

EmojiWidget::EmojiWidget(QWidget *parent)
    : QFrame(parent)
    , m_mainLayout(new QVBoxLayout(this))
    , m_scrollArea(new CustomScrollArea(this, true))
    , m_content(new QWidget)
    , m_contentLayout(new QVBoxLayout(m_content))
{
    m_db.setDBName(kDatabaseName, true);
    loadRecents();

    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    m_mainLayout->addWidget(m_scrollArea);
    m_scrollArea->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QPalette transparent(Qt::transparent);
    m_content->setPalette(transparent);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);
    m_contentLayout->setAlignment(Qt::AlignHCenter);
    LanguageManager::setLayoutDirection(this);
    m_scrollArea->setWidget(m_content);

    m_content->setFixedWidth(scale(kWidth));
    m_scrollArea->setFixedSize(scale(kWidth), scale(kHeight));
    // The picker is made with the main window, but its cells (1,800 emojis drawn, once the
    // emoji pages are loaded) wait for its first showing; until then the recent grid is empty.
    makeRecentPanel();
    m_recentPanel->hide();
    connect(m_scrollArea->verticalScrollBar(), &QAbstractSlider::valueChanged, this,
            &EmojiWidget::showSectionsInView);
}

void EmojiWidget::shortenBy(int pixels)
{
    m_scrollArea->setFixedSize(scale(kWidth), scale(kHeight) - pixels);
}

// The sections the view reaches are shown before it paints, with the cells of their rows in
// view; the others are hidden. Their places follow from the heights of the grids above them,
// which hold while they are hidden and before their cells are made, so this is right before
// any layout has run.
void EmojiWidget::showSectionsInView()
{
    const int viewTop = m_scrollArea->verticalScrollBar()->value();
    const int viewBottom = viewTop + m_scrollArea->maximumViewportSize().height();
    int top = m_recentPanel->isHidden() ? 0 : m_recentPanel->sizeHint().height();
    for (EmojiButtonsPanel *section : qAsConst(m_sections)) {
        const int bottom = top + section->sizeHint().height();
        const bool inView = top < viewBottom && bottom > viewTop;
        if (inView)
            section->makeRowsBetween(viewTop - top, viewBottom - top);
        section->setVisible(inView);
        top = bottom;
    }
}

EmojiWidget::~EmojiWidget() = default;

void EmojiWidget::buildSections()
{
    if (!m_sections.isEmpty())
        return;
    for (int category = EmojiManager::People; category < EmojiManager::SectionCount; ++category) {
        auto *panel = new EmojiButtonsPanel(m_content);
        panel->setCategory(category);
        // A section out of sight is hidden and keeps its room: showing the picker then
        // shows the cells in sight, not all 1,800 (each shown cell is an event or two).
        QSizePolicy policy = panel->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        panel->setSizePolicy(policy);
        m_contentLayout->addWidget(panel);
        connect(panel, &EmojiButtonsPanel::emojiClicked, this, &EmojiWidget::emojiClicked);
        m_sections << panel;
    }
}

void EmojiWidget::showEvent(QShowEvent *event)
{
    // The picker fills the panel before it opens; a panel shown otherwise fills itself here.
    if (m_sections.isEmpty())
        refreshRecentPanel();
    QFrame::showEvent(event);
}

void EmojiWidget::loadRecents()
{
    QString stored;
    if (m_db.getString(kRecentsKey, stored))
        m_recents = stored.split(kSeparator, Qt::SkipEmptyParts);
}

void EmojiWidget::storeRecents()
{
    if (!m_db.isOpened())
        return;
    if (!m_db.putString(kRecentsKey, m_recents.join(kSeparator)))
        KLOG(Logger::Warning, QStringLiteral("the recent emojis could not be stored"));
}

void EmojiWidget::makeRecentPanel()
{
    m_recentPanel = new EmojiButtonsPanel(m_content);
    m_contentLayout->addWidget(m_recentPanel);
    m_recentPanel->setTitle(EmojiManager::Recent);
    connect(m_recentPanel, &EmojiButtonsPanel::emojiClicked, this, &EmojiWidget::emojiClicked);
}

void EmojiWidget::refreshRecentPanel()
{
    buildSections();
    if (m_recents.isEmpty()) {
        m_recentPanel->hide();
        showSectionsInView();
        return;
    }
    m_recentPanel->setRecentEmojis(m_recents);
    m_recentPanel->show();
    showSectionsInView();
}

void EmojiWidget::showPanel()
{
    refreshRecentPanel();
    show();
}

void EmojiWidget::emojiClicked(const QString &string)
{
    m_recents.removeAll(string);
    m_recents.prepend(string);
    while (m_recents.size() > kMaxRecents)
        m_recents.removeLast();
    storeRecents();
    emit addTag(string);
}

// The store is closed and its folder gone; the list in memory goes with it, so that what
// the next user of this run sees is not the last one's.
void EmojiWidget::removeDB()
{
    m_db.remove();
    m_recents.clear();
}

void EmojiWidget::keyPressEvent(QKeyEvent *e)
{
    emit keyPressed(e);
}

void EmojiWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QPainterPath path;
    path.addRoundedRect(rect(), scale(kCornerRadius), scale(kCornerRadius));
    painter.fillPath(path, ThemeHandler::instance()->getColor(kBackgroundColor));
}
