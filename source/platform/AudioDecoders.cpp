/*
 * Provides the two decoders behind OpenModuleDecoder and OpenStreamDecoder. ModuleDecoder wraps a
 * libopenmpt module rendering float stereo straight at the mix rate, and seeks to the exact frame
 * by stepping back a row and discarding. StreamDecoder has libsndfile read the caller's buffer
 * through the Memory* callbacks. It keeps a pair of source frames (a, b) and interpolates linearly
 * between them to reach kAudioRate. Each factory checks its input, opens through its library and
 * hands the library handle to the decoder, whose destructor closes it.
 */
#include "platform/Audio.h"

#include <libopenmpt/libopenmpt.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform
{

namespace
{

class ModuleDecoder : public AudioDecoder
{
public:
    explicit ModuleDecoder(openmpt_module* module) : module(module)
    {
        const double seconds = openmpt_module_get_duration_seconds(module);
        // Duration truncated to frames; an unknown or non-positive duration gives a length of 0.
        length = seconds > 0.0 ? static_cast<int64_t>(seconds * kAudioRate) : 0;
    }
    ~ModuleDecoder() override { openmpt_module_destroy(module); }

    std::size_t Read(float* samples, std::size_t frames) override
    {
        return openmpt_module_read_interleaved_float_stereo(module, kAudioRate, frames, samples);
    }

    int64_t Seek(int64_t frame) override
    {
        frame = std::clamp<int64_t>(frame, 0, length);
        const double seconds = static_cast<double>(frame) / kAudioRate;
        double landed = openmpt_module_set_position_seconds(module, seconds);
        // When the library lands later than asked, the row before is tried so the requested frame
        // can be reached by playing forward.
        if (landed > seconds)
        {
            // The library lands on the next row start; go to the row holding the
            // time and play on from there to the very frame.
            const double before = StepBackOneRow();
            if (before >= 0.0 && before <= seconds)
            {
                // Plays through the frames between that row and the target. A row at 1.98 s with a
                // request for 2.0 s discards 88200 − 87318 = 882 frames.
                Discard(frame - std::llround(before * kAudioRate));
                return frame;
            }
            // No earlier row fits, so the position is set again and reported as wherever the
            // library put it.
            landed = openmpt_module_set_position_seconds(module, seconds);
        }
        return std::clamp<int64_t>(std::llround(landed * kAudioRate), 0, length);
    }

    int64_t Length() const override { return length; }

private:
    // Moves to the row before the current one; its time, or -1 when there is none.
    double StepBackOneRow()
    {
        // At the first row of an order, steps to the last row of the previous order's pattern.
        const int order = openmpt_module_get_current_order(module);
        const int row = openmpt_module_get_current_row(module);
        if (row > 0)
            return openmpt_module_set_position_order_row(module, order, row - 1);
        if (order <= 0)
            return -1.0;
        const int rows = openmpt_module_get_pattern_num_rows(
            module, openmpt_module_get_order_pattern(module, order - 1));
        if (rows <= 0)
            return -1.0;
        return openmpt_module_set_position_order_row(module, order - 1, rows - 1);
    }

    void Discard(int64_t frames)
    {
        // Renders in chunks of 1024 frames on the stack; stops early if the module ends.
        float samples[2 * 1024];
        while (frames > 0)
        {
            const std::size_t want = static_cast<std::size_t>(std::min<int64_t>(frames, 1024));
            const std::size_t got = Read(samples, want);
            if (got == 0)
                return;
            frames -= static_cast<int64_t>(got);
        }
    }

    openmpt_module* module;
    int64_t length = 0;
};

// libsndfile reads the caller's buffer through these.
struct MemoryFile
{
    const unsigned char* data;
    sf_count_t size;
    // Kept within 0..size by MemorySeek, which MemoryRead relies on for its copy bounds.
    sf_count_t position;
};

sf_count_t MemoryLength(void* user)
{
    return static_cast<MemoryFile*>(user)->size;
}

sf_count_t MemorySeek(sf_count_t offset, int whence, void* user)
{
    MemoryFile& file = *static_cast<MemoryFile*>(user);
    sf_count_t base = 0;
    if (whence == SEEK_CUR)
        base = file.position;
    else if (whence == SEEK_END)
        base = file.size;
    else if (whence != SEEK_SET)
        return -1;
    // Compared by subtraction so no sum can overflow. With size 100, SEEK_END and −30 give 70,
    // while SEEK_END and +1 are refused with −1.
    if ((offset < 0 && -offset > base) || (offset > 0 && offset > file.size - base))
        return -1;
    file.position = base + offset;
    return file.position;
}

sf_count_t MemoryRead(void* target, sf_count_t count, void* user)
{
    MemoryFile& file = *static_cast<MemoryFile*>(user);
    if (count <= 0)
        return 0;
    // Copies only what is left, so at the end it returns 0.
    const sf_count_t n = std::min(count, file.size - file.position);
    std::memcpy(target, file.data + file.position, static_cast<std::size_t>(n));
    file.position += n;
    return n;
}

sf_count_t MemoryWrite(const void*, sf_count_t, void*)
{
    // The stream is opened only for reading; every write reports 0 bytes.
    return 0;
}

sf_count_t MemoryTell(void* user)
{
    return static_cast<MemoryFile*>(user)->position;
}

// A sampled stream, taken to stereo (mono doubled, further channels dropped)
// and resampled linearly to the mix rate; at the mix rate samples pass unchanged.
class StreamDecoder : public AudioDecoder
{
public:
    StreamDecoder(std::unique_ptr<MemoryFile> file, SNDFILE* sound, const SF_INFO& info)
        : file(std::move(file)), sound(sound), channels(info.channels), rate(info.samplerate),
          sourceFrames(info.frames)
    {
        // Length in output frames: 22050 frames at 22050 Hz give 44100.
        length = sourceFrames * kAudioRate / rate;
        block.resize(static_cast<std::size_t>(channels) * kBlockFrames);
        Start(0);
    }
    ~StreamDecoder() override { sf_close(sound); }

    std::size_t Read(float* samples, std::size_t frames) override
    {
        std::size_t done = 0;
        for (; done < frames; ++done)
        {
            // The source position is anchor + outputFrame·rate/44100 and the remainder is the
            // blend. At 22050 Hz, output frame 3 gives step 66150, so source frame anchor+1 with t
            // = 0.5. At 44100 Hz the remainder is always 0.
            const int64_t step = outputFrame * rate;
            const int64_t wanted = anchor + step / kAudioRate;
            while (indexA < wanted)
            {
                if (!Advance())
                    return done;
            }
            // With no frame in a, the source has ended.
            if (!haveA)
                return done;
            const float t = static_cast<float>(step % kAudioRate) / kAudioRate;
            // On a source frame its sample as it is: an infinite neighbour
            // would otherwise turn it into NaN.
            samples[2 * done] = t == 0.0f ? a[0] : a[0] + (b[0] - a[0]) * t;
            samples[2 * done + 1] = t == 0.0f ? a[1] : a[1] + (b[1] - a[1]) * t;
            ++outputFrame;
        }
        return done;
    }

    int64_t Seek(int64_t frame) override
    {
        frame = std::clamp<int64_t>(frame, 0, length);
        // The source frame is truncated, and Start reports the output frame that matches it.
        const int64_t source = std::min(frame * rate / kAudioRate, sourceFrames);
        if (sf_seek(sound, source, SEEK_SET) < 0)
        {
            // The file could not go there: stop rather than play from elsewhere.
            anchor = indexA = sourceFrames;
            outputFrame = 0;
            blockFill = blockNext = 0;
            haveA = haveB = false;
            return length;
        }
        return Start(source);
    }

    int64_t Length() const override { return length; }

private:
    static constexpr int kBlockFrames = 1024;

    // Restarts decoding at source frame `source` (the file is already there).
    int64_t Start(int64_t source)
    {
        // A new resampling run begins here: output frames are counted from 0 again against this
        // anchor. For 22050 Hz, source 100 returns output frame 200.
        anchor = source;
        outputFrame = 0;
        blockFill = 0;
        blockNext = 0;
        indexA = source;
        haveA = NextFrame(a);
        // With a single frame left, b copies a, so interpolation holds that frame instead of
        // blending toward zeros.
        if (!haveA || !NextFrame(b))
            std::copy(a, a + 2, b);
        return source * kAudioRate / rate;
    }

    // Moves the pair (a, b) one source frame on.
    bool Advance()
    {
        if (!haveA)
            return false;
        // haveA takes on whether the old b was a real frame. At the end b copies a, so the last
        // frame blends with itself.
        std::copy(b, b + 2, a);
        ++indexA;
        haveA = haveB;
        if (!NextFrame(b))
            std::copy(a, a + 2, b);
        return haveA;
    }

    bool NextFrame(float* frame)
    {
        if (blockNext == blockFill)
        {
            // A new block is read only once the last one is used up; sf_readf_float returns the
            // frames it read.
            blockFill = sf_readf_float(sound, block.data(), kBlockFrames);
            blockNext = 0;
            if (blockFill <= 0)
            {
                blockFill = 0;
                haveB = false;
                return false;
            }
        }
        const float* source = block.data() + blockNext * channels;
        frame[0] = source[0];
        // Mono is doubled; channels after the second are skipped over by the stride.
        frame[1] = channels > 1 ? source[1] : source[0];
        ++blockNext;
        haveB = true;
        return true;
    }

    // The file holds the buffer position that libsndfile reads through, so it must live as long as
    // `sound`. The destructor's sf_close runs before members are destroyed.
    std::unique_ptr<MemoryFile> file;
    SNDFILE* sound;
    int channels;
    int64_t rate;
    int64_t sourceFrames;
    int64_t length = 0;
    std::vector<float> block;
    sf_count_t blockFill = 0;
    sf_count_t blockNext = 0;
    int64_t anchor = 0;
    int64_t outputFrame = 0;
    int64_t indexA = 0;
    bool haveA = false;
    bool haveB = false;
    float a[2] = {0.0f, 0.0f};
    float b[2] = {0.0f, 0.0f};
};

} // namespace

std::unique_ptr<AudioDecoder> OpenModuleDecoder(const void* data, std::size_t size)
{
    if (!data || size == 0)
        return nullptr;
    int error = 0;
    openmpt_module* module = openmpt_module_create_from_memory2(
        data, size, openmpt_log_func_silent, nullptr, openmpt_error_func_ignore, nullptr,
        &error, nullptr, nullptr);
    if (!module)
        return nullptr;
    // A seek keeps the notes that sound at the new place.
    openmpt_module_ctl_set_boolean(module, "seek.sync_samples", 1);
    return std::make_unique<ModuleDecoder>(module);
}

std::unique_ptr<AudioDecoder> OpenStreamDecoder(const void* data, std::size_t size)
{
    // The size must fit sf_count_t, which MemoryFile keeps it in.
    if (!data || size == 0 || size > static_cast<std::size_t>(std::numeric_limits<sf_count_t>::max()))
        return nullptr;
    auto file = std::make_unique<MemoryFile>(
        MemoryFile{static_cast<const unsigned char*>(data), static_cast<sf_count_t>(size), 0});
    SF_VIRTUAL_IO io{MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
    SF_INFO info{};
    SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, file.get());
    if (!sound)
        return nullptr;
    // Rejects streams with no channels or rate, and frame counts whose product with kAudioRate in
    // the length would overflow.
    if (info.channels < 1 || info.samplerate < 1 || info.frames < 0 ||
        info.frames > std::numeric_limits<int64_t>::max() / kAudioRate)
    {
        sf_close(sound);
        return nullptr;
    }
    // The decoder now owns both the memory file and the sndfile handle.
    return std::make_unique<StreamDecoder>(std::move(file), sound, info);
}

} // namespace platform
