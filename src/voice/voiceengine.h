#pragma once
// The recogniser on the microphone lives in a module of its own (quorin-voice-engine, with
// pocketsphinx, espeak-ng and Qt Multimedia behind it), loaded the first time the voice screen
// asks for one and kept loaded, so that the app's start loads none of them. The module is
// looked for beside the program as installed (<bindir>/../<libdir>/quorin/), and by programs
// of the build tree where the build made it. Interface thread only.

#include <QString>

namespace quorin {

class SpeechRecognizer;

// A new recogniser on the default microphone, owned by the caller; null when the module cannot
// be loaded, with the reason in `why`.
SpeechRecognizer* makeMicrophoneRecognizer(QString* why);

// What the module exports: a function of this type under this name.
using MakeRecognizer = SpeechRecognizer* (*)();
inline constexpr char kMakeRecognizerSymbol[] = "quorin_make_microphone_recognizer";

}  // namespace quorin
