#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>

class QIODevice;

namespace LZMA {

// Raw LZMA2 (and LZMA) coding between devices or byte arrays, on liblzma, with 64 KiB
// buffers. The slots code between the devices set on the object, serialised by its mutex,
// and report through signals from the thread that runs them; the static operations keep
// no state and run on any thread. Devices are not owned.
class LZMACoder : public QObject
{
    Q_OBJECT
public:
    // The coder's result numbers; every coding operation returns one.
    enum Result {
        Ok = 0,
        DataError = 1,          // corrupt input, or the input ends before the output is complete
        MemoryError = 2,
        UnsupportedProperty = 4,
        BadParameter = 5,
        ReadError = 8,
        WriteError = 9
    };
    Q_ENUM(Result)

    // The size argument of the decoders that means "until the stream's end mark".
    static constexpr quint64 kUnknownSize = ~quint64(0);
    static constexpr int kDefaultLevel = 5;

    explicit LZMACoder(QObject *parent = nullptr);

    void setDevices(QIODevice *input, QIODevice *output);
    void setProperty(uchar property);
    // -1: no size given, which decode2 refuses.
    void setUnpackedSize(qint64 size);

    static int decodeLzma2(const QByteArray &in, QByteArray &out, quint64 unpackedSize, uchar prop);
    // The same from device to device: `out` receives the decoded bytes at its position.
    static int decodeLzma2(QIODevice *in, QIODevice *out, quint64 unpackedSize, uchar prop);
    static int encodeLzma2(const QByteArray &in, QByteArray &out, uchar *prop, int level);
    static int encodeLzma(const QByteArray &in, QByteArray &out, QByteArray &props, int level);
    static int decodeLzma(const QByteArray &in, QByteArray &out, quint64 unpackedSize, const QByteArray &props);

signals:
    void done(uchar lzmaprop);
    void progress(int i);
    void error(int errcode);

public slots:
    void decode2();
    void encode2(int compression_level);
    void encode2();

private:
    QMutex m_mutex;
    qint64 m_unpackedSize = -1;
    uchar m_property = 0;
    QIODevice *m_input = nullptr;
    QIODevice *m_output = nullptr;
};

} // namespace LZMA
