#pragma once
// Reading a WAV file (16-bit, 32-bit float or 8-bit PCM, 8 to 192 kHz, any channel count) as
// the recogniser's audio: 16 kHz mono 16-bit. Plain C++; callable from any thread.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tree/status.h"

namespace quorin::voice {

inline constexpr int kSampleRate = 16000;
// The rates a recording or a microphone may have. Below 8 kHz there is no speech the model
// can hear; the bounds also bound the work and the output per input sample.
inline constexpr int kMinSampleRate = 8000;
inline constexpr int kMaxSampleRate = 192000;
// The longest recording read: far beyond any phrase, and 19 MB of output at most.
inline constexpr int kMaxSeconds = 600;

// Ok, or a clear error naming the rate and the range.
Status checkSampleRate(int rate);

// A sample as the mixer takes it: NaN and infinities are silence, loud values are clipped to
// full scale.
inline float cleanSample(float v) {
    return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
}
// A full-scale float as a 16-bit sample, clipped.
inline int16_t toSample16(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int16_t>(std::clamp(v * 32767.0, -32768.0, 32767.0));
}

// Mixes `channels` interleaved channels down to one and resamples from `rate` to 16 kHz
// (linear interpolation after a windowed-sinc low pass when the rate goes down), all at once.
// Answers nothing for a channel count below 1 or a rate outside the range.
std::vector<int16_t> toMono16k(std::span<const float> interleaved, int channels, int rate);

// The audio of a WAV file's bytes; `name` goes into the errors.
Result<std::vector<int16_t>> decodeWav16k(std::span<const unsigned char> bytes,
                                          const std::string& name);
Result<std::vector<int16_t>> readWav16k(const std::string& path);

}  // namespace quorin::voice
