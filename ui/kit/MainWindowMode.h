#pragma once

#include <QMetaType>

// The main window's layout, decided from its width on every resize: one panel at a time
// (not wider than scale(700)) or the side panel and the content panel side by side.
enum MainWindowMode : int {
    OnePanelMode = 0,
    TwoPanelMode = 1,
};

Q_DECLARE_METATYPE(MainWindowMode)
