/*
 * Routes an engine's signals into the log's slots and flattens the stored batches for the tests;
 * the default connection type queues signals emitted on another thread, so they are recorded once
 * the log's thread runs its event loop.
 */
#include "PlaybackLog.h"

#include "media/AudioPlayer.h"
#include "media/AudioStreamer.h"

void PlaybackLog::listen(AudioStreamer *streamer)
{
    connect(streamer, &AudioStreamer::audioFrameRead, this, &PlaybackLog::batch);
}

void PlaybackLog::listen(AudioPlayer *player)
{
    connect(player, &AudioPlayer::timeUpdate, this, &PlaybackLog::timeUpdate);
    connect(player, &AudioPlayer::updateAudioClock, this, &PlaybackLog::clock);
    connect(player, &AudioPlayer::endOfFile, this, &PlaybackLog::endOfFile);
}

int PlaybackLog::frameCount() const
{
    int count = 0;
    for (const QList<AudioFrame> &list : batches)
        count += list.size();
    return count;
}

QList<AudioFrame> PlaybackLog::frames() const
{
    QList<AudioFrame> all;
    for (const QList<AudioFrame> &list : batches)
        all += list;
    return all;
}
