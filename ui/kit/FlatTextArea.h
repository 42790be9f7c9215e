#pragma once

#include "kit/TextWithImages.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QTextBrowser>

class QMimeData;

// The base of the kit's text widgets: a text browser without scroll bars that sizes itself to
// its document, shows emoji as inline pictures and gives them back as characters, formats
// links on request and aligns its paragraphs by the interface language. Text always enters
// as plain text, and the area never follows a link itself (anchorClicked is the host's).
// Owned by its parent widget; GUI thread.
class FlatTextArea : public QTextBrowser
{
    Q_OBJECT
public:
    // The name prefix of an emoji picture inside the document.
    static const QString kEmojiUrlPrefix;

    FlatTextArea(QWidget *parent, bool readOnly);

    QSize sizeHint() const override;

    // Plain text, never markup; paragraphs aligned by language or centred.
    void setText(const QString &text);
    // Takes effect at the next setText.
    void setCenterAligned(bool centered);
    // From now on the area is exactly as tall as its text laid out at the area's own width,
    // whenever either changes: a text of a few lines in a column, which must take neither
    // the height it wraps to at the width it had before it was placed nor a scroll area's
    // minimum.
    void followTextHeight();
    // Entity kinds for parseTextEntities; 0 or less keeps links plain. Takes effect at the
    // next text or theme change.
    void setParseFlags(int flags);
    int parseFlags() const { return m_parseFlags; }

    // The text of positions from..to (to excluded; to < 0 the end) with emoji pictures read
    // back as their characters, no-break spaces as spaces and paragraph breaks as line feeds.
    QString getText(int from, int to) const;

    void setTextWithImages(const TextWithImages &value);
    // As setTextWithImages, without aligning the paragraphs.
    void setPlainTextWithImages(const TextWithImages &value);
    void insertImages(const QList<InlineImage> &images);

signals:
    void changed(const QString &str);

public slots:
    void onDocumentContentsChange(int position, int charsRemoved, int charsAdded);
    void onDocumentContentsChanged();
    void textParseLinks();

protected:
    // Sets the document's plain text with a plain character format, so nothing of the old
    // text's last format (a link, an emoji picture) carries over to the new one.
    void setPlainContent(const QString &text);
    // Copies and drags carry the emoji as characters.
    QMimeData *createMimeDataFromSelection() const override;

private:
    void fitHeightToText();

    bool m_busy = false;
    int m_parseFlags = 0;
    QList<QPair<int, int>> m_pendingRanges;
    QString m_lastText;
    bool m_centerAligned = false;
};
