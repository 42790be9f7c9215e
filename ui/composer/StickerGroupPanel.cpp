#include "composer/StickerGroupPanel.h"

#include "composer/StickerItemWidget.h"
#include "kit/Fonts.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialIconButton.h"
#include "kit/material/QtMaterialRole.h"
#include "platform/Logger.h"

#include <QGridLayout>
#include <QLabel>

namespace {

const QString kDeleteIcon = QStringLiteral(":/Images/ic_action_delete_blue.png");
// The version every sticker of the picker is sent with.
const QString kSentVersion = QStringLiteral("1");
constexpr int kTitleFontSize = 20;
constexpr int kTitleHeight = 40;
constexpr int kDeleteSize = 25;
// The title spans the first four sheet columns, the remove button sits in the fifth.
constexpr int kTitleColumns = 4;
constexpr int kSheetColumns = 5;
// More rows than any package sheet has; a place further down is a broken description.
constexpr int kMaxSheetRows = 256;

// The sticker lies on the package sheet: within its five columns and a sane number of rows.
// A grid place from a broken description would otherwise make the grid allocate rows by
// the billion, or float the cell over the title.
bool fitsSheet(const StickerItem &item)
{
    const auto fits = [](int first, int span, int count) {
        return first >= 0 && first < count && span >= 1 && span <= count - first;
    };
    return fits(item.xAxis(), item.horSpan(), kSheetColumns) && fits(item.yAxis(), item.verSpan(), kMaxSheetRows);
}

} // namespace

StickerGroupPanel::StickerGroupPanel(QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
    , m_deleteButton(new QtMaterialIconButton(kDeleteIcon, this))
    , m_grid(new QGridLayout(this))
{
    m_title->setObjectName(QStringLiteral("PrimaryColoredText"));
    m_title->setFont(Fonts::getFont(scale(kTitleFontSize), false));
    m_title->setMinimumHeight(scale(kTitleHeight));
    // A package title comes from the package's author: shown as it is written, never as markup.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_deleteButton->setRole(QtMaterialRole::Primary);
    m_deleteButton->setIconSize(QSize(scale(kDeleteSize), scale(kDeleteSize)));
    m_deleteButton->setFixedSize(scale(kDeleteSize), scale(kDeleteSize));
    connect(m_deleteButton, &QAbstractButton::clicked, this, &StickerGroupPanel::removeClicked);
    m_grid->setAlignment(Qt::AlignCenter);
    m_grid->setSpacing(0);
    m_grid->setContentsMargins(0, 0, 0, 0);
    // The title leads the row and the remove button ends it, in the tab's direction.
    m_grid->addWidget(m_title, 0, 0, 1, kTitleColumns, Qt::AlignLeading | Qt::AlignVCenter);
    m_grid->addWidget(m_deleteButton, 0, kTitleColumns, Qt::AlignRight | Qt::AlignVCenter);
}

void StickerGroupPanel::setStickerGroup(const StickerGroup &group)
{
    m_group = group;
    if (m_group.version() != kSentVersion)
        m_group.setVersion(kSentVersion);
    m_title->setText(m_group.name());
    const QMap<QString, StickerItem> items = m_group.stickerItems();
    for (const StickerItem &item : items) {
        if (!fitsSheet(item)) {
            KLOG(Logger::Warning, QStringLiteral("refused the place of sticker %1 of package %2")
                                      .arg(item.stickerNumber(), m_group.packageNumber()));
            continue;
        }
        auto *cell = new StickerItemWidget(m_group.packageNumber(), item);
        connect(cell, &StickerItemWidget::clicked, this, &StickerGroupPanel::stickerItemClicked);
        m_grid->addWidget(cell, item.yAxis() + 1, item.xAxis(), item.verSpan(), item.horSpan(), Qt::AlignCenter);
    }
}

void StickerGroupPanel::stickerItemClicked(const QString &number)
{
    emit sendSticker(m_group.packageNumber(), number, m_group.version());
}

void StickerGroupPanel::removeClicked()
{
    emit removeStickerPackage(m_group.packageNumber());
}
