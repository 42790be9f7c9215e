#include "platform/SharedLibrary.h"

#include <dlfcn.h>

namespace {

QString loaderError()
{
    const char *reason = dlerror();
    return reason ? QString::fromLocal8Bit(reason) : QStringLiteral("unknown reason");
}

} // namespace

bool SharedLibrary::open(const char *soname)
{
    m_soname = QString::fromLatin1(soname);
    // Every symbol is bound now, so a library that does not fit fails here and not at the
    // first call of a missing function; its symbols stay out of the program's own namespace.
    m_handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        m_error = QStringLiteral("cannot load %1: %2").arg(m_soname, loaderError());
        return false;
    }
    m_error.clear();
    return true;
}

void *SharedLibrary::symbol(const char *name)
{
    if (!m_handle) {
        m_error = QStringLiteral("%1 is not loaded, so %2 cannot be found").arg(m_soname, QLatin1String(name));
        return nullptr;
    }
    dlerror();
    void *address = dlsym(m_handle, name);
    if (!address) {
        m_error = QStringLiteral("%1 has no %2: %3").arg(m_soname, QLatin1String(name), loaderError());
        return nullptr;
    }
    return address;
}
