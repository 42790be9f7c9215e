#include "runtime/IdLists.h"

#include <QSet>

namespace IdLists {

int appendMissing(QStringList *list, const QStringList &ids)
{
    // A set beside the list: a search of the list per id made a list of thousands quadratic.
    QSet<QString> held(list->cbegin(), list->cend());
    const int before = list->size();
    for (const QString &id : ids) {
        if (!id.isEmpty() && !held.contains(id)) {
            held.insert(id);
            list->append(id);
        }
    }
    return list->size() - before;
}

} // namespace IdLists
