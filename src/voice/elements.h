#pragma once
// The element names that the voice feature and its screen find: the voice screen and its
// parts. "resultText" is the shared command text that the Maya link empties after each send.
//
// The names are a contract with the layout: tests and tools find elements by them too.

#include <QString>

namespace quorin::voice_elements {

inline const QString VoiceScreen = QStringLiteral("VoiceScreen");  // the template
inline const QString RecordingCanvas = QStringLiteral("RecordingCanvas");
inline const QString startRecordingButton = QStringLiteral("startRecordingButton");
inline const QString resultText = QStringLiteral("resultText");
inline const QString resultImage = QStringLiteral("resultImage");
inline const QString voicePhraseField = QStringLiteral("voicePhraseField");
inline const QString voiceSearchButton = QStringLiteral("voiceSearchButton");
inline const QString closeVoiceButton = QStringLiteral("closeVoiceButton");

}  // namespace quorin::voice_elements
