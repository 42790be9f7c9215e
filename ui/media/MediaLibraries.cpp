#include "media/MediaLibraries.h"

#include "platform/Logger.h"
#include "platform/SharedLibrary.h"

#include <QtConcurrent>

#include <atomic>

namespace {

// The sonames the headers were written for: a library of another major version would not
// match the structures the program was compiled against.
const char *const kSonames[MediaLibraries::LibraryCount] = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
    "libopenal.so.1",
};

// The tables, filled by the first load; a flag tells, without loading anything, that a
// group's load succeeded.
MediaLibraries::Ffmpeg g_ffmpeg;
MediaLibraries::OpenAlApi g_openAl;
std::atomic<bool> g_ffmpegLoaded{false};
std::atomic<bool> g_openAlLoaded{false};

// The libraries of a group, opened as its entry points need them. Kept for the run: a
// decoding thread may still be inside them while the program ends.
struct LibrarySet
{
    SharedLibrary libraries[MediaLibraries::LibraryCount];

    template <typename Function>
    bool resolve(MediaLibraries::Library library, const char *name, Function *&entry)
    {
        SharedLibrary &shared = libraries[library];
        if ((shared.isOpen() || shared.open(kSonames[library])) && shared.resolve(name, entry))
            return true;
        KLOG(Logger::Warning, QStringLiteral("%1; media that needs it cannot play, record or be read")
                                      .arg(shared.errorString()));
        return false;
    }
};

#define KELVANI_RESOLVE_ENTRY_POINT(library, name)                                                                     \
    if (!set.resolve(MediaLibraries::library, #name, table.name))                                                      \
        return false;

bool resolveAll(LibrarySet &set, MediaLibraries::Ffmpeg &table)
{
    KELVANI_FFMPEG_ENTRY_POINTS(KELVANI_RESOLVE_ENTRY_POINT)
    return true;
}

bool resolveAll(LibrarySet &set, MediaLibraries::OpenAlApi &table)
{
    KELVANI_OPENAL_ENTRY_POINTS(KELVANI_RESOLVE_ENTRY_POINT)
    return true;
}

#undef KELVANI_RESOLVE_ENTRY_POINT

// Fills `table` on the first call (callers meanwhile wait for it); true when every entry
// point was found, then and on every later call.
template <typename Table>
bool load(Table &table, std::atomic<bool> &loadedFlag)
{
    static const bool loaded = [&table, &loadedFlag] {
        loadedFlag = resolveAll(*new LibrarySet, table);
        return loadedFlag.load();
    }();
    return loaded;
}

} // namespace

bool MediaLibraries::loadFfmpeg()
{
    return load(g_ffmpeg, g_ffmpegLoaded);
}

bool MediaLibraries::loadOpenAl()
{
    return load(g_openAl, g_openAlLoaded);
}

void MediaLibraries::loadInBackground()
{
    static std::atomic<bool> started{false};
    if (started.exchange(true))
        return;
    QtConcurrent::run([] {
        loadOpenAl();
        loadFfmpeg();
    });
}

bool MediaLibraries::ffmpegLoaded()
{
    return g_ffmpegLoaded;
}

bool MediaLibraries::openAlLoaded()
{
    return g_openAlLoaded;
}

const MediaLibraries::Ffmpeg &MediaLibraries::ffmpeg()
{
    return g_ffmpeg;
}

const MediaLibraries::OpenAlApi &MediaLibraries::openAl()
{
    return g_openAl;
}

const char *MediaLibraries::soname(Library library)
{
    return kSonames[library];
}
