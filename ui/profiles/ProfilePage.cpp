/*
 * Puts together the common frame of a page and offers the small builders its subclasses make their
 * rows with. The constructor stacks the header over a scroll area and creates the content widget
 * empty; a subclass then builds its rows and passes them to setSections(), which gives the content
 * its layout. Nested popups go through showDialog() to the page's own dialog manager, which is
 * placed again whenever the page changes size.
 */
#include "profiles/ProfilePage.h"

#include "bubbles/Thumbnail.h"
#include "media/Viewer.h"
#include "kit/CustomScrollArea.h"
#include "kit/DialogManager.h"
#include "kit/FlatTextArea.h"
#include "kit/Fonts.h"
#include "kit/GraphicalSpacerWidget.h"
#include "kit/GlobalSizes.h"
#include "kit/LanguageManager.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "model/file/UploadRequest.h"
#include "profiles/ProfileHeader.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>

namespace {

const int kVerticalMargin = 10;
const int kCornerRadius = 10;
const int kButtonHorizontal = 10;
const int kButtonVertical = 5;
// Between a caption and its value.
const int kCaptionGap = 4;
const char kPrimaryText[] = "PrimaryColoredText";

} // namespace

ProfilePage::ProfilePage(const QSize &initialSize, QWidget *parent)
    : AbstractPopUp(parent)
{
    LanguageManager::setLayoutDirection(this);
    // Comes before the content is made, because width() is read below as the content's greatest
    // width. That limit is taken once and does not follow later resizes.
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

    // Kept out of the layout, so that it can lie over the header and the content instead of taking
    // a place in the column.
    m_dialogManager = new DialogManager(this);
    m_dialogManager->setCornerRadius(scale(kCornerRadius));
    m_dialogManager->hide();

    m_content = new QWidget(m_scrollArea);
    m_content->setMaximumWidth(width());
    m_scrollArea->setWidget(m_content);
    // The content's window colour is made transparent so that the card painted by paintEvent()
    // shows behind the rows.
    QPalette palette = m_content->palette();
    palette.setColor(QPalette::Window, Qt::transparent);
    m_content->setPalette(palette);
}

void ProfilePage::setScaledMargins(QWidget *w, int horizontal, int vertical)
{
    w->setContentsMargins(scale(horizontal), scale(vertical), scale(horizontal), scale(vertical));
}

// m_pictureViewer is a QPointer and reads null once the picture was deleted elsewhere, so it is
// not deleted twice. While it has a parent, that parent deletes it.
ProfilePage::~ProfilePage()
{
    // The full-screen viewer lets go of the picture when it closes; then nothing owns it.
    if (m_pictureViewer && !m_pictureViewer->parent())
        delete m_pictureViewer;
}

Thumbnail *ProfilePage::pictureViewer() const
{
    return m_pictureViewer;
}

// Makes the picture widget on first use, or again if the earlier one was destroyed. The addresses
// are set on each call, so a changed avatar is picked up by the same widget.
void ProfilePage::showPicture(const QString &thumbnailUrl, const QString &fullUrl)
{
    if (!m_pictureViewer)
        m_pictureViewer = new Thumbnail(this, 0, UploadRequest());
    m_pictureViewer->setAvatarUrls(thumbnailUrl, fullUrl);
    Viewer::instance()->showWidget(m_pictureViewer.data());
}

// Two sections a and b give separator, a, separator, b, free space. Meant to be called once per
// page: a widget that already has a layout does not accept another one. The new layout takes over
// the given sections.
void ProfilePage::setSections(const QList<QLayout *> &sections)
{
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    for (QLayout *section : sections) {
        layout->addWidget(new GraphicalSpacerWidget(m_content));
        layout->addLayout(section);
    }
    layout->addStretch();
    m_content->setLayout(layout);
}

// leadingGap is given before scaling. The row has no parent yet, so the caller has to add it to a
// layout, which then owns it.
QHBoxLayout *ProfilePage::startRow(QWidget *w, int leadingGap)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    if (leadingGap)
        row->addSpacing(scale(leadingGap));
    row->addWidget(w);
    row->addStretch();
    return row;
}

// Uses the same horizontal margin as makeButton(); changing one without the other would put titles
// and button texts out of line.
void ProfilePage::insetLikeButtons(QWidget *title)
{
    setScaledMargins(title, kButtonHorizontal, 0);
}

QVBoxLayout *ProfilePage::captionOver(QWidget *caption, QWidget *value)
{
    auto *block = new QVBoxLayout;
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(scale(kCaptionGap));
    block->addWidget(caption);
    block->addWidget(value);
    return block;
}

QHBoxLayout *ProfilePage::captionBeside(QWidget *caption, QWidget *value)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(scale(kCaptionGap));
    row->addWidget(caption);
    row->addWidget(value);
    // Takes up the spare width, so the value stays next to its caption instead of drifting away
    // from it on a wide page.
    row->addStretch();
    return row;
}

QtMaterialFlatButton *ProfilePage::makeButton(const QString &text, int role, QWidget *parent)
{
    auto *button = new QtMaterialFlatButton(text, role, parent ? parent : m_content);
    button->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    setScaledMargins(button, kButtonHorizontal, kButtonVertical);
    return button;
}

QLabel *ProfilePage::makeLabel(const QString &text, const char *styleClass)
{
    auto *label = new QLabel(text, m_content);
    // Holds for later setText() calls on the label too, not just for the text given here.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    label->setObjectName(QLatin1String(styleClass));
    LanguageManager::setLabelAlignment(label);
    return label;
}

FlatTextArea *ProfilePage::makeDescription(const QFont &font)
{
    auto *description = new FlatTextArea(m_content, true);
    description->setFont(font);
    description->setObjectName(QLatin1String(kPrimaryText));
    // Mouse events pass to the widget beneath, so the text cannot be clicked or selected with the
    // mouse.
    description->setAttribute(Qt::WA_TransparentForMouseEvents);
    description->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // A text document has a margin of its own by default, which would indent the text from the
    // caption's edge.
    description->document()->setDocumentMargin(0);
    description->followTextHeight();
    return description;
}

void ProfilePage::showDialog(AbstractPopUp *popup)
{
    m_dialogManager->showDialog(popup);
}

void ProfilePage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        // Accepted so that the key press does not travel on to the parent widgets after closing
        // the page.
        event->accept();
        return;
    }
    AbstractPopUp::keyPressEvent(event);
}

void ProfilePage::paintEvent(QPaintEvent *)
{
    paintCard(kCornerRadius);
}

// Uses m_dialogManager unchecked. The constructor resizes the page before creating it, which works
// because Qt holds back the resize event of a hidden widget until it is shown; the page must not
// be shown earlier in the constructor.
void ProfilePage::resizeEvent(QResizeEvent *event)
{
    AbstractPopUp::resizeEvent(event);
    m_dialogManager->arrangeDialog();
}
