// A poll's results as the web API reports them: counts and times as digit texts or
// numbers, options as an array of objects.
#include "FuzzSupport.h"

#include "model/message/PollResult.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    PollResult result;
    if (result.fromJson(Fuzz::object(data, size))) {
        // Every option is filed under its own id.
        const QMap<QString, PollResultOption> options = result.options();
        for (auto it = options.constBegin(); it != options.constEnd(); ++it)
            Fuzz::require(it.key() == it.value().optionId());
    }
    return 0;
}
