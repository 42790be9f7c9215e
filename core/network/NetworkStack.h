#pragma once

#include <QFuture>

// Qt's network stack sets itself up on first use, and that first use costs tens of
// milliseconds: the process's first access manager loads the bearer plugins and asks them
// for the interfaces (always on the GUI thread, whichever thread asks), and the first secure
// request loads the TLS library and builds its default configuration. The program pays both
// once its first window has painted, so that the first avatar or file download asked for
// by a list the user scrolls costs no more than the later ones. Static; GUI thread.
class NetworkStack
{
public:
    // The bearer part now, the TLS part on a pool thread; the future ends with the latter.
    static QFuture<void> prepare();
};
