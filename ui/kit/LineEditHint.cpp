#include "kit/LineEditHint.h"

#include <Qt>

namespace LineEditHint {

QString typedText(const QString &text, const QString &hint)
{
    const int at = hint.isEmpty() ? -1 : text.lastIndexOf(hint);
    return at < 0 ? text : text.left(at);
}

bool isDeletion(int key)
{
    return key == Qt::Key_Backspace || key == Qt::Key_Delete;
}

} // namespace LineEditHint
