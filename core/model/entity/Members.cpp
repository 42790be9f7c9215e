/*
 * Fills the member-id set from lists, where repeated ids collapse into one; setNumbers replaces
 * the earlier set, insertNumbers adds to it.
 */
#include "model/entity/Members.h"

void Members::setNumbers(const QStringList &numbers)
{
    m_numbers = QSet<QString>(numbers.cbegin(), numbers.cend());
}

void Members::insertNumbers(const QStringList &numbers)
{
    for (const QString &number : numbers)
        m_numbers.insert(number);
}
