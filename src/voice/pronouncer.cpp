#include "src/voice/pronouncer.h"

#include <espeak-ng/speak_lib.h>

#include <mutex>

#include "voice/phones.h"

namespace quorin::voice {
namespace {

std::mutex& espeakLock() {
    static std::mutex m;
    return m;
}

// Under espeakLock(): initialises espeak-ng once, for phonemes only (no audio output).
bool espeakReady() {
    static const bool ready = [] {
        if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT) < 0)
            return false;
        return espeak_SetVoiceByName("en-us") == EE_OK;
    }();
    return ready;
}

}  // namespace

std::optional<std::vector<std::string>> Pronouncer::phonesOf(std::string_view word) {
    const std::string text(word);
    std::string ipa;
    {
        std::lock_guard lock(espeakLock());
        if (!espeakReady()) return std::nullopt;
        const void* pos = text.c_str();
        // Bit 1: IPA. espeak-ng returns one clause per call and moves pos on.
        while (pos) {
            const char* clause = espeak_TextToPhonemes(&pos, espeakCHARS_UTF8, 0x02);
            if (!clause) break;
            if (!ipa.empty()) ipa += ' ';
            ipa += clause;
        }
    }
    return phonesFromIpa(ipa);
}

}  // namespace quorin::voice
