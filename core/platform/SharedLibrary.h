#pragma once

#include <QString>

// A shared library opened at run time by its file name (its soname), for libraries the
// program uses now and then and should not pay for at every start. Entry points are looked
// up by name into typed function pointers. Owned by whoever opened it; the library stays
// loaded for the rest of the run (its code may still be running on other threads).
class SharedLibrary
{
public:
    SharedLibrary() = default;
    SharedLibrary(const SharedLibrary &) = delete;
    SharedLibrary &operator=(const SharedLibrary &) = delete;

    // Opens the library and what it needs, binding every symbol now; false, with errorString()
    // naming the library and the loader's reason, when it cannot be.
    bool open(const char *soname);
    bool isOpen() const { return m_handle != nullptr; }

    // Points `entry` at the library's function `name`; false, with errorString() naming it,
    // when the library (or one it needs) has no such symbol. `entry` is left as it was then.
    template <typename Function>
    bool resolve(const char *name, Function *&entry)
    {
        void *address = symbol(name);
        if (!address)
            return false;
        entry = reinterpret_cast<Function *>(address);
        return true;
    }

    QString errorString() const { return m_error; }

private:
    void *symbol(const char *name);

    void *m_handle = nullptr;
    QString m_soname;
    QString m_error;
};
