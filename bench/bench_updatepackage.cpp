// The update package path: a 50 MB stand-in program (half repetitive text, half random
// bytes, as an executable mixes code with tables) packed and signed once, then read from
// disk, decoded and its signature verified as the install does, with the peak resident
// growth of that step; and the streamed MD5 of the package file as the integrity check
// takes it. Aims: decode and verify under 1 s, memory about the compressed plus the
// decoded size, the MD5 under 200 ms. Each time is the best of a few rounds.
#include "runtime/LZMACoder.h"
#include "runtime/UpdatePackage.h"
#include "support/TestSupport.h"
#include "support/UpdatePackageMaker.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

const int kProgramBytes = 50 * 1024 * 1024;
const int kRounds = 3;
const QString kVersion = QStringLiteral("1.0.16");
const double kDecodeAimMs = 1000.0;
const double kMd5AimMs = 200.0;

QByteArray standInProgram()
{
    QByteArray program(kProgramBytes, Qt::Uninitialized);
    const int half = kProgramBytes / 2;
    const QByteArray text = QByteArrayLiteral("mov rax, [rbp-0x18]; call QString::arg; jmp .L42\n");
    for (int i = 0; i < half; i += text.size())
        memcpy(program.data() + i, text.constData(), size_t(std::min(text.size(), half - i)));
    QRandomGenerator random(73);
    random.fillRange(reinterpret_cast<quint32 *>(program.data() + half), (kProgramBytes - half) / 4);
    return program;
}

double mebibytes(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kda.up"));
    UpdatePackageMaker maker;
    qint64 packageBytes = 0;
    {
        QElapsedTimer packing;
        packing.start();
        const QByteArray package = maker.make(standInProgram(), kVersion, UpdatePackageMaker::Fault::None,
                                            LZMA::LZMACoder::kDefaultLevel);
        std::printf("packed %.0f MiB into %.1f MiB in %lld ms (once, not timed against an aim)\n",
                    mebibytes(kProgramBytes), mebibytes(package.size()), packing.elapsed());
        QFile file(path);
        if (package.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(package) != package.size())
            return 1;
        packageBytes = package.size();
    }

    double bestDecodeMs = 1e9;
    qint64 peakGrowth = 0;
    for (int round = 0; round < kRounds; ++round) {
        const qint64 before = TestSupport::peakResidentBytes();
        const bool fresh = TestSupport::resetPeakResident();
        const qint64 baseline = fresh ? TestSupport::peakResidentBytes() : before;
        QElapsedTimer timer;
        timer.start();
        UpdatePackage::Program program;
        const UpdatePackage::Status status = UpdatePackage::readFile(path, kVersion, {maker.publicKey()}, &program);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (status != UpdatePackage::Status::Ok || program.size() != kProgramBytes) {
            std::printf("decode failed: %s\n", qPrintable(UpdatePackage::statusName(status)));
            return 1;
        }
        bestDecodeMs = std::min(bestDecodeMs, ms);
        peakGrowth = std::max(peakGrowth, TestSupport::peakResidentBytes() - baseline);
    }

    double bestMd5Ms = 1e9;
    QByteArray digest;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        QFile file(path);
        QCryptographicHash md5(QCryptographicHash::Md5);
        if (!file.open(QIODevice::ReadOnly) || !md5.addData(&file))
            return 1;
        digest = md5.result().toHex();
        bestMd5Ms = std::min(bestMd5Ms, double(timer.nsecsElapsed()) / 1e6);
    }

    const double expected = mebibytes(packageBytes + kProgramBytes);
    std::printf("read, decode and verify %.0f MiB: %.1f ms (aim %.0f ms, ratio %.2f)\n", mebibytes(kProgramBytes),
                bestDecodeMs, kDecodeAimMs, bestDecodeMs / kDecodeAimMs);
    std::printf("peak resident growth: %.1f MiB (compressed + decoded %.1f MiB, ratio %.2f)\n", mebibytes(peakGrowth),
                expected, mebibytes(peakGrowth) / expected);
    std::printf("streamed MD5 of the %.1f MiB package: %.1f ms (aim %.0f ms, ratio %.2f) %s\n",
                mebibytes(packageBytes), bestMd5Ms, kMd5AimMs, bestMd5Ms / kMd5AimMs, digest.constData());
    return 0;
}
