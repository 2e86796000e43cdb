#pragma once
// The offline speech recogniser: a PhraseDecoder (pocketsphinx with the en-us model, kept
// warm between phrases) fed by an AudioInput. Partial results while speech goes on; the end of
// speech when the decoder's speech detection hears silence after speech (or the input ends);
// then the final result, or the error "No match" when the phrase is no script name.
//
// The recogniser and its input live on the interface thread; the decoder lives on a worker
// thread of its own, made with the recogniser, and loads the model there. The two speak only
// through queued calls: the interface thread hands over each chunk of audio as it arrives (a
// copy, tagged with its phrase's number), the worker answers with partial and final results,
// which the recogniser emits on the interface thread. Stopping or starting a new phrase moves
// the current phrase number on, so that the worker skips the audio of a phrase that is no
// longer wanted and the recogniser drops its late answers. Destroying the recogniser stops
// the worker, waiting for a decode under way, and frees the decoder.

#include <QLoggingCategory>
#include <QThread>
#include <atomic>
#include <memory>

#include "voice/audioinput.h"
#include "voice/phrasedecoder.h"
#include "voice/speechrecognizer.h"

namespace quorin {

Q_DECLARE_LOGGING_CATEGORY(lcVoice)  // the voice feature's debug lines

class DecoderWorker;

class PocketSphinxRecognizer : public SpeechRecognizer {
    Q_OBJECT
public:
    // Takes over `input`; the model loads on the worker thread (a model missing from the disk
    // makes the recogniser unavailable, with the reason in loadError()).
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
    // The thread the decoder runs on.
    QThread* decoderThread() { return &m_thread; }

private:
    friend class DecoderWorker;
    // Runs f(worker) on the worker thread, after everything posted before.
    template <typename F>
    void post(F f);
    void onSamples(const std::vector<int16_t>& chunk);
    void onPartial(int phrase, const QString& text);
    void onFinished(int phrase, const voice::DecodeResult& result);
    void onFailed(int phrase, const QString& error);
    void onLoadFailed(const QString& error);

    std::unique_ptr<AudioInput> m_input;
    QThread m_thread;
    DecoderWorker* m_worker = nullptr;  // lives on m_thread; deleted once it has stopped
    // The phrase being listened to; written on the interface thread, read by the worker.
    std::atomic<int> m_phrase{0};
    QString m_loadError;
    QString m_partial;
    voice::DecodeResult m_last;
    bool m_recording = false;
};

}  // namespace quorin
