/*
 * Records a fatal signal in a small text file, then lets the process die of that same signal.
 * init() fills the process-wide buffers and installs the handler as its last step, since a signal
 * may arrive the moment it is in place. In a crash, control passes from onFatalSignal() through
 * writeDump() to composeDump(), which draws on those buffers, the saved context and the stack. In
 * a later run, sendPendingDumps() hands the same folder to the uploader, so it needs a successful
 * init() first.
 */
#include "platform/CrashHandler.h"

#include "platform/CrashDumpUploader.h"
#include "platform/PrivatePaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <ucontext.h>
#include <unistd.h>

// Everything the signal handler touches is prepared by init() in fixed buffers: the
// handler itself calls only async-signal-safe functions and never allocates.
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};
// With 8-byte addresses a frame line takes at most 25 bytes, so 64 frames and the interrupted
// instruction need 1625, which together with the header lines stays well below kDumpBytes.
constexpr int kMaxFrames = 64;
constexpr size_t kPathBytes = 3072;
constexpr size_t kVersionBytes = 64;
constexpr size_t kDumpBytes = 4096;
// Lets the handler run after a stack overflow.
constexpr size_t kAlternateStackBytes = 64 * 1024;

const char kHeaderLine[] = "KELVANI-CRASH-DUMP 1\n";
const char kFilePrefix[] = "/crash-";
const char kPartialSuffix[] = ".part";

char g_folder[kPathBytes];
char g_version[kVersionBytes];
uintptr_t g_loadAddress = 0;
std::atomic<bool> g_handling {false};
alignas(16) char g_alternateStack[kAlternateStackBytes];

// Builds text in a fixed buffer; what does not fit is cut off.
class FixedText
{
public:
    void append(const char *text)
    {
        while (*text && m_length + 1 < sizeof(m_bytes))
            m_bytes[m_length++] = *text++;
        m_bytes[m_length] = '\0';
    }
    // Digits come out lowest first and are then turned round: 507 is collected as 7, 0, 5. The
    // do-while makes zero print as "0" and not as nothing.
    void appendDecimal(unsigned long value)
    {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = char('0' + value % 10);
            value /= 10;
        } while (value != 0);
        appendReversed(digits, count);
    }
    void appendHex(uintptr_t value)
    {
        static const char kHexDigits[] = "0123456789abcdef";
        char digits[2 * sizeof(uintptr_t)];
        int count = 0;
        do {
            digits[count++] = kHexDigits[value & 0xf];
            value >>= 4;
        } while (value != 0);
        append("0x");
        appendReversed(digits, count);
    }
    const char *text() const { return m_bytes; }
    size_t length() const { return m_length; }

private:
    void appendReversed(const char *digits, int count)
    {
        char text[2 * sizeof(uintptr_t) + 1];
        for (int i = 0; i < count; ++i)
            text[i] = digits[count - 1 - i];
        text[count] = '\0';
        append(text);
    }

    char m_bytes[kDumpBytes > kPathBytes ? kDumpBytes : kPathBytes] = {};
    size_t m_length = 0;
};

// write() may take fewer bytes than offered, so the loop goes on from where it stopped: if 1000 of
// 1700 bytes are taken, the next call offers the remaining 700.
void writeAll(int fd, const char *bytes, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written <= 0)
            return;
        bytes += written;
        length -= size_t(written);
    }
}

uintptr_t interruptedInstruction(void *context)
{
#if defined(__x86_64__)
    return uintptr_t(static_cast<ucontext_t *>(context)->uc_mcontext.gregs[REG_RIP]);
#else
    Q_UNUSED(context);
    return 0;
#endif
}

void composeDump(FixedText &dump, int signalNumber, void *context)
{
    dump.append(kHeaderLine);
    dump.append("version ");
    dump.append(g_version);
    dump.append("\nsignal ");
    dump.appendDecimal(unsigned(signalNumber));
    dump.append("\nload ");
    dump.appendHex(g_loadAddress);
    dump.append("\n");
    // backtrace() starts inside the handler's own calls, so the instruction that was interrupted
    // gets the first frame line. Zero means the address is not read on this architecture, and the
    // line is left out.
    if (const uintptr_t pc = interruptedInstruction(context)) {
        dump.append("frame ");
        dump.appendHex(pc);
        dump.append("\n");
    }
    void *frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    // Raw addresses are enough: a frame at 0x50001234 with a load address of 0x50000000 lies at
    // offset 0x1234 in the program. Looking up names here with backtrace_symbols() would allocate.
    for (int i = 0; i < count; ++i) {
        dump.append("frame ");
        dump.appendHex(uintptr_t(frames[i]));
        dump.append("\n");
    }
}

void writeDump(int signalNumber, void *context)
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    // At second 1700000000 in process 4242 the name ends in "/crash-1700000000-4242.dmp", and the
    // file is first written with ".part" after that.
    FixedText finalPath;
    finalPath.append(g_folder);
    finalPath.append(kFilePrefix);
    finalPath.appendDecimal(static_cast<unsigned long>(now.tv_sec));
    finalPath.append("-");
    finalPath.appendDecimal(static_cast<unsigned long>(getpid()));
    finalPath.append(CrashHandler::DumpSuffix);
    FixedText partialPath;
    partialPath.append(finalPath.text());
    partialPath.append(kPartialSuffix);

    const int fd = ::open(partialPath.text(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    FixedText dump;
    composeDump(dump, signalNumber, context);
    writeAll(fd, dump.text(), dump.length());
    ::fsync(fd);
    ::close(fd);
    // Only a complete dump gets the name the uploader looks for.
    ::rename(partialPath.text(), finalPath.text());
}

void onFatalSignal(int signalNumber, siginfo_t *, void *context)
{
    // exchange() returns the old value, so exactly one caller sees false and goes on. The flag is
    // never cleared, as the process does not outlive the dump.
    if (g_handling.exchange(true)) {
        // Another thread is writing the dump and will end the process.
        for (;;) {
            timespec pause {1, 0};
            nanosleep(&pause, nullptr);
        }
    }
    writeDump(signalNumber, context);
    // With the default action back, the raised signal ends the process with its true cause. It is
    // blocked while its own handler runs, so it is delivered when this function returns.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signalNumber, &fallback, nullptr);
    raise(signalNumber);
}

void copyInto(char *target, size_t capacity, const QByteArray &source)
{
    // Keeps a byte for the terminator, so capacity must be at least 1: a version of 80 bytes is
    // cut to 63.
    const size_t length = qMin(size_t(source.size()), capacity - 1);
    std::memcpy(target, source.constData(), length);
    target[length] = '\0';
}

uintptr_t programLoadAddress()
{
    Dl_info info {};
    if (dladdr(reinterpret_cast<void *>(&programLoadAddress), &info) == 0)
        return 0;
    return uintptr_t(info.dli_fbase);
}

} // namespace

CrashHandler &CrashHandler::instance()
{
    static CrashHandler handler;
    return handler;
}

bool CrashHandler::init(const QString &dumpFolder)
{
    const QByteArray folder = QFile::encodeName(QDir::cleanPath(QDir(dumpFolder).absolutePath()));
    // The 64 spare bytes cover the file name and both suffixes that writeDump() appends. On a
    // first call that fails here, m_dumpFolder stays empty, which later makes sendPendingDumps()
    // do nothing.
    if (!PrivatePaths::makeFolder(dumpFolder) || size_t(folder.size()) + 64 >= kPathBytes)
        return false;
    m_dumpFolder = dumpFolder;
    copyInto(g_folder, kPathBytes, folder);
    copyInto(g_version, kVersionBytes, QCoreApplication::applicationVersion().toUtf8());
    g_loadAddress = programLoadAddress();

    // The first backtrace() loads the unwinder, which allocates: do it here, not in the handler.
    void *warmUp[2];
    backtrace(warmUp, 2);

    stack_t alternate {};
    alternate.ss_sp = g_alternateStack;
    alternate.ss_size = kAlternateStackBytes;
    sigaltstack(&alternate, nullptr);

    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : kFatalSignals)
        sigaction(signalNumber, &action, nullptr);
    return true;
}

QString CrashHandler::dumpFolder() const
{
    return m_dumpFolder;
}

void CrashHandler::setUploadUrl(const QUrl &url)
{
    m_uploadUrl = url;
}

QUrl CrashHandler::uploadUrl() const
{
    return m_uploadUrl;
}

void CrashHandler::sendPendingDumps()
{
    // The QPointer turns null when the uploader is destroyed, so a new round can start then, but
    // not while one exists.
    if (m_dumpFolder.isEmpty() || m_uploader)
        return;
    m_uploader = new CrashDumpUploader(m_dumpFolder, m_uploadUrl, QCoreApplication::instance());
    m_uploader->start();
}

CrashDumpUploader *CrashHandler::uploader() const
{
    return m_uploader;
}
