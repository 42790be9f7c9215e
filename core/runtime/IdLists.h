#pragma once

#include <QStringList>

// The stored lists of ids (chats, groups, channels): kept in the order ids first came, each
// id once.
namespace IdLists {

// Appends to `list`, in their order, the ids of `ids` it does not hold yet, empty ones
// aside; how many it appended.
int appendMissing(QStringList *list, const QStringList &ids);

} // namespace IdLists
