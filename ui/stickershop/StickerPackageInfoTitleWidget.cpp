/*
 * Lays out the title row: the title label, a stretch, then the back button, whose click is passed
 * on as `backClicked`. The row itself hides nothing; the page connected to that signal does.
 */
#include "stickershop/StickerPackageInfoTitleWidget.h"

#include "stickershop/StickerStoreLook.h"
#include "kit/LanguageManager.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialIconButton.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

constexpr int kBackIconSide = 45;

} // namespace

StickerPackageInfoTitleWidget::StickerPackageInfoTitleWidget(QWidget *parent)
    : QFrame(parent)
    , m_title(new QLabel(this))
    , m_backButton(nullptr)
{
    setObjectName(QStringLiteral("StickerPackageInfoTitleWidget"));
    setFixedHeight(scale(kBaseHeight));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(scale(5), scale(5), scale(10), scale(5));
    LanguageManager::setLayoutDirection(this);
    // Created only after the layout direction is set, because the arrow icon is picked from
    // `layoutDirection()`.
    m_backButton = new QtMaterialIconButton(LanguageManager::backArrowIcon(layoutDirection()), this);

    StickerStoreLook::styleTitle(m_title);
    m_backButton->setIconSize(QSize(scale(kBackIconSide), scale(kBackIconSide)));
    StickerStoreLook::styleBarButton(m_backButton);
    connect(m_backButton, &QAbstractButton::clicked, this, &StickerPackageInfoTitleWidget::backClicked);

    layout->addWidget(m_title);
    // Takes the free width, which keeps the button at the far end however short the title is.
    layout->addStretch();
    layout->addWidget(m_backButton);
}

void StickerPackageInfoTitleWidget::setTitle(const QString &title)
{
    m_title->setText(title);
}

void StickerPackageInfoTitleWidget::clearTitle()
{
    m_title->clear();
}
