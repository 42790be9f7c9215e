#pragma once

#include "managers/AbstractManager.h"

// The channel market's landing and category pages. Created and owned by the central
// manager; core thread. Outside the loading chain, the reset and the logout.
class LandingManager : public AbstractManager
{
    Q_OBJECT

public:
    explicit LandingManager(QObject *parent = nullptr);
};
