#pragma once

#include "media/AttachedAudioPlayer.h"
#include "media/MusicPlayerWidget.h"

// Plays music files in the main window for the file body of one message bubble at a time,
// keeping the bubble, the player bar and the audio engine in step; also makes the voice, music
// and video players stop each other so one sounds at a time. One process-wide instance,
// created on first use; GUI thread.
class MusicPlayer : public AttachedAudioPlayer
{
    Q_OBJECT
public:
    static MusicPlayer *instance();
    static void deleteInstance();

    // Plays the music file of `bubble`, or resumes it when `bubble` is the attached one. A
    // file that cannot be played reports Stopped and detaches the bubble, so its next play
    // opens the file again. The bubble's type has the body's side of the ties: the signal
    // pause() and the slots updateState(MusicPlayerWidget::State), stop(); they are checked
    // where the bubble's code is compiled, since the bubbles live above this folder.
    template <typename Bubble>
    void play(Bubble *bubble, const QString &filePath)
    {
        playTied(bubble, filePath, [this, bubble] {
            Ties ties;
            ties.requests = {connect(bubble, &Bubble::pause, this, &MusicPlayer::paused)};
            ties.reports = {connect(this, &MusicPlayer::updateState, bubble, &Bubble::updateState)};
            ties.stop = connect(this, &MusicPlayer::stopWidget, bubble, &Bubble::stop);
            return ties;
        });
    }

signals:
    void updateState(MusicPlayerWidget::State state);

public slots:
    void play();
    void paused();
    void close();
    void endOfFile() override;

protected:
    void resumed() override;
    void started(const QString &filePath) override;
    void aboutToDetach() override;
    void sliderLetGo() override;

private:
    MusicPlayer();
    ~MusicPlayer() override;
};
