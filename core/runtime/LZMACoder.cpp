/*
 * Codes raw LZMA streams, which carry no header, so the filter properties and the unpacked size
 * have to travel beside the data. Each operation prepares a Stream with initDecoder or
 * initEncoder, then runs decodeLoop or encodeLoop, which move blocks between two QIODevices. The
 * byte-array functions reach the same loops through betweenArrays, which puts a QBuffer around
 * each array. The slots work on the devices stored in the object, and decode2 also on the stored
 * property and size, so these must be set beforehand.
 */
#include "runtime/LZMACoder.h"

#include <QBuffer>
#include <QIODevice>
#include <QMutexLocker>

#include <lzma.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace LZMA {

namespace {

constexpr qint64 kBufferBytes = 65536;
// One byte packs the lc, lp and pb settings, four hold the dictionary size.
constexpr size_t kLzma1PropertyBytes = 5;

using Progress = std::function<void(int)>;

// The end of a stream also counts as Ok here, so the loops test for LZMA_STREAM_END themselves.
// Codes not listed, LZMA_BUF_ERROR among them, become DataError.
int resultOf(lzma_ret code)
{
    switch (code) {
    case LZMA_OK:
    case LZMA_STREAM_END:
        return LZMACoder::Ok;
    case LZMA_MEM_ERROR:
    case LZMA_MEMLIMIT_ERROR:
        return LZMACoder::MemoryError;
    case LZMA_OPTIONS_ERROR:
        return LZMACoder::UnsupportedProperty;
    case LZMA_PROG_ERROR:
        return LZMACoder::BadParameter;
    default:
        return LZMACoder::DataError;
    }
}

// One liblzma stream, ended on every way out.
class Stream
{
public:
    Stream() = default;
    ~Stream() { lzma_end(&m_stream); }
    // A copy would share liblzma's internal state, and both destructors would free it.
    Stream(const Stream &) = delete;
    Stream &operator=(const Stream &) = delete;
    lzma_stream *get() { return &m_stream; }

private:
    lzma_stream m_stream = LZMA_STREAM_INIT;
};

// Sets up a raw decoder for one filter from its stored properties. With the unpacked size
// known, the dictionary is no larger than the output: nothing can refer further back, and
// a property byte alone must not make the decoder take gigabytes.
int initDecoder(Stream &stream, lzma_vli filterId, const uint8_t *properties, size_t size, quint64 unpackedSize)
{
    // liblzma reads the filter chain up to the LZMA_VLI_UNKNOWN entry.
    lzma_filter filters[2] = {{filterId, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    const lzma_ret decoded = lzma_properties_decode(&filters[0], nullptr, properties, size);
    if (decoded != LZMA_OK)
        return resultOf(decoded);
    auto *options = static_cast<lzma_options_lzma *>(filters[0].options);
    // A stored dictionary of 64 MiB with 1 MiB of output is cut to 1 MiB; with 100 bytes of output
    // it becomes LZMA_DICT_SIZE_MIN, the least liblzma allows. The cast cannot overflow, as the
    // size is below a 32-bit dict_size here.
    if (unpackedSize != LZMACoder::kUnknownSize && options->dict_size > unpackedSize)
        options->dict_size = uint32_t(std::max<quint64>(unpackedSize, LZMA_DICT_SIZE_MIN));
    // The decoder keeps what it needs of the options.
    const lzma_ret ready = lzma_raw_decoder(stream.get(), filters);
    // Allocated by lzma_properties_decode with malloc, because it was given no allocator; freed
    // whether or not the decoder was set up.
    std::free(filters[0].options);
    return resultOf(ready);
}

// Sets up a raw encoder for one filter at a level and stores its properties.
int initEncoder(Stream &stream, lzma_vli filterId, int level, QByteArray *properties)
{
    lzma_options_lzma options;
    // The range is checked first because the preset argument also carries flag bits.
    // lzma_lzma_preset returns true on failure.
    if (level < 0 || level > 9 || lzma_lzma_preset(&options, uint32_t(level)))
        return LZMACoder::BadParameter;
    lzma_filter filters[2] = {{filterId, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    uint32_t propertySize = 0;
    if (lzma_properties_size(&propertySize, &filters[0]) != LZMA_OK)
        return LZMACoder::BadParameter;
    // One byte for LZMA2, five for LZMA1; the encode call below writes into this space without
    // checking its size.
    properties->resize(int(propertySize));
    if (lzma_properties_encode(&filters[0], reinterpret_cast<uint8_t *>(properties->data())) != LZMA_OK)
        return LZMACoder::BadParameter;
    return resultOf(lzma_raw_encoder(stream.get(), filters));
}

// Decodes from `in` to `out` until the unpacked size is reached (when known) or the
// stream's end mark.
int decodeLoop(Stream &stream, QIODevice *in, QIODevice *out, quint64 unpackedSize, const Progress &progress)
{
    lzma_stream *s = stream.get();
    const bool sizeKnown = unpackedSize != LZMACoder::kUnknownSize;
    const qint64 totalInput = in->size();
    std::vector<uint8_t> input(kBufferBytes);
    std::vector<uint8_t> output(kBufferBytes);
    // With an unknown size this is a huge number that the loop counts down but never acts on.
    quint64 remaining = unpackedSize;
    s->avail_in = 0;
    for (;;) {
        if (s->avail_in == 0) {
            const qint64 read = in->read(reinterpret_cast<char *>(input.data()), kBufferBytes);
            if (read < 0)
                return LZMACoder::ReadError;
            s->next_in = input.data();
            // At the end of the input this is 0, and the decoder still runs to hand over output it
            // holds back.
            s->avail_in = size_t(read);
        }
        size_t offered = size_t(kBufferBytes);
        // Keeps the output from passing the stated size: for 70000 bytes the rounds offer at most
        // 65536, and the last one only what is left.
        if (sizeKnown && remaining < offered)
            offered = size_t(remaining);
        const size_t availableIn = s->avail_in;
        s->next_out = output.data();
        s->avail_out = offered;
        const lzma_ret code = lzma_code(s, LZMA_RUN);
        const size_t produced = offered - s->avail_out;
        const size_t consumed = availableIn - s->avail_in;
        // Written before the code is looked at, so on an error the device may already hold part of
        // the output.
        if (produced > 0 && out->write(reinterpret_cast<const char *>(output.data()), qint64(produced)) != qint64(produced))
            return LZMACoder::WriteError;
        if (code != LZMA_OK && code != LZMA_STREAM_END)
            return resultOf(code);
        // A known size ends the decoding by itself; no end mark is needed after the last byte.
        if (sizeKnown && produced == remaining)
            return LZMACoder::Ok;
        if (code == LZMA_STREAM_END)
            return sizeKnown ? LZMACoder::DataError : LZMACoder::Ok;
        // No movement in either direction means the input ran out too early; going on would gain
        // nothing.
        if (consumed == 0 && produced == 0)
            return LZMACoder::DataError;
        // Counts what has been read from the device, including bytes the decoder has not taken
        // yet. Sequential devices have no usable size or position.
        if (progress && !in->isSequential() && totalInput > 0)
            progress(int(in->pos() * 100 / totalInput));
        remaining -= produced;
    }
}

// Encodes everything `in` holds into `out`, end mark included.
int encodeLoop(Stream &stream, QIODevice *in, QIODevice *out, const Progress &progress)
{
    lzma_stream *s = stream.get();
    const qint64 totalInput = in->size();
    qint64 consumedTotal = 0;
    std::vector<uint8_t> input(kBufferBytes);
    std::vector<uint8_t> output(kBufferBytes);
    lzma_action action = LZMA_RUN;
    s->avail_in = 0;
    for (;;) {
        // Once finishing has begun nothing more is read: liblzma requires LZMA_FINISH to be
        // repeated, without new input, until the stream ends.
        if (s->avail_in == 0 && action == LZMA_RUN) {
            const qint64 read = in->read(reinterpret_cast<char *>(input.data()), kBufferBytes);
            if (read < 0)
                return LZMACoder::ReadError;
            // Empty input gets here in the first round and still yields a valid stream with its
            // end mark.
            if (read == 0)
                action = LZMA_FINISH;
            s->next_in = input.data();
            s->avail_in = size_t(read);
            consumedTotal += read;
        }
        s->next_out = output.data();
        s->avail_out = size_t(kBufferBytes);
        const lzma_ret code = lzma_code(s, action);
        const qint64 produced = kBufferBytes - qint64(s->avail_out);
        if (produced > 0 && out->write(reinterpret_cast<const char *>(output.data()), produced) != produced)
            return LZMACoder::WriteError;
        if (code == LZMA_STREAM_END)
            return LZMACoder::Ok;
        if (code != LZMA_OK)
            return resultOf(code);
        // Leaves out input the encoder has not taken: 65536 read of 131072 with 16384 waiting
        // reports 37.
        if (progress && !in->isSequential() && totalInput > 0)
            progress(int((consumedTotal - qint64(s->avail_in)) * 100 / totalInput));
    }
}

// Runs a coding loop from `in` to the start of `out`.
template <typename Loop>
int betweenArrays(const QByteArray &in, QByteArray &out, Loop loop)
{
    // Clears leftovers from the caller; `in` and `out` must therefore be different arrays.
    out.clear();
    QBuffer input;
    input.setData(in);
    QBuffer output(&out);
    if (!input.open(QIODevice::ReadOnly) || !output.open(QIODevice::WriteOnly))
        return LZMACoder::BadParameter;
    return loop(&input, &output);
}

int decodeArray(lzma_vli filterId, const QByteArray &properties, const QByteArray &in, QByteArray &out,
                quint64 unpackedSize)
{
    Stream stream;
    const int ready = initDecoder(stream, filterId, reinterpret_cast<const uint8_t *>(properties.constData()),
                                  size_t(properties.size()), unpackedSize);
    // Returning here leaves `out` as the caller passed it, since only betweenArrays clears it.
    if (ready != LZMACoder::Ok)
        return ready;
    return betweenArrays(in, out, [&](QIODevice *input, QIODevice *output) {
        return decodeLoop(stream, input, output, unpackedSize, {});
    });
}

int encodeArray(lzma_vli filterId, const QByteArray &in, QByteArray &out, QByteArray *properties, int level)
{
    Stream stream;
    const int ready = initEncoder(stream, filterId, level, properties);
    if (ready != LZMACoder::Ok)
        return ready;
    return betweenArrays(in, out, [&](QIODevice *input, QIODevice *output) {
        return encodeLoop(stream, input, output, {});
    });
}

} // namespace

LZMACoder::LZMACoder(QObject *parent)
    : QObject(parent)
{
}

// The setters do not take the mutex, so set everything before a slot runs and leave it alone until
// the slot has reported.
void LZMACoder::setDevices(QIODevice *input, QIODevice *output)
{
    m_input = input;
    m_output = output;
}

void LZMACoder::setProperty(uchar property)
{
    m_property = property;
}

void LZMACoder::setUnpackedSize(qint64 size)
{
    m_unpackedSize = size;
}

int LZMACoder::decodeLzma2(const QByteArray &in, QByteArray &out, quint64 unpackedSize, uchar prop)
{
    return decodeArray(LZMA_FILTER_LZMA2, QByteArray(1, char(prop)), in, out, unpackedSize);
}

int LZMACoder::decodeLzma2(QIODevice *in, QIODevice *out, quint64 unpackedSize, uchar prop)
{
    if (!in || !out)
        return BadParameter;
    Stream stream;
    const int ready = initDecoder(stream, LZMA_FILTER_LZMA2, &prop, 1, unpackedSize);
    return ready == Ok ? decodeLoop(stream, in, out, unpackedSize, {}) : ready;
}

int LZMACoder::encodeLzma2(const QByteArray &in, QByteArray &out, uchar *prop, int level)
{
    QByteArray properties;
    const int result = encodeArray(LZMA_FILTER_LZMA2, in, out, &properties, level);
    // `prop` may be null. It stays untouched when the level is refused, but can be set even though
    // the encoding failed later.
    if (prop && properties.size() == 1)
        *prop = uchar(properties.at(0));
    return result;
}

int LZMACoder::encodeLzma(const QByteArray &in, QByteArray &out, QByteArray &props, int level)
{
    return encodeArray(LZMA_FILTER_LZMA1, in, out, &props, level);
}

int LZMACoder::decodeLzma(const QByteArray &in, QByteArray &out, quint64 unpackedSize, const QByteArray &props)
{
    // A wrong length is reported as BadParameter before liblzma sees the bytes.
    if (size_t(props.size()) != kLzma1PropertyBytes)
        return BadParameter;
    return decodeArray(LZMA_FILTER_LZMA1, props, in, out, unpackedSize);
}

void LZMACoder::decode2()
{
    // Held while the signals are emitted as well. The mutex is not recursive, so a directly
    // connected receiver must not call decode2 or encode2 on the same object.
    QMutexLocker lock(&m_mutex);
    // Converted to quint64, -1 would equal kUnknownSize and mean decoding up to the end mark.
    if (!m_input || !m_output || m_unpackedSize == -1) {
        emit error(BadParameter);
        return;
    }
    Stream stream;
    int result = initDecoder(stream, LZMA_FILTER_LZMA2, &m_property, 1, quint64(m_unpackedSize));
    if (result == Ok)
        result = decodeLoop(stream, m_input, m_output, quint64(m_unpackedSize), [this](int i) { emit progress(i); });
    if (result != Ok) {
        emit error(result);
        return;
    }
    emit progress(100);
    // Decoding has no new property to report, hence 0; encode2 sends the property byte that a
    // later decode needs.
    emit done(0);
}

void LZMACoder::encode2(int compression_level)
{
    QMutexLocker lock(&m_mutex);
    if (!m_input || !m_output) {
        emit error(BadParameter);
        return;
    }
    Stream stream;
    QByteArray properties;
    int result = initEncoder(stream, LZMA_FILTER_LZMA2, compression_level, &properties);
    if (result == Ok)
        result = encodeLoop(stream, m_input, m_output, [this](int i) { emit progress(i); });
    if (result != Ok) {
        emit error(result);
        return;
    }
    emit progress(100);
    emit done(uchar(properties.at(0)));
}

void LZMACoder::encode2()
{
    // Takes no lock of its own, as the call locks the mutex and a second lock would block forever.
    encode2(kDefaultLevel);
}

} // namespace LZMA
