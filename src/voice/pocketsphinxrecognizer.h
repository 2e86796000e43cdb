#pragma once
// The offline speech recogniser: a PhraseDecoder (pocketsphinx with the en-us model, kept
// warm between phrases) fed by an AudioInput. Partial results while speech goes on; the end of
// speech when the decoder's speech detection hears silence after speech (or the input ends);
// then the final result, or the error "No match" when the phrase is no script name.
// Interface thread only.

#include <QLoggingCategory>
#include <memory>

#include "voice/audioinput.h"
#include "voice/phrasedecoder.h"
#include "voice/speechrecognizer.h"

namespace quorin {

Q_DECLARE_LOGGING_CATEGORY(lcVoice)  // the voice feature's debug lines

class PocketSphinxRecognizer : public SpeechRecognizer {
    Q_OBJECT
public:
    // Takes over `input`; loads the model now (a missing model makes the recogniser
    // unavailable, with the reason in loadError()).
    explicit PocketSphinxRecognizer(std::unique_ptr<AudioInput> input, QObject* parent = nullptr);
    ~PocketSphinxRecognizer() override;

    bool isAvailable() const override;
    bool isRecording() const override { return m_recording; }
    void startRecording() override;
    void stopRecording() override;
    void setNames(const QStringList& names) override;

    AudioInput* input() const { return m_input.get(); }
    QString loadError() const { return m_loadError; }
    // What the last phrase decoded to before rejection, for checking names.
    const voice::DecodeResult& lastResult() const { return m_last; }

private:
    void onSamples(const std::vector<int16_t>& chunk);
    void finishPhrase();

    std::unique_ptr<AudioInput> m_input;
    std::unique_ptr<voice::PhraseDecoder> m_decoder;
    QString m_loadError;
    QString m_partial;
    voice::DecodeResult m_last;
    bool m_recording = false;
};

}  // namespace quorin
