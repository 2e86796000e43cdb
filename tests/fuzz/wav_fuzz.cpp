// The WAV reader on any bytes: chunk sizes past the end, odd formats, rates and channel
// counts at the ends of their fields, NaN and infinite float samples. Nothing may crash or
// reach undefined behaviour, and what is read stays within the bound the rates set: at most
// two output samples per input frame.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "src/voice/wavfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const auto read = quorin::voice::decodeWav16k(std::span(data, size), "fuzz.wav");
    if (read.ok() && read->size() > 2 * size + 2) std::abort();
    return 0;
}
