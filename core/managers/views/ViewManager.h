#pragma once

#include "managers/StoredManager.h"
#include "model/conversation/LVRequest.h"

// Keeps the view counts of channel posts in "viewManagerDB" and asks for fresh ones.
// Created and owned by the central manager; core thread. For now it takes its turn in
// loading, reset and logout.
class ViewManager : public StoredManager
{
    Q_OBJECT

public:
    explicit ViewManager(QObject *parent = nullptr);

    // `store` 0 asks for the counts to show, 1 only records the posts as seen.
    void getViews(const LVRequest &request, int store);
    void addToMainStack(const LVRequest &request, int store);
};
