/*
 * Shows an update's current step and the download percentage in two centred labels on a painted
 * card. Callers push each state through updateStatus(), which looks up the text in a table;
 * nothing is polled from the downloader.
 */
#include "updater/UpdateProgress.h"

#include "kit/UiScale.h"

#include <QBoxLayout>
#include <QLabel>

namespace {

constexpr int kMinWidth = 300;
constexpr int kLabelMargin = 10;
constexpr int kCornerRadius = 10;

// Holds the untranslated key, because the table is built before a language need be loaded; tr()
// translates it when the status is shown.
struct StatusText {
    UpdateDownloader::UpdateStatus status;
    const char *key;
};
const StatusText kStatusTexts[] = {
    {UpdateDownloader::DownloadStart, QT_TRANSLATE_NOOP("UpdateProgress", "_DownloadStart")},
    {UpdateDownloader::Downloading, QT_TRANSLATE_NOOP("UpdateProgress", "_Downloading")},
    {UpdateDownloader::DownloadFinished, QT_TRANSLATE_NOOP("UpdateProgress", "_DownloadFinished")},
    {UpdateDownloader::DownloadCancelled, QT_TRANSLATE_NOOP("UpdateProgress", "_DownloadCancelled")},
    {UpdateDownloader::Extracting, QT_TRANSLATE_NOOP("UpdateProgress", "_Extracting")},
    {UpdateDownloader::UpdateError, QT_TRANSLATE_NOOP("UpdateProgress", "_UpdateError")},
};

QLabel *makeLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    label->setContentsMargins(kLabelMargin, kLabelMargin, kLabelMargin, kLabelMargin);
    return label;
}

} // namespace

UpdateProgress::UpdateProgress(QWidget *parent)
    : AbstractPopUp(parent)
    , m_status(makeLabel(this))
    , m_percentage(makeLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_status);
    layout->addWidget(m_percentage);
    // The minimum width comes before adjustSize(), which takes it into account, and the resulting
    // size becomes the maximum.
    setMinimumWidth(scale(kMinWidth));
    adjustSize();
    setMaximumSize(size());
}

QString UpdateProgress::statusText() const
{
    return m_status->text();
}

QString UpdateProgress::percentageText() const
{
    return m_percentage->text();
}

// A status missing from the table changes nothing. The percentage is written only while
// downloading, 42 giving "% 42", so later steps keep the last number shown.
void UpdateProgress::updateStatus(UpdateDownloader::UpdateStatus status, int downloadProgress)
{
    for (const StatusText &entry : kStatusTexts) {
        if (entry.status != status)
            continue;
        m_status->setText(tr(entry.key));
        if (status == UpdateDownloader::Downloading)
            m_percentage->setText(QStringLiteral("% %1").arg(downloadProgress));
        return;
    }
}

void UpdateProgress::updateStatus(UpdateDownloader::UpdateStatus status)
{
    // The 0 reaches the label only for Downloading, as "% 0"; other statuses ignore it.
    updateStatus(status, 0);
}

void UpdateProgress::paintEvent(QPaintEvent *)
{
    paintCard(kCornerRadius);
}
