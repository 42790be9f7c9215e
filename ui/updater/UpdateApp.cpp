/*
 * Presents a version line, a description and an OK button on a painted card. `setUpdateInfo` fills
 * it, first laying the description out in `m_document`, which is never displayed, to learn how
 * tall the visible view should be. `okClicked` only hides the popup, so the same object can be
 * filled and shown again.
 */
#include "updater/UpdateApp.h"

#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/HtmlContainer.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialRole.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTextDocument>
#include <QtMath>

namespace {
constexpr int kWidth = 400;
constexpr int kMargin = 10;
// At scale 1 the view and the two layout margins fill the popup exactly: 380 + 2 * 10 = 400.
constexpr int kViewWidth = 380;
constexpr int kViewMinHeight = 300;
constexpr int kViewMaxHeight = 800;
constexpr int kViewSideMargin = 5;
constexpr int kCornerRadius = 10;
} // namespace

UpdateApp::UpdateApp(QWidget *parent)
    : AbstractPopUp(parent)
    , m_versionLabel(new QLabel(this))
    , m_document(new QTextDocument(this))
    , m_textView(new HtmlContainer(this))
    , m_okButton(new QtMaterialFlatButton(tr("_ok"), this))
{
    setFixedWidth(scale(kWidth));
    const QFont font = Fonts::getFont(NORMAL_FONT_SIZE, false);
    // Right-aligned whatever the layout direction.
    m_versionLabel->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_versionLabel->setFont(font);

    m_textView->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    m_textView->setFont(font);
    m_textView->setTextInteractionFlags(Qt::NoTextInteraction);
    m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_textView->verticalScrollBar()->setEnabled(true);
    m_textView->setContentsMargins(kViewSideMargin, 0, kViewSideMargin, 0);
    m_textView->setMinimumHeight(scale(kViewMinHeight));
    // These limits hold until the first `setUpdateInfo`, whose fixed height replaces both.
    m_textView->setMaximumHeight(scale(kViewMaxHeight));
    m_textView->setFixedWidth(scale(kViewWidth));

    m_okButton->setFont(font);
    m_okButton->setRole(QtMaterialRole::Primary);
    m_okButton->setOverlayStyle(QtMaterialFlatButton::TintedOverlay);
    m_okButton->setContentsMargins(scale(10), scale(5), scale(10), scale(5));
    // The size hint becomes the upper limit, so the button keeps its natural size and the stretch
    // before it takes the rest of the row.
    m_okButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    connect(m_okButton, &QtMaterialFlatButton::clicked, this, &UpdateApp::okClicked);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(m_okButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->addWidget(m_versionLabel);
    layout->addWidget(m_textView);
    layout->addLayout(buttonRow);
}

void UpdateApp::setUpdateInfo(const QString &version, const QString &description)
{
    m_version = version;
    // No separator is added, so any space before the version has to come from the translated text.
    m_versionLabel->setText(tr("_AppVersion") + version);
    // The view is as tall as a short text, and scrolls a long one within its limits.
    m_document->setDefaultFont(m_textView->font());
    // The width has to be known before the height is read, since it decides where lines wrap. At
    // scale 1 it is 370: the view less its two side margins, which the constructor also leaves
    // unscaled.
    m_document->setTextWidth(scale(kViewWidth) - 2 * kViewSideMargin);
    m_document->setPlainText(description);
    // The document reports a fractional height; rounding up keeps the last line from losing a
    // pixel: 120.4 becomes 121.
    const int textHeight = qCeil(m_document->size().height());
    m_textView->setFixedHeight(textHeight < kViewMinHeight
                                   ? textHeight
                                   : qBound(scale(kViewMinHeight), textHeight, scale(kViewMaxHeight)));
    m_textView->setText(description);
}

void UpdateApp::okClicked()
{
    hide();
}

void UpdateApp::paintEvent(QPaintEvent *)
{
    paintCard(kCornerRadius);
}
