#include "support/TestSupport.h"

#include <QDir>

namespace TestSupport {

QString sandboxHome()
{
    return QDir::homePath();
}

} // namespace TestSupport
