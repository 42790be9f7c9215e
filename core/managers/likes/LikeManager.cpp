#include "managers/likes/LikeManager.h"

namespace {
const QString kDatabaseName = QStringLiteral("likeManagerDB");
}

LikeManager::LikeManager(QObject *parent)
    : StoredManager(kDatabaseName, parent)
{
}

void LikeManager::addLikePair(const LikePair &like)
{
    Q_UNUSED(like);
}
