#pragma once
// Reading a WAV file (16-bit, 32-bit float or 8-bit PCM, any rate and channel count) as the
// recogniser's audio: 16 kHz mono 16-bit. Plain C++; callable from any thread.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tree/status.h"

namespace quorin::voice {

inline constexpr int kSampleRate = 16000;

// Mixes `channels` interleaved channels down to one and resamples from `rate` to 16 kHz
// (linear interpolation after a moving-average low pass when the rate goes down).
std::vector<int16_t> toMono16k(std::span<const float> interleaved, int channels, int rate);

Result<std::vector<int16_t>> readWav16k(const std::string& path);

}  // namespace quorin::voice
