#pragma once

#include "managers/StoredManager.h"
#include "model/conversation/LikePair.h"

// Keeps the user's likes of channel posts in "likeManagerDB" until the server has them.
// Created and owned by the central manager; core thread. For now it takes its turn in
// loading, reset and logout.
class LikeManager : public StoredManager
{
    Q_OBJECT

public:
    explicit LikeManager(QObject *parent = nullptr);

    void addLikePair(const LikePair &like);
};
