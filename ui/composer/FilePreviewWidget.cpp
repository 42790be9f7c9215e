/*
 * Builds a fixed-size row from member labels and layouts and fills it once setFileName is given a
 * path. The path is kept exactly as given and comes back in removeFile when the delete button is
 * clicked, so the receiver can look the row up by it. The row deletes nothing itself and stays
 * until its owner takes it away. Pointer enter and leave events do no more than show and hide the
 * button.
 */
#include "composer/FilePreviewWidget.h"

#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialIconButton.h"
#include "kit/material/QtMaterialRole.h"
#include "runtime/Formatters.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

namespace {

constexpr int kWidth = 380;
constexpr int kHeight = 60;
constexpr int kCornerRadius = 10;
constexpr int kBadgeSide = 50;
constexpr int kDeleteSide = 16;
const char kBackgroundColor[] = "recycler_view_background_color";
const QString kDeleteIcon = QStringLiteral(":/Images/ic_delete.png");

// Plain text keeps a file name that contains markup, such as "<b>a</b>.txt", from being rendered
// as rich text.
void setUpTextLabel(QLabel *label, const QString &objectName)
{
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(objectName);
    LanguageManager::setLabelAlignment(label);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    label->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
}

} // namespace

FilePreviewWidget::FilePreviewWidget(QWidget *parent)
    : QWidget(parent), m_outer(this), m_badge(this), m_name(this), m_size(this)
{
    LanguageManager::setLayoutDirection(this);
    setFixedSize(scale(kWidth), scale(kHeight));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_outer.setContentsMargins(5, 5, 5, 5);
    m_outer.setSpacing(1);
    m_outer.addLayout(&m_row);

    const int badge = scale(kBadgeSide);
    m_badge.setFixedSize(badge, badge);
    m_badge.setAlignment(Qt::AlignCenter);
    m_badge.setTextFormat(Qt::PlainText);
    // Half the side as radius turns the square badge into a circle: a side of 50 gives a radius of
    // 25.
    m_badge.setStyleSheet(QStringLiteral("border-radius:%1px").arg(badge / 2));
    m_badge.setObjectName(QStringLiteral("FilePreviewIcon"));
    m_badge.setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    m_row.addWidget(&m_badge);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 10, 0);
    setUpTextLabel(&m_name, QStringLiteral("PrimaryColoredText"));
    setUpTextLabel(&m_size, QStringLiteral("SecondaryColoredText"));
    texts->addWidget(&m_name);
    texts->addWidget(&m_size);
    m_row.addLayout(texts);

    auto *side = new QVBoxLayout;
    m_delete = new QtMaterialIconButton(kDeleteIcon, this);
    m_delete->setIconSize(QSize(scale(kDeleteSide), scale(kDeleteSide)));
    m_delete->setFixedSize(scale(kDeleteSide), scale(kDeleteSide));
    m_delete->setRole(QtMaterialRole::Primary);
    m_delete->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    // Starts hidden, since only enterEvent shows it. A hidden button takes no room in the layout,
    // so the texts can use its width meanwhile.
    m_delete->hide();
    side->addWidget(m_delete, 0, Qt::AlignHCenter | Qt::AlignTop);
    side->addStretch();
    m_row.addLayout(side);
    connect(m_delete, &QAbstractButton::clicked, this, &FilePreviewWidget::removeClicked);
}

void FilePreviewWidget::setFileName(const QString &path)
{
    m_path = path;
    const QString name = QFileInfo(path).fileName();
    m_name.setText(name);
    // The badge takes what follows the last dot: "a.tar.gz" gives "gz", ".profile" gives
    // "profile", and "README" leaves the badge empty.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    m_badge.setText(dot < 0 ? QString() : name.mid(dot + 1));
    m_size.setText(formatFileSize(fileSize(path)));
}

qint64 FilePreviewWidget::fileSize(const QString &path)
{
    const qint64 size = QFileInfo(path).size();
    // A size of 0 may mean an empty file, a missing one, or one whose size is only known once
    // opened. The open settles it; a file that cannot be opened counts as 0.
    if (size != 0)
        return size;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.size() : 0;
}

void FilePreviewWidget::removeClicked()
{
    emit removeFile(m_path);
}

// Runs before the child widgets paint, so the labels and the button lie on top of this background.
void FilePreviewWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemeHandler::instance()->getColor(QLatin1String(kBackgroundColor)));
    painter.drawRoundedRect(rect(), scale(kCornerRadius), scale(kCornerRadius));
}

void FilePreviewWidget::enterEvent(QEvent *event)
{
    m_delete->show();
    QWidget::enterEvent(event);
}

void FilePreviewWidget::leaveEvent(QEvent *event)
{
    m_delete->hide();
    QWidget::leaveEvent(event);
}
