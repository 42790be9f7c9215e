#include "composer/StickersWidget.h"

#include "composer/StickerGroupPanel.h"
#include "composer/StickerGroupSelectorWidget.h"
#include "kit/CustomScrollArea.h"
#include "kit/Fonts.h"
#include "kit/LanguageManager.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialRole.h"

#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 340;
// The frame's 400, less the tab header and its gap (44) and the package row (40).
constexpr int kListMinimumHeight = 316;
constexpr int kSelectorMinimumHeight = 40;
constexpr int kFontSize = 21;
constexpr int kMarketGap = 5;

} // namespace

StickersWidget::StickersWidget(QWidget *parent)
    : QWidget(parent)
    , m_scrollArea(new CustomScrollArea(this, true))
    , m_content(new QWidget)
    , m_contentLayout(new QVBoxLayout(m_content))
    , m_selector(new StickerGroupSelectorWidget(this))
    , m_mainLayout(new QVBoxLayout(this))
    , m_noStickersLabel(new QLabel(this))
    , m_marketButton(new QtMaterialFlatButton(this))
{
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);

    m_noStickersLabel->setObjectName(QStringLiteral("PrimaryColoredText"));
    m_noStickersLabel->setFont(Fonts::getFont(scale(kFontSize), false));
    m_noStickersLabel->setText(tr("_noStickersFound"));
    // The note and the button below it sit together in the middle of the empty tab.
    m_mainLayout->addWidget(m_noStickersLabel, 1, Qt::AlignHCenter | Qt::AlignBottom);
    m_mainLayout->addSpacerItem(new QSpacerItem(1, scale(kMarketGap), QSizePolicy::Fixed, QSizePolicy::Fixed));

    m_marketButton->setText(tr("_StickerMarket"));
    m_marketButton->setFont(Fonts::getFont(scale(kFontSize), false));
    m_marketButton->setRole(QtMaterialRole::Primary);
    m_marketButton->setOverlayStyle(QtMaterialFlatButton::TintedOverlay);
    m_marketButton->setContentsMargins(scale(10), scale(5), scale(10), scale(5));
    m_marketButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    connect(m_marketButton, &QAbstractButton::clicked, this, &StickersWidget::showStickerMarket);
    m_mainLayout->addWidget(m_marketButton, 1, Qt::AlignHCenter | Qt::AlignTop);

    // The packages' sheets read as the interface does: left to right in English, right to
    // left in Persian, whatever the picker's own direction.
    LanguageManager::setLayoutDirection(this);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setMinimumSize(scale(kWidth), scale(kListMinimumHeight));
    m_scrollArea->setStyleSheet(QStringLiteral("background: transparent"));
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);
    // A few packages stand from the top, each at its own height; spread over a tall list they
    // would float in its middle with their cells pulled apart.
    m_contentLayout->setAlignment(Qt::AlignTop);
    m_scrollArea->setWidget(m_content);
    m_mainLayout->addWidget(m_scrollArea, 1, Qt::AlignTop);

    m_selector->setMinimumSize(scale(kWidth), scale(kSelectorMinimumHeight));
    m_selector->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    m_mainLayout->addWidget(m_selector, 0, Qt::AlignBottom);
    connect(m_selector, &StickerGroupSelectorWidget::packageButtonClicked, this,
            &StickersWidget::packageButtonClicked);
}

void StickersWidget::showUp()
{
    if (m_firstTimeShowingUp) {
        m_firstTimeShowingUp = false;
        emit requestInstalledStickersList();
    }
    updateVisibility();
    show();
}

void StickersWidget::updateVisibility()
{
    const bool hasPackages = !m_panels.isEmpty();
    m_scrollArea->setVisible(hasPackages);
    m_selector->setVisible(hasPackages);
    m_noStickersLabel->setVisible(!hasPackages);
    m_marketButton->setVisible(!hasPackages);
}

QSize StickersWidget::sizeHint() const
{
    return QSize(scale(kWidth), scale(kListMinimumHeight + kSelectorMinimumHeight) - m_shortenedBy);
}

void StickersWidget::shortenBy(int pixels)
{
    m_shortenedBy = pixels;
    m_scrollArea->setMinimumSize(scale(kWidth), scale(kListMinimumHeight) - pixels);
    updateGeometry();
}

void StickersWidget::showStickerMarket()
{
    emit stickerMarketRequested();
}

void StickersWidget::setStickersList(const QList<StickerGroup> &list)
{
    for (const StickerGroup &group : list)
        addPackage(group);
}

void StickersWidget::addPackage(const StickerGroup &group)
{
    const QString id = group.packageNumber();
    if (m_panels.contains(id))
        return;
    auto *panel = new StickerGroupPanel(m_content);
    panel->setStickerGroup(group);
    m_panels.insert(id, panel);
    m_contentLayout->addWidget(panel, 0);
    m_selector->addButton(id, group.thumbnailPath());
    connect(panel, &StickerGroupPanel::sendSticker, this, &StickersWidget::sendSticker);
    connect(panel, &StickerGroupPanel::removeStickerPackage, this, &StickersWidget::removeStickerPackage);
    updateVisibility();
}

// The grid goes at once with its signals cut, so a click already on its way reaches nothing;
// the object itself is deleted later, outside any of its own handlers.
void StickersWidget::removePackage(const QString &packageId)
{
    if (StickerGroupPanel *panel = m_panels.take(packageId)) {
        panel->hide();
        m_contentLayout->removeWidget(panel);
        panel->setParent(nullptr);
        panel->disconnect();
        panel->blockSignals(true);
        panel->deleteLater();
        m_selector->removeButton(packageId);
    }
    updateVisibility();
}

void StickersWidget::packageButtonClicked(const QString &id)
{
    StickerGroupPanel *panel = m_panels.value(id);
    if (!panel)
        return;
    QScrollBar *bar = m_scrollArea->verticalScrollBar();
    bar->setValue(bar->maximum());
    m_scrollArea->ensureWidgetVisible(panel->title(), 0, 0);
}
