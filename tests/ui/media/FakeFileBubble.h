#pragma once

#include "media/MusicPlayerWidget.h"

#include <QObject>
#include <QVector>

// Stands in for the file body of a bubble: the signal and slots the music player uses, with
// the states and stops that reached it kept. Test thread.
class FakeFileBubble : public QObject
{
    Q_OBJECT
public:
    QVector<MusicPlayerWidget::State> states;
    int stops = 0;

    MusicPlayerWidget::State lastState() const { return states.isEmpty() ? MusicPlayerWidget::Stopped : states.last(); }

signals:
    void pause();

public slots:
    void updateState(MusicPlayerWidget::State value) { states.append(value); }
    void stop() { ++stops; }
};
