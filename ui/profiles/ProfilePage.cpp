#include "profiles/ProfilePage.h"

#include "appearance/LanguageManager.h"
#include "kit/CustomScrollArea.h"
#include "kit/UiScale.h"
#include "profiles/EditorLook.h"
#include "profiles/ProfileHeader.h"
#include "shell/DialogManager.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>

namespace {

const int kVerticalMargin = 10;
const int kCornerRadius = 10;

} // namespace

ProfilePage::ProfilePage(const QSize &initialSize, QWidget *parent)
    : AbstractPopUp(parent)
{
    LanguageManager::setLayoutDirection(this);
    resize(initialSize);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, scale(kVerticalMargin), 0, scale(kVerticalMargin));

    m_header = new ProfileHeader(this);
    connect(m_header, &ProfileHeader::backClicked, this, &QWidget::hide);
    m_scrollArea = new CustomScrollArea(this, true);
    // The page keeps its own height and the content scrolls in it.
    m_scrollArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    layout->addWidget(m_header);
    layout->addWidget(m_scrollArea);

    m_dialogManager = new DialogManager(this);
    m_dialogManager->hide();

    m_content = new QWidget(m_scrollArea);
    m_content->setMaximumWidth(width());
    m_scrollArea->setWidget(m_content);
    QPalette palette = m_content->palette();
    palette.setColor(QPalette::Window, Qt::transparent);
    m_content->setPalette(palette);
}

void ProfilePage::showDialog(AbstractPopUp *popup)
{
    m_dialogManager->showDialog(popup);
}

QLabel *ProfilePage::plainLabel(const QString &text, const char *styleClass, const QFont &font)
{
    QLabel *label = EditorLook::plainLabel(text, styleClass, m_content);
    label->setFont(font);
    LanguageManager::setLabelAlignment(label);
    return label;
}

void ProfilePage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        event->accept();
        return;
    }
    AbstractPopUp::keyPressEvent(event);
}

void ProfilePage::paintEvent(QPaintEvent *)
{
    paintCard(kCornerRadius);
}

void ProfilePage::resizeEvent(QResizeEvent *event)
{
    AbstractPopUp::resizeEvent(event);
    m_dialogManager->arrangeDialog();
}
