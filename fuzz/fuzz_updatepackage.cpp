// A downloaded update package: every length is checked against the bytes present, nothing
// decodes past the announced size, and without the key's signature no program comes out.
#include "FuzzSupport.h"

#include "runtime/UpdatePackage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A key nobody holds the private half of: no input may pass as signed.
    static const QList<QByteArray> keys{QByteArray(UpdatePackage::kPublicKeyBytes, '\x5a')};
    constexpr quint32 kMaxUnpacked = 1 << 20;
    UpdatePackage::Program program;
    const UpdatePackage::Status status =
        UpdatePackage::read(Fuzz::bytes(data, size), QStringLiteral("1.0.16"), keys, &program, kMaxUnpacked);
    Fuzz::require(status != UpdatePackage::Status::Ok);
    Fuzz::require(program.size() == 0);
    return 0;
}
