/*
 * Turns WAV files or interleaved float samples into 16 kHz mono 16-bit samples. readWav16k loads a
 * file for decodeWav16k, which walks the chunks, checks format, rate and length and converts the
 * samples to floats; toMono16k then averages the channels, filters when the rate goes down and
 * interpolates at the new rate. Files that cannot be used come back as an error Status, while
 * toMono16k answers bad arguments with an empty vector.
 */
#include "src/voice/wavfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace quorin::voice {
namespace {

// Lowest byte first, whatever the host's own byte order: 80 BB 00 00 gives 0xBB80, which is 48000.
uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) {
    return uint16_t(p[0] | p[1] << 8);
}

}  // namespace

Status checkSampleRate(int rate) {
    if (rate >= kMinSampleRate && rate <= kMaxSampleRate) return Status::Ok();
    return Status::InvalidArgument("the sample rate " + std::to_string(rate) + " Hz is outside " +
                                   std::to_string(kMinSampleRate) + " to " +
                                   std::to_string(kMaxSampleRate) + " Hz");
}

std::vector<int16_t> toMono16k(std::span<const float> interleaved, int channels, int rate) {
    std::vector<int16_t> out;
    if (channels <= 0 || !checkSampleRate(rate).ok()) return out;
    // Samples of an incomplete last frame are dropped: 7 stereo samples make 3 frames.
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    std::vector<float> mono(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) sum += cleanSample(interleaved[i * channels + c]);
        mono[i] = sum / static_cast<float>(channels);
    }
    // Going down in rate: a windowed-sinc low pass below the new Nyquist frequency first, so
    // that what lies above 8 kHz does not fold back into the band the model hears.
    const double step = static_cast<double>(rate) / kSampleRate;
    if (step > 1.0) {
        constexpr int kHalf = 32;
        constexpr double kPi = 3.14159265358979323846;
        // At 48 kHz step is 3 and the cutoff 0.15 of the input rate, 7200 Hz. The input rate
        // cancels out, so it is 7200 Hz for any higher rate too, leaving the filter's slope some
        // room below 8 kHz.
        const double cutoff = 0.45 / step;  // of the input rate
        std::vector<double> taps(2 * kHalf + 1);
        double total = 0;
        for (int k = -kHalf; k <= kHalf; ++k) {
            const double x = 2 * kPi * cutoff * k;
            const double sinc = k == 0 ? 1.0 : std::sin(x) / x;
            // A raised cosine that would reach zero at k = 33, one past the last tap, so the
            // outermost taps keep a little weight.
            const double window = 0.5 + 0.5 * std::cos(kPi * k / (kHalf + 1));
            taps[k + kHalf] = sinc * window;
            total += sinc * window;
        }
        std::vector<float> smooth(frames);
        for (std::size_t i = 0; i < frames; ++i) {
            double acc = 0;
            for (int k = -kHalf; k <= kHalf; ++k) {
                const auto j = static_cast<std::ptrdiff_t>(i) + k;
                // Places outside the audio count as silence, but the sum is still divided by the
                // full total, so the level falls off slightly at both ends.
                if (j >= 0 && j < static_cast<std::ptrdiff_t>(frames))
                    acc += taps[k + kHalf] * mono[j];
            }
            // Dividing by the sum of the taps keeps a constant signal at its level.
            smooth[i] = static_cast<float>(acc / total);
        }
        mono.swap(smooth);
    }
    // Rounded down: 48000 frames at step 3 give 16000 samples. Without frames count is 0, so the
    // loop never evaluates frames - 1, which would wrap.
    const auto count = static_cast<std::size_t>(static_cast<double>(frames) / step);
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double pos = static_cast<double>(i) * step;
        const auto a = static_cast<std::size_t>(pos);
        // From 8 kHz step is 0.5, so i = 3 lies at 1.5, halfway between mono[1] and mono[2]. Past
        // the last frame there is no right neighbour, and b stays on that frame.
        const std::size_t b = std::min(a + 1, frames - 1);
        const double t = pos - static_cast<double>(a);
        out.push_back(toSample16(mono[a] * (1 - t) + mono[b] * t));
    }
    return out;
}

Result<std::vector<int16_t>> readWav16k(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Status::NotFound("cannot open " + path);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    return decodeWav16k(bytes, path);
}

// `path` only names the source in error messages; nothing is opened here.
Result<std::vector<int16_t>> decodeWav16k(std::span<const unsigned char> bytes,
                                          const std::string& path) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return Status::InvalidArgument(path + " is no WAV file");
    int format = 0, channels = 0, rate = 0, bits = 0;
    const unsigned char* data = nullptr;
    std::size_t dataSize = 0;
    for (std::size_t pos = 12; pos + 8 <= bytes.size();) {
        const unsigned char* chunk = bytes.data() + pos;
        const std::size_t size = le32(chunk + 4);
        const std::size_t body = pos + 8;
        // A chunk that claims more than the file holds is cut to the bytes present.
        const std::size_t available = std::min(size, bytes.size() - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && available >= 16) {
            format = le16(chunk + 8);
            channels = le16(chunk + 10);
            rate = static_cast<int>(le32(chunk + 12));
            bits = le16(chunk + 22);
            // The real format code is then the first two bytes of the subformat, 24 bytes into the
            // chunk body, hence the 26 needed.
            if (format == 0xFFFE && available >= 26) format = le16(chunk + 32);  // extensible
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            // Streams written live leave the size unset; take what is there.
            dataSize = size == 0 || size == 0xFFFFFFFF ? bytes.size() - body : available;
        }
        // Chunks start on even offsets: a body of 5 bytes is followed by one byte of padding.
        pos = body + size + (size & 1);
        // Ends the walk on an oversized chunk, whose size could wrap pos round where size_t has 32
        // bits.
        if (size > bytes.size()) break;
    }
    if (!data || channels <= 0)
        return Status::InvalidArgument(path + " has no audio format or no data");
    if (Status s = checkSampleRate(rate); !s.ok())
        return Status::InvalidArgument(path + ": " + s.message());
    // At least one byte per sample, so a bit depth below 8 cannot make the divisor zero; 16-bit
    // stereo has 4 bytes per frame. The length is checked before the samples are allocated.
    const std::size_t frameBytes = static_cast<std::size_t>(channels) * std::max(bits / 8, 1);
    if (dataSize / frameBytes > static_cast<std::size_t>(rate) * kMaxSeconds)
        return Status::InvalidArgument(path + " is longer than " +
                                       std::to_string(kMaxSeconds / 60) + " minutes");
    std::vector<float> samples;
    samples.reserve(dataSize / std::max(bits / 8, 1));
    // Each branch scales to about -1 to 1, and the loop bounds drop a trailing partial sample.
    if (format == 1 && bits == 16) {
        for (std::size_t i = 0; i + 1 < dataSize; i += 2)
            samples.push_back(static_cast<int16_t>(le16(data + i)) / 32768.0f);
    } else if (format == 1 && bits == 8) {
        // 8-bit WAV is unsigned with silence at 128: 0 becomes -1 and 255 becomes about 0.992.
        for (std::size_t i = 0; i < dataSize; ++i) samples.push_back((data[i] - 128) / 128.0f);
    } else if (format == 3 && bits == 32) {
        for (std::size_t i = 0; i + 3 < dataSize; i += 4) {
            const uint32_t u = le32(data + i);
            float f;
            std::memcpy(&f, &u, 4);
            samples.push_back(f);
        }
    } else {
        return Status::InvalidArgument(path + ": only 8- and 16-bit PCM and 32-bit float WAV");
    }
    return toMono16k(samples, channels, rate);
}

}  // namespace quorin::voice
