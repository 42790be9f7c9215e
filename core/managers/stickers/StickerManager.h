#pragma once

#include "managers/AbstractManager.h"

// The process-wide sticker manager: installed packages, the market's banners and package
// downloads. Created on first use without parent; lives until the process ends.
class StickerManager : public AbstractManager
{
    Q_OBJECT

public:
    static StickerManager *instance();

public slots:
    // Clears its data for the server-ordered reset and reports its part done.
    void knockStart() override;

private:
    StickerManager();
};
