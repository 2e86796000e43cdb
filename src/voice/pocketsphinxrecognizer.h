#pragma once
// The offline speech recogniser: a PhraseDecoder (pocketsphinx with the en-us model, kept
// warm between phrases) fed by an AudioInput. Partial results while speech goes on; the end of
// speech when the decoder's speech detection hears silence after speech (or the input ends);
// then the final result, or the error "No match" when the phrase is no script name.
//
// The recogniser and its input live on the interface thread; the decoder lives on a worker
// thread of its own, made with the recogniser, and loads the model there. The two threads
// share two queues under one mutex: the interface thread puts each chunk of audio as it
// arrives (a copy, tagged with its phrase's number) in the worker's queue and wakes it; the
// worker puts its partial and final results in the answer queue and wakes the interface thread
// with a queued call, which runs the answers there and emits the recogniser's signals.
// Stopping or starting a new phrase moves the current phrase number on, so that the worker
// skips the audio of a phrase that is no longer wanted and late answers are dropped.
// Destroying the recogniser drops the worker's queue, waits for a decode under way and joins
// the thread, which frees the decoder.

#include <QLoggingCategory>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "src/voice/audioinput.h"
#include "src/voice/phrasedecoder.h"
#include "src/voice/speechrecognizer.h"

namespace quorin {

struct DecoderWorker;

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
    std::thread::id decoderThread() const { return m_thread.get_id(); }

private:
    friend struct DecoderWorker;
    using Task = std::function<void(DecoderWorker&)>;
    using Answer = std::function<void(PocketSphinxRecognizer&)>;

    // Runs task(worker) on the worker thread, after everything posted before.
    void post(Task task);
    // From the worker thread: runs answer(*this) on the interface thread.
    void answer(Answer answer);
    void deliverAnswers();
    void run();  // the worker thread

    void onSamples(const std::vector<int16_t>& chunk);
    void onPartial(int phrase, const QString& text);
    void onFinished(int phrase, const voice::DecodeResult& result);
    void onFailed(int phrase, const QString& error);

    std::unique_ptr<AudioInput> m_input;
    // Shared by both threads, under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_tasks;
    std::deque<Answer> m_answers;
    bool m_quit = false;
    // The phrase being listened to; written on the interface thread, read by the worker.
    std::atomic<int> m_phrase{0};
    std::thread m_thread;
    // The interface thread's own.
    QString m_loadError;
    QString m_partial;
    voice::DecodeResult m_last;
    bool m_recording = false;
};

}  // namespace quorin
