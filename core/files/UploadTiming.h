#pragma once

// The intervals and bounds of the upload chain; tests shorten the intervals.
struct UploadTiming
{
    // After a failed existence check or session start, before the next try.
    int retryMs = 5000;
    // Tries of one existence check or session start, the first included.
    int maxTries = 3;
    // Hashing that still runs this long is announced.
    int hashingNoticeMs = 1500;
    // Chunk replies in a row whose offset does not pass the furthest one seen before the
    // transfer counts as stuck and fails.
    int maxStalledReplies = 10;
};
