#pragma once

#include "kit/FlatTextArea.h"

// The word-wrapping read-only viewer of message bodies: fixed font, no frame, the wheel left
// to the list around it, copy keys that give emoji as characters, links left to the host
// (anchorClicked). Owned by its parent widget; GUI thread.
class HtmlContainer : public FlatTextArea
{
    Q_OBJECT
public:
    explicit HtmlContainer(QWidget *parent);

    // Copies the selection, or the whole text when nothing is selected, with emoji as
    // characters; the selection stays as it was.
    void copyToClipboard();

protected:
    // Skips the text edit's first scroll to its cursor: the cursor is at the start, where a
    // viewer as tall as its first line already shows it, and the scroll would only shape
    // that line again and keep the shaping.
    void showEvent(QShowEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
