/*
 * Turns start and stop requests and audio chunks into tasks for a worker thread that owns the
 * decoder, and turns its results back into signals on the interface thread. A phrase runs as a
 * begin task, a feed task for each chunk, then end or cancel; tasks run in the order posted, which
 * keeps begin ahead of its audio. Both sides compare the number a task or answer carries with
 * m_phrase before acting on it. Each side also has its own gate, m_recording here and active on
 * the worker, and either may close first.
 */
#include "src/voice/pocketsphinxrecognizer.h"

#include <QMetaObject>

namespace quorin {


// The decoder's side, owned by the worker thread: every member is used there only.
struct DecoderWorker {
    PocketSphinxRecognizer& owner;
    std::unique_ptr<voice::PhraseDecoder> decoder;
    QString loadError;
    // The last hypothesis sent for this phrase, so that a chunk that changes nothing sends no
    // answer.
    std::string partial;
    bool active = false;

    void load() {
        auto made = voice::PhraseDecoder::create();
        if (made.ok()) {
            decoder = std::move(made).value();
            return;
        }
        loadError = QString::fromStdString(made.status().message());
        qCDebug(lcVoice).noquote() << "no speech recogniser:" << loadError;
    }

    void setNames(const std::vector<std::string>& names) {
        if (!decoder) return;
        for (const auto& n : decoder->setNames(names))
            qCDebug(lcVoice).noquote()
                << "no way to say the script name" << QString::fromStdString(n);
    }

    void begin(int phrase) {
        // Cleared first, so that when begin fails the chunks already queued for this phrase are
        // skipped by current() and never reach the decoder.
        active = false;
        // The files can be found and the load still fail here; each phrase then ends with the load
        // error.
        if (!decoder) return fail(phrase, loadError);
        if (Status s = decoder->begin(); !s.ok())
            return fail(phrase, QString::fromStdString(s.message()));
        active = true;
        partial.clear();
    }

    void feed(int phrase, const std::vector<int16_t>& chunk) {
        if (!current(phrase)) return;
        const bool ended = decoder->feed(chunk);
        const std::string heard = decoder->partial();
        if (!heard.empty() && heard != partial) {
            partial = heard;
            owner.answer([phrase, text = QString::fromStdString(heard)](PocketSphinxRecognizer& r) {
                r.onPartial(phrase, text);
            });
        }
        // Ends the phrase within the same task, so chunks queued behind this one find active false
        // and are skipped.
        if (ended) end(phrase);
    }

    // The end of the phrase's audio: the final decision.
    void end(int phrase) {
        if (!current(phrase)) return;
        active = false;
        // finish() runs here on the worker, while the capture is built; only its result crosses to
        // the interface thread.
        owner.answer([phrase, result = decoder->finish()](PocketSphinxRecognizer& r) {
            r.onFinished(phrase, result);
        });
    }

    void cancel() {
        active = false;
        if (decoder) decoder->cancel();
    }

    // Whether `phrase` is the one being decoded and still wanted: audio of a phrase the user
    // stopped waits in the queue no longer than it takes to skip it.
    bool current(int phrase) {
        // Starting the first phrase sets m_phrase to 1 and stopping it sets 2, so a chunk tagged 1
        // that is still queued no longer matches: the first such chunk cancels the utterance, the
        // rest return at this test.
        if (!active) return false;
        if (phrase == owner.m_phrase.load(std::memory_order_acquire)) return true;
        cancel();
        return false;
    }

    void fail(int phrase, const QString& error) {
        owner.answer([phrase, error](PocketSphinxRecognizer& r) { r.onFailed(phrase, error); });
    }
};

PocketSphinxRecognizer::PocketSphinxRecognizer(std::unique_ptr<AudioInput> input, QObject* parent)
    : SpeechRecognizer(parent), m_input(std::move(input)) {
    if (Status found = voice::PhraseDecoder::findModel(); !found.ok()) {
        m_loadError = QString::fromStdString(found.message());
        qCDebug(lcVoice).noquote() << "no speech recogniser:" << m_loadError;
    }
    connect(m_input.get(), &AudioInput::samples, this, &PocketSphinxRecognizer::onSamples);
    // The end task queues behind the chunks already posted, so they are decoded first. m_recording
    // stays true and m_phrase unchanged, or onFinished() would drop the result.
    connect(m_input.get(), &AudioInput::finished, this, [this] {
        if (!m_recording) return;
        m_input->stop();
        post([phrase = m_phrase.load()](DecoderWorker& w) { w.end(phrase); });
    });
    connect(m_input.get(), &AudioInput::failed, this, [this](const QString& e) {
        if (!m_recording) return;
        stopRecording();
        Q_EMIT error(e);
    });
    // The model loads while the screen opens; everything posted later waits for it.
    if (m_loadError.isEmpty()) {
        // The thread must exist before the first post(), which discards tasks while there is no
        // joinable thread.
        m_thread = std::thread([this] { run(); });
        post([](DecoderWorker& w) { w.load(); });
    }
}

PocketSphinxRecognizer::~PocketSphinxRecognizer() {
    m_input->stop();
    {
        const std::lock_guard lock(m_mutex);
        // Set under the mutex, so the worker cannot miss it between testing its wait condition and
        // going to sleep.
        m_quit = true;
        m_tasks.clear();  // audio of a phrase nobody waits for
    }
    m_wake.notify_one();
    if (m_thread.joinable()) m_thread.join();
}

void PocketSphinxRecognizer::run() {
    DecoderWorker worker{*this, {}, {}, {}, false};
    for (;;) {
        Task task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || !m_tasks.empty(); });
            if (m_quit) break;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // Runs with the mutex released: a task may call answer(), which locks it again, and post()
        // must not wait for a decode.
        task(worker);
    }
    // The decoder goes with the worker, on its own thread.
}

void PocketSphinxRecognizer::post(Task task) {
    if (!m_thread.joinable()) return;  // no model, no worker
    {
        const std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void PocketSphinxRecognizer::answer(Answer answer) {
    bool wake = false;
    {
        const std::lock_guard lock(m_mutex);
        // Only the answer that finds the queue empty schedules a call: of three answers added
        // before delivery, the first does and the other two ride along.
        wake = m_answers.empty();
        m_answers.push_back(std::move(answer));
    }
    // One queued call carries every answer put in the queue before it runs.
    if (wake) QMetaObject::invokeMethod(this, [this] { deliverAnswers(); }, Qt::QueuedConnection);
}

void PocketSphinxRecognizer::deliverAnswers() {
    std::deque<Answer> answers;
    {
        const std::lock_guard lock(m_mutex);
        // Takes the whole queue and unlocks before running it, because a slot reached from an
        // answer may start or stop a phrase, and post() locks the same mutex.
        answers.swap(m_answers);
    }
    for (const Answer& a : answers) a(*this);
}

bool PocketSphinxRecognizer::isAvailable() const {
    return m_loadError.isEmpty() && m_input->isAvailable();
}

void PocketSphinxRecognizer::setNames(const QStringList& names) {
    std::vector<std::string> list;
    list.reserve(static_cast<std::size_t>(names.size()));
    for (const QString& n : names) list.push_back(n.toStdString());
    post([list = std::move(list)](DecoderWorker& w) { w.setNames(list); });
}

void PocketSphinxRecognizer::startRecording() {
    if (m_recording) return;
    if (!m_loadError.isEmpty()) {
        Q_EMIT error(m_loadError);
        return;
    }
    // fetch_add returns the old number, hence the + 1: from 0, the first phrase is 1.
    const int phrase = m_phrase.fetch_add(1, std::memory_order_acq_rel) + 1;
    post([phrase](DecoderWorker& w) { w.begin(phrase); });
    m_partial.clear();
    // Set before the input starts, since onSamples() ignores audio while it is false and
    // stopRecording() below would return without doing anything.
    m_recording = true;
    if (Status s = m_input->start(); !s.ok()) {
        stopRecording();
        Q_EMIT error(QString::fromStdString(s.message()));
    }
}

void PocketSphinxRecognizer::stopRecording() {
    if (!m_recording) return;
    m_recording = false;
    m_input->stop();
    m_phrase.fetch_add(1, std::memory_order_acq_rel);
    // Needed besides the new number: with no chunk left in the queue, nothing else would make the
    // worker end its utterance.
    post([](DecoderWorker& w) { w.cancel(); });
}

void PocketSphinxRecognizer::onSamples(const std::vector<int16_t>& chunk) {
    if (!m_recording) return;
    // The number is read now, not when the task runs, so the chunk stays tied to the phrase it
    // arrived in. Relaxed order is enough because only this thread writes m_phrase.
    post([phrase = m_phrase.load(std::memory_order_relaxed), chunk](DecoderWorker& w) {
        w.feed(phrase, chunk);
    });
}

void PocketSphinxRecognizer::onPartial(int phrase, const QString& text) {
    if (!m_recording || phrase != m_phrase.load(std::memory_order_relaxed)) return;
    if (text == m_partial) return;
    m_partial = text;
    Q_EMIT partialResult(text);
}

void PocketSphinxRecognizer::onFinished(int phrase, const voice::DecodeResult& result) {
    if (!m_recording || phrase != m_phrase.load(std::memory_order_relaxed)) return;
    // Closed before the signals go out, so a slot may call startRecording() at once.
    m_recording = false;
    m_input->stop();
    m_last = result;
    qCDebug(lcVoice).noquote() << "heard" << QString::fromStdString(m_last.grammarHypothesis)
                               << "gap" << m_last.scoreGap << "over" << m_last.frames << "frames"
                               << (m_last.checked ? "checked" : "");
    Q_EMIT endOfSpeech();
    if (m_last.text.empty())
        Q_EMIT error(tr("No match"));
    else
        Q_EMIT finalResult(QString::fromStdString(m_last.text));
}

void PocketSphinxRecognizer::onFailed(int phrase, const QString& error) {
    if (!m_recording || phrase != m_phrase.load(std::memory_order_relaxed)) return;
    m_recording = false;
    m_input->stop();
    // The parameter hides the signal of the same name, hence this->.
    Q_EMIT this->error(error);
}

}  // namespace quorin
