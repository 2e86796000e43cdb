#pragma once
// Live audio to the recogniser's format in chunks: interleaved float samples of any channel
// count and a supported rate in, 16 kHz mono 16-bit out. The filter's state, the position
// between output samples and any incomplete frame carry over from one chunk to the next, so a
// stream cut into chunks of any size comes out as the same stream resampled whole. Plain C++;
// one thread at a time.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "tree/status.h"

namespace quorin::voice {

class StreamResampler {
public:
    // Refuses a rate outside kMinSampleRate..kMaxSampleRate and a channel count below 1.
    static Result<std::unique_ptr<StreamResampler>> create(int channels, int rate);
    ~StreamResampler();
    StreamResampler(const StreamResampler&) = delete;
    StreamResampler& operator=(const StreamResampler&) = delete;

    // The output that the samples so far complete. The filter holds back a few milliseconds
    // (its delay); the first output sample is the first input frame's instant.
    std::vector<int16_t> push(std::span<const float> interleaved);

private:
    struct Impl;
    explicit StreamResampler(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace quorin::voice
