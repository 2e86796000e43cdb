// The entry point of the quorin-voice-engine module: the recogniser on the default microphone.
#include <memory>
#include <type_traits>

#include "src/voice/audioinput.h"
#include "src/voice/pocketsphinxrecognizer.h"
#include "src/voice/voiceengine.h"

extern "C" Q_DECL_EXPORT quorin::SpeechRecognizer* quorin_make_microphone_recognizer() {
    static_assert(std::is_same_v<decltype(&quorin_make_microphone_recognizer),
                                 quorin::MakeRecognizer>);
    return new quorin::PocketSphinxRecognizer(std::make_unique<quorin::MicrophoneInput>());
}
