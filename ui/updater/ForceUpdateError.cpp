/*
 * Shows a message over a single button that opens the download site, and filters key presses to
 * hold the keyboard focus in place. The popup is the event filter of both itself and the button,
 * so `eventFilter` sees a key before either handles it.
 */
#include "updater/ForceUpdateError.h"

#include "kit/Fonts.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "network/ServiceEndpoints.h"

#include <QBoxLayout>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QUrl>

namespace {
// Plain pixels: this popup does not follow the interface scale.
constexpr int kWidth = 400;
constexpr int kMinHeight = 200;
constexpr int kFontPixels = 20;
constexpr int kCornerRadius = 4;
} // namespace

ForceUpdateError::ForceUpdateError(QWidget *parent)
    : AbstractPopUp(parent)
    , m_message(new QLabel(tr("_ForceUpdateMessage"), this))
    , m_button(new QtMaterialFlatButton(tr("_DownloadNewVersion"), this))
{
    setFixedWidth(kWidth);
    setMinimumHeight(kMinHeight);
    const QFont font = Fonts::getFont(kFontPixels, false);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setFont(font);
    m_button->setFont(font);
    m_button->setTextAlignment(Qt::AlignCenter);
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(m_button, &QtMaterialFlatButton::clicked, this, &ForceUpdateError::updateClicked);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_message);
    layout->addWidget(m_button, 0, Qt::AlignCenter);
    // Keys go to the focused button first; the popup watches it as well as itself.
    installEventFilter(this);
    m_button->installEventFilter(this);
    adjustSize();
    // `adjustSize` has settled the size from the contents, 400 wide and at least 200 high; making
    // it the maximum keeps the popup from growing afterwards.
    setMaximumSize(size());
}

bool ForceUpdateError::eventFilter(QObject *watched, QEvent *event)
{
    // The popup cannot be left with the keyboard.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Tab and Backtab would move the focus. The Shift test is wider: Shift+A is swallowed too,
        // while a plain A goes on to the base class.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->modifiers().testFlag(Qt::ShiftModifier))
            return true;
    }
    return AbstractPopUp::eventFilter(watched, event);
}

void ForceUpdateError::updateClicked()
{
    // The popup is not hidden here, so it stays up while the site opens.
    QDesktopServices::openUrl(QUrl(ServiceEndpoints::downloadSiteUrl()));
}

void ForceUpdateError::paintEvent(QPaintEvent *)
{
    paintCard(kCornerRadius);
}
