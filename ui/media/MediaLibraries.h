/*
 * Keeps the FFmpeg and OpenAL functions as tables of typed pointers, so that the program can start
 * without either set of libraries and get their functions at run time. Two macro lists pair a
 * function with its library, and the class expands each list into a struct with one pointer per
 * row. A feature calls the load function for the set it needs, goes on only if that returns true,
 * and then calls through ffmpeg() or openAl(). The lists stay defined after the class, so other
 * code can expand the same rows with a macro of its own and keep in step with the structs.
 */
#pragma once

// The headers give the types, constants and inline helpers; the functions themselves are
// called only through the tables below.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

// Every FFmpeg function the program calls, with the library that defines it.
#define KELVANI_FFMPEG_ENTRY_POINTS(X)                                                                                 \
    X(AvUtil, av_audio_fifo_alloc)                                                                                     \
    X(AvUtil, av_audio_fifo_free)                                                                                      \
    X(AvUtil, av_audio_fifo_read)                                                                                      \
    X(AvUtil, av_audio_fifo_size)                                                                                      \
    X(AvUtil, av_audio_fifo_write)                                                                                     \
    X(AvUtil, av_channel_layout_check)                                                                                 \
    X(AvUtil, av_channel_layout_copy)                                                                                  \
    X(AvUtil, av_channel_layout_default)                                                                               \
    X(AvUtil, av_channel_layout_uninit)                                                                                \
    X(AvUtil, av_dict_free)                                                                                            \
    X(AvUtil, av_dict_set)                                                                                             \
    X(AvUtil, av_frame_alloc)                                                                                          \
    X(AvUtil, av_frame_free)                                                                                           \
    X(AvUtil, av_frame_get_buffer)                                                                                     \
    X(AvUtil, av_frame_make_writable)                                                                                  \
    X(AvUtil, av_frame_move_ref)                                                                                       \
    X(AvUtil, av_frame_unref)                                                                                          \
    X(AvUtil, av_freep)                                                                                                \
    X(AvUtil, av_image_alloc)                                                                                          \
    X(AvUtil, av_image_copy_plane)                                                                                     \
    X(AvUtil, av_log_format_line2)                                                                                     \
    X(AvUtil, av_log_get_level)                                                                                        \
    X(AvUtil, av_log_set_callback)                                                                                     \
    X(AvUtil, av_rescale_q)                                                                                            \
    X(AvUtil, av_rescale_rnd)                                                                                          \
    X(AvUtil, av_samples_alloc_array_and_samples)                                                                      \
    X(AvUtil, av_samples_get_buffer_size)                                                                              \
    X(SwResample, swr_alloc_set_opts2)                                                                                 \
    X(SwResample, swr_convert)                                                                                         \
    X(SwResample, swr_free)                                                                                            \
    X(SwResample, swr_get_delay)                                                                                       \
    X(SwResample, swr_get_out_samples)                                                                                 \
    X(SwResample, swr_init)                                                                                            \
    X(SwScale, sws_freeContext)                                                                                        \
    X(SwScale, sws_getCachedContext)                                                                                   \
    X(SwScale, sws_getContext)                                                                                         \
    X(SwScale, sws_scale)                                                                                              \
    X(AvCodec, av_packet_alloc)                                                                                        \
    X(AvCodec, av_packet_free)                                                                                         \
    X(AvCodec, av_packet_unref)                                                                                        \
    X(AvCodec, avcodec_alloc_context3)                                                                                 \
    X(AvCodec, avcodec_find_decoder)                                                                                   \
    X(AvCodec, avcodec_find_encoder_by_name)                                                                           \
    X(AvCodec, avcodec_flush_buffers)                                                                                  \
    X(AvCodec, avcodec_free_context)                                                                                   \
    X(AvCodec, avcodec_open2)                                                                                          \
    X(AvCodec, avcodec_parameters_to_context)                                                                          \
    X(AvCodec, avcodec_receive_frame)                                                                                  \
    X(AvCodec, avcodec_receive_packet)                                                                                 \
    X(AvCodec, avcodec_send_frame)                                                                                     \
    X(AvCodec, avcodec_send_packet)                                                                                    \
    X(AvFormat, av_find_best_stream)                                                                                   \
    X(AvFormat, av_read_frame)                                                                                         \
    X(AvFormat, av_seek_frame)                                                                                         \
    X(AvFormat, avformat_close_input)                                                                                  \
    X(AvFormat, avformat_find_stream_info)                                                                             \
    X(AvFormat, avformat_open_input)

// Every OpenAL function the program calls.
#define KELVANI_OPENAL_ENTRY_POINTS(X)                                                                                 \
    X(OpenAl, alBufferData)                                                                                            \
    X(OpenAl, alDeleteBuffers)                                                                                         \
    X(OpenAl, alDeleteSources)                                                                                         \
    X(OpenAl, alGenBuffers)                                                                                            \
    X(OpenAl, alGenSources)                                                                                            \
    X(OpenAl, alGetError)                                                                                              \
    X(OpenAl, alGetSourcei)                                                                                            \
    X(OpenAl, alSourcePlay)                                                                                            \
    X(OpenAl, alSourceQueueBuffers)                                                                                    \
    X(OpenAl, alSourceStop)                                                                                            \
    X(OpenAl, alSourceUnqueueBuffers)                                                                                  \
    X(OpenAl, alSourcef)                                                                                               \
    X(OpenAl, alcCaptureCloseDevice)                                                                                   \
    X(OpenAl, alcCaptureOpenDevice)                                                                                    \
    X(OpenAl, alcCaptureSamples)                                                                                       \
    X(OpenAl, alcCaptureStart)                                                                                         \
    X(OpenAl, alcCaptureStop)                                                                                          \
    X(OpenAl, alcCloseDevice)                                                                                          \
    X(OpenAl, alcCreateContext)                                                                                        \
    X(OpenAl, alcDestroyContext)                                                                                       \
    X(OpenAl, alcGetError)                                                                                             \
    X(OpenAl, alcGetIntegerv)                                                                                          \
    X(OpenAl, alcMakeContextCurrent)                                                                                   \
    X(OpenAl, alcOpenDevice)

// Turns one row of a list into a pointer member named like the function. For example X(AvUtil,
// av_frame_alloc) becomes a member av_frame_alloc of type AVFrame *(*)(), starting as null.
// decltype takes the type from the library's own header, so a changed signature shows up where the
// call is compiled, and it does not evaluate its operand, so no link to the library arises. The
// leading :: is needed because the member has the same name as the function: it makes the lookup
// find the global declaration. The library argument is not used in this expansion.
#define KELVANI_MEDIA_ENTRY_POINT(library, name) decltype(&::name) name = nullptr;

// FFmpeg and OpenAL, loaded when media is first played, recorded or probed rather than with
// the program: together they are some 120 libraries, a good share of every start. A feature
// loads what it needs first and fails, as it would on a broken file, when that cannot be
// loaded; the reason (library or entry point) is logged once. Loaded once for the run, from
// any thread; never unloaded.
class MediaLibraries
{
public:
    // The first column of the lists uses these names, so renaming or removing one means changing
    // its rows too. The FFmpeg values stand in dependency order: avutil needs none of the others,
    // avcodec builds on avutil and swresample, and avformat builds on avcodec. LibraryCount has to
    // stay last: with AvUtil at 0 and OpenAl at 5 it is 6, the size for an array indexed by
    // Library. It is a count, not a library to ask a file name for.
    enum Library { AvUtil, SwResample, SwScale, AvCodec, AvFormat, OpenAl, LibraryCount };

    // One pointer for each row of the FFmpeg list, under the function's own name, so a call reads
    // like the plain one with the table in front: ffmpeg().av_frame_alloc(). A function without a
    // row has no member here. Calling it directly would still compile, since the headers declare
    // it, but the program itself would then need the library when it is linked. The same goes for
    // a header's inline helper that calls a library function inside.
    struct Ffmpeg
    {
        // The list macro takes another macro as its argument and applies it to each row, so this
        // one line declares the whole table. To make a further function callable, add a row to the
        // list with the library that defines it; the member, its type and its null start follow
        // from that.
        KELVANI_FFMPEG_ENTRY_POINTS(KELVANI_MEDIA_ENTRY_POINT)
    };
    // Kept apart from the FFmpeg table because the two are loaded by separate calls and one can be
    // present without the other. The al functions, which work on buffers and sources, and the alc
    // functions, which work on devices and contexts, share this one table, since their rows all
    // name the same library.
    struct OpenAlApi
    {
        // Works as in the struct above. The row X(OpenAl, alGetError), for instance, gives a
        // member alGetError that takes nothing and returns an ALenum. Taking the type from the
        // header also keeps the calling convention that OpenAL declares for its functions, which a
        // type written by hand could miss.
        KELVANI_OPENAL_ENTRY_POINTS(KELVANI_MEDIA_ENTRY_POINT)
    };

    // Loads the libraries on the first call and tells whether every entry point is there;
    // later calls only give the first answer.
    static bool loadFfmpeg();
    // A separate answer from that of loadFfmpeg(): code that decodes with FFmpeg and plays or
    // records through OpenAL has to check both, as either can fail alone. The result must be
    // looked at before the first call through openAl(), because a pointer that was not filled is
    // null and calling it is undefined.
    static bool loadOpenAl();
    // Starts loading both on a pool thread, once, for a feature about to need them: a voice
    // recording would otherwise lose its first words to the loading.
    static void loadInBackground();
    // Whether an earlier load succeeded, loading nothing: what frees FFmpeg's or OpenAL's
    // objects asks this first, since before a load none can exist.
    static bool ffmpegLoaded();
    // False stands both for a load that was not tried and for one that failed, so it does not tell
    // whether OpenAL is installed; loadOpenAl() answers that. The check suits destructors and
    // other clean-up that may run without any media having been used, where starting a load just
    // to free nothing would be a waste.
    static bool openAlLoaded();

    // The entry points, filled by a successful load and null until then: only code that such
    // a load went before calls them.
    static const Ffmpeg &ffmpeg();
    // Hands out the table itself and does not load anything, so a true result from loadOpenAl()
    // has to come first. The reference is const: callers can call through the pointers, as in
    // openAl().alGenBuffers(1, &buffer), but cannot point them elsewhere for the rest of the
    // program.
    static const OpenAlApi &openAl();

    // The file name each library is loaded by.
    static const char *soname(Library library);
};

#undef KELVANI_MEDIA_ENTRY_POINT
