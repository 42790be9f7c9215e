#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>

// One decoded audio packet on its way from the decoding thread to the output thread:
// interleaved signed 16-bit stereo samples at the stream's rate, or the end-of-stream marker.
class AudioFrame
{
public:
    const QByteArray &data() const { return m_data; }
    void setData(const QByteArray &data) { m_data = data; }
    // Seconds.
    double duration() const { return m_duration; }
    void setDuration(double duration) { m_duration = duration; }
    // Running number since the file was opened, from 1. The end-of-stream marker takes a
    // number too, so a marker sent before a seek is told from one sent after it.
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    // True only for the end-of-stream marker, which carries no samples.
    bool eof() const { return m_eof; }
    void setEof(bool eof) { m_eof = eof; }
    // Presentation time in seconds; 0 when the packet had none.
    double pts() const { return m_pts; }
    void setPts(double pts) { m_pts = pts; }

private:
    QByteArray m_data;
    double m_duration = 0;
    int m_index = 0;
    bool m_eof = false;
    double m_pts = 0;
};

Q_DECLARE_METATYPE(AudioFrame)
Q_DECLARE_METATYPE(QList<AudioFrame>)
