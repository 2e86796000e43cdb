#include "src/voice/resampler.h"

#include <speex/speex_resampler.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "src/voice/wavfile.h"

namespace quorin::voice {

struct StreamResampler::Impl {
    int channels = 1;
    bool passThrough = false;  // already 16 kHz: mixing down only
    SpeexResamplerState* state = nullptr;
    std::vector<float> partial;  // the samples of an incomplete frame
    std::vector<float> mono;
    std::vector<float> out;
    ~Impl() {
        if (state) speex_resampler_destroy(state);
    }
};

Result<std::unique_ptr<StreamResampler>> StreamResampler::create(int channels, int rate) {
    if (channels < 1) return Status::InvalidArgument("audio with no channels");
    if (Status s = checkSampleRate(rate); !s.ok()) return s;
    auto impl = std::make_unique<Impl>();
    impl->channels = channels;
    impl->passThrough = rate == kSampleRate;
    if (!impl->passThrough) {
        // Quality 5 of 10: far above what the recogniser hears, a fraction of the
        // decoder's time.
        int error = 0;
        impl->state =
            speex_resampler_init(1, static_cast<spx_uint32_t>(rate), kSampleRate, 5, &error);
        if (!impl->state || error != RESAMPLER_ERR_SUCCESS)
            return Status::Internal(std::string("the resampler could not start: ") +
                                    speex_resampler_strerror(error));
        // Without this the output would begin with the filter's delay in zeros.
        speex_resampler_skip_zeros(impl->state);
    }
    return std::unique_ptr<StreamResampler>(new StreamResampler(std::move(impl)));
}

StreamResampler::StreamResampler(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
StreamResampler::~StreamResampler() = default;

std::vector<int16_t> StreamResampler::push(std::span<const float> interleaved) {
    Impl& d = *m_impl;
    const auto channels = static_cast<std::size_t>(d.channels);
    d.partial.insert(d.partial.end(), interleaved.begin(), interleaved.end());
    const std::size_t frames = d.partial.size() / channels;
    d.mono.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0;
        for (std::size_t c = 0; c < channels; ++c) sum += cleanSample(d.partial[i * channels + c]);
        d.mono[i] = sum / static_cast<float>(channels);
    }
    d.partial.erase(d.partial.begin(),
                    d.partial.begin() + static_cast<std::ptrdiff_t>(frames * channels));

    const float* result = d.mono.data();
    std::size_t produced = frames;
    if (!d.passThrough) {
        // At most two output samples per input frame (8 kHz is the lowest rate); the margin
        // covers the filter's rounding, and the loop grows the room should it not suffice.
        d.out.resize(frames * 2 + 64);
        std::size_t done = 0;
        produced = 0;
        while (done < frames) {
            auto inLen = static_cast<spx_uint32_t>(frames - done);
            auto outLen = static_cast<spx_uint32_t>(d.out.size() - produced);
            speex_resampler_process_float(d.state, 0, d.mono.data() + done, &inLen,
                                          d.out.data() + produced, &outLen);
            done += inLen;
            produced += outLen;
            if (inLen == 0 && outLen == 0) break;  // cannot happen with room left; no spin
            if (produced == d.out.size()) d.out.resize(d.out.size() * 2);
        }
        result = d.out.data();
    }
    std::vector<int16_t> chunk(produced);
    for (std::size_t i = 0; i < produced; ++i) chunk[i] = toSample16(result[i]);
    return chunk;
}

}  // namespace quorin::voice
