// The recogniser's audio in plain C++: WAV files of every supported kind and of hostile
// headers and samples, and the live resampler on a stream cut into chunks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "src/voice/resampler.h"
#include "src/voice/wavfile.h"

namespace quorin::voice {
namespace {

// WAV fields are little-endian, so the low byte goes first. The masks drop bits above the
// sixteenth, so callers can pass wider values.
void put16(std::vector<unsigned char>& b, uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back(v >> 8 & 0xFF);
}
// The low half goes first: 16000 is 0x00003E80 and is stored as 80 3E 00 00.
void put32(std::vector<unsigned char>& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// Builds a whole file in memory: a 44-byte header, then the samples as given. Nothing is checked,
// so a test can declare a rate or format that the decoder must refuse.
std::vector<unsigned char> wav(int format, int channels, uint32_t rate, int bits,
                               const std::vector<unsigned char>& data) {
    std::vector<unsigned char> b = {'R', 'I', 'F', 'F'};
    // The RIFF size counts what follows this field: 36 more header bytes plus the data.
    put32(b, static_cast<uint32_t>(36 + data.size()));
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(b, 16);
    put16(b, format);
    put16(b, channels);
    put32(b, rate);
    // Bytes a second, then bytes a frame: stereo 32-bit at 48000 Hz gives 384000 and 8. The
    // product is unsigned and wraps for a rate such as 0xFFFFFFFF.
    put32(b, rate * channels * bits / 8);
    put16(b, channels * bits / 8);
    put16(b, bits);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

std::vector<unsigned char> floats(const std::vector<float>& values) {
    std::vector<unsigned char> b(values.size() * 4);
    std::memcpy(b.data(), values.data(), b.size());
    return b;
}

// Interleaved samples with the same value in every channel of a frame, so a mono mix that averages
// the channels keeps the amplitude `amp`.
std::vector<float> sine(double hz, int rate, int channels, std::size_t frames, double amp) {
    std::vector<float> s(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[i * channels + c] =
                static_cast<float>(amp * std::sin(2 * std::numbers::pi * hz * i / rate));
    return s;
}

TEST(WavFile, SampleRatesOutsideTheRangeAreRefusedAndTheOutputIsBounded) {
    const std::vector<unsigned char> pcm8(20000, 128);  // 20 KB of 8-bit silence
    struct Case {
        uint32_t rate;
        bool ok;
    };
    // The pairs 7999/8000 and 192000/192001 pin both ends of the range as inclusive.
    for (const Case c :
         {Case{1, false}, Case{7999, false}, Case{0, false}, Case{192001, false},
          Case{0xFFFFFFFF, false}, Case{8000, true}, Case{44100, true}, Case{192000, true}}) {
        SCOPED_TRACE(c.rate);
        auto read = decodeWav16k(wav(1, 1, c.rate, 8, pcm8), "take.wav");
        // An ASSERT, because the branches below read either the error message or the samples, and
        // each exists for one outcome only.
        ASSERT_EQ(read.ok(), c.ok) << read.status().message();
        if (!c.ok) {
            EXPECT_NE(read.status().message().find("take.wav: the sample rate"), std::string::npos)
                << read.status().message();
            EXPECT_NE(read.status().message().find("8000 to 192000 Hz"), std::string::npos);
        } else {
            // 16 kHz from the lowest rate at most doubles the frames.
            EXPECT_LE(read->size(), 2 * pcm8.size());
            // 20000 frames become 40000 at 8000 Hz, about 7256 at 44100 Hz and about 1667 at
            // 192000 Hz; one sample is allowed for rounding.
            EXPECT_NEAR(static_cast<double>(read->size()),
                        pcm8.size() * double(kSampleRate) / c.rate, 1.0);
        }
    }
    // The converter called directly has no status to give, so it answers a bad rate with an empty
    // result.
    EXPECT_TRUE(toMono16k(std::vector<float>(1000, 0.5f), 1, 1).empty());
}

TEST(WavFile, RecordingsLongerThanTheLimitAreRefusedBeforeAnyWork) {
    // The lowest rate with one byte a frame makes the smallest file that reaches the limit.
    // Exactly this many frames still pass; one more is refused.
    const std::size_t frames = std::size_t{kMinSampleRate} * kMaxSeconds;
    EXPECT_TRUE(decodeWav16k(wav(1, 1, kMinSampleRate, 8, std::vector<unsigned char>(frames, 128)),
                             "long.wav")
                    .ok());
    auto tooLong = decodeWav16k(
        wav(1, 1, kMinSampleRate, 8, std::vector<unsigned char>(frames + 1, 128)), "long.wav");
    ASSERT_FALSE(tooLong.ok());
    EXPECT_EQ(tooLong.status().message(), "long.wav is longer than 10 minutes");
}

TEST(WavFile, NonFiniteAndOverloudFloatSamplesBecomeSilenceOrFullScale) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> in = {
        std::numeric_limits<float>::quiet_NaN(), inf, -inf, 2.0f, -2.0f, 0.5f, 3e38f, -3e38f};
    // At 16 kHz the samples go through unfiltered.
    auto direct = decodeWav16k(wav(3, 1, kSampleRate, 32, floats(in)), "f.wav");
    ASSERT_TRUE(direct.ok()) << direct.status().message();
    // NaN and both infinities become 0, while finite values are clamped to full scale, even 3e38.
    // Scaling is by 32767 and truncates: 0.5 gives 16383.5, stored as 16383.
    EXPECT_EQ(*direct, (std::vector<int16_t>{0, 0, 0, 32767, -32767, 16383, 32767, -32767}));
    // Through the low pass and the resampler too: a NaN among speech neither spreads nor
    // reaches the cast.
    std::vector<float> noisy = sine(440, 48000, 2, 4800, 0.5);
    // The odd step makes the index alternate between even and odd, so NaN lands in the first
    // channel and infinity in the second.
    for (std::size_t i = 0; i < noisy.size(); i += 97) noisy[i] = i % 2 ? inf : std::nanf("");
    auto filtered = decodeWav16k(wav(3, 2, 48000, 32, floats(noisy)), "f.wav");
    ASSERT_TRUE(filtered.ok());
    // 4800 frames at 48000 Hz last a tenth of a second, which is 1600 samples at 16 kHz. The live
    // resampler below may give fewer, since it holds back the filter's delay.
    EXPECT_EQ(filtered->size(), 1600u);
    auto resampler = StreamResampler::create(2, 48000);
    ASSERT_TRUE(resampler.ok());
    const std::vector<int16_t> live = (*resampler)->push(noisy);
    EXPECT_GT(live.size(), 1500u);
    // The tone peaks near 16383; the extra 2000 leaves room for ripple around the replaced
    // samples.
    for (const auto* out : {&*filtered, &live})
        for (int16_t v : *out) ASSERT_LE(std::abs(int(v)), 32767 / 2 + 2000);
}

TEST(StreamResampler, RefusesWhatItCannotTake) {
    // Each pair breaks one limit only: three have a bad rate with a valid channel count, the last
    // has no channels at a valid rate.
    for (auto [channels, rate] :
         {std::pair{1, 1}, std::pair{1, 7999}, std::pair{1, 192001}, std::pair{0, 48000}}) {
        auto r = StreamResampler::create(channels, rate);
        EXPECT_FALSE(r.ok()) << channels << " " << rate;
    }
}

// The signal-to-noise ratio of `got` against `want`, in dB.
double snr(const std::vector<int16_t>& got, const std::vector<double>& want, std::size_t from,
           std::size_t to) {
    double signal = 0, noise = 0;
    for (std::size_t i = from; i < to; ++i) {
        signal += want[i] * want[i];
        noise += (got[i] - want[i]) * (got[i] - want[i]);
    }
    // The floor keeps an exact match from dividing by zero. 60 dB means the signal has a million
    // times the noise's power.
    return 10 * std::log10(signal / std::max(noise, 1e-9));
}

TEST(StreamResampler, ChunksOfAnySizeLoseNoSampleAndKeepTheSignalClean) {
    // Two seconds of a 1 kHz tone at the rates microphones offer, mono and stereo, cut into
    // uneven chunks (some end inside a frame), against the same stream pushed whole and
    // against the tone computed at 16 kHz.
    for (auto [channels, rate] : {std::pair{1, 48000}, std::pair{2, 44100}, std::pair{1, 8000},
                                  std::pair{2, 16000}, std::pair{1, 96000}}) {
        SCOPED_TRACE(std::to_string(channels) + " x " + std::to_string(rate));
        const std::size_t frames = 2 * static_cast<std::size_t>(rate);
        const std::vector<float> in = sine(1000, rate, channels, frames, 0.5);
        auto whole = StreamResampler::create(channels, rate);
        auto chunked = StreamResampler::create(channels, rate);
        ASSERT_TRUE(whole.ok() && chunked.ok());
        const std::vector<int16_t> once = (*whole)->push(in);
        std::vector<int16_t> pieces;
        std::size_t pos = 0;
        // Chunk sizes run 1, 8, 57, 400, 802 and so on, the same on each run. The added 1 keeps a
        // size from being 0, which would stall the loop. In stereo the first chunk is half a
        // frame, which the resampler must keep for the next push.
        for (std::size_t n = 1; pos < in.size(); n = n * 7 % 1999 + 1) {
            const std::size_t take = std::min(n, in.size() - pos);
            const auto out = (*chunked)->push(std::span(in).subspan(pos, take));
            pieces.insert(pieces.end(), out.begin(), out.end());
            pos += take;
        }
        ASSERT_EQ(pieces.size(), once.size());
        // Exact equality, not closeness: where the stream is cut must not change a single sample.
        EXPECT_EQ(pieces, once);
        // Only the filter's delay (a few milliseconds) is held back.
        EXPECT_GE(pieces.size(), 2 * std::size_t{kSampleRate} - 160);
        EXPECT_LE(pieces.size(), 2 * std::size_t{kSampleRate});

        // Sample i is compared with the tone at i / 16000 s, so the output must not start late. A
        // shift of one sample is a sixteenth of the tone's period and would alone pull the ratio
        // down to about 8 dB.
        std::vector<double> want(pieces.size());
        for (std::size_t i = 0; i < want.size(); ++i)
            want[i] = 0.5 * 32767 * std::sin(2 * std::numbers::pi * 1000 * i / kSampleRate);
        // The first 100 samples, about 6 ms, are left out because the filter has no earlier input
        // there.
        const double db = snr(pieces, want, 100, pieces.size());
        // A repeated key keeps only its last value in the test report, so the line printed below
        // is what shows each combination.
        RecordProperty("snr_db", std::to_string(db));
        std::printf("%d x %d Hz: %zu samples, SNR %.1f dB\n", channels, rate, pieces.size(), db);
        EXPECT_GT(db, 60.0);
    }
}

}  // namespace
}  // namespace quorin::voice
