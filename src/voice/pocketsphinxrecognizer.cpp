#include "voice/pocketsphinxrecognizer.h"

#include <QMetaObject>

namespace quorin {

Q_LOGGING_CATEGORY(lcVoice, "quorin.voice")

// The decoder's side: lives on the recogniser's worker thread, where every call to it runs
// (posted by the recogniser); answers go back as calls posted to the recogniser.
class DecoderWorker : public QObject {
public:
    DecoderWorker(PocketSphinxRecognizer* owner, const std::atomic<int>& phrase)
        : m_owner(owner), m_phrase(phrase) {}

    void load() {
        auto decoder = voice::PhraseDecoder::create();
        if (decoder.ok()) {
            m_decoder = std::move(decoder).value();
            return;
        }
        m_loadError = QString::fromStdString(decoder.status().message());
        answer([error = m_loadError](PocketSphinxRecognizer* r) { r->onLoadFailed(error); });
    }

    void setNames(const std::vector<std::string>& names) {
        if (!m_decoder) return;
        for (const auto& n : m_decoder->setNames(names))
            qCDebug(lcVoice).noquote()
                << "no way to say the script name" << QString::fromStdString(n);
    }

    void begin(int phrase) {
        m_active = false;
        if (!m_decoder) return fail(phrase, m_loadError);
        if (Status s = m_decoder->begin(); !s.ok())
            return fail(phrase, QString::fromStdString(s.message()));
        m_active = true;
        m_partial.clear();
    }

    void feed(int phrase, const std::vector<int16_t>& chunk) {
        if (!current(phrase)) return;
        const bool ended = m_decoder->feed(chunk);
        const std::string partial = m_decoder->partial();
        if (!partial.empty() && partial != m_partial) {
            m_partial = partial;
            answer([phrase, text = QString::fromStdString(partial)](PocketSphinxRecognizer* r) {
                r->onPartial(phrase, text);
            });
        }
        if (ended) end(phrase);
    }

    // The end of the phrase's audio: the final decision.
    void end(int phrase) {
        if (!current(phrase)) return;
        m_active = false;
        answer([phrase, result = m_decoder->finish()](PocketSphinxRecognizer* r) {
            r->onFinished(phrase, result);
        });
    }

    void cancel() {
        m_active = false;
        if (m_decoder) m_decoder->cancel();
    }

private:
    // Whether `phrase` is the one being decoded and still wanted: audio of a phrase the user
    // stopped waits in the queue no longer than it takes to skip it.
    bool current(int phrase) {
        if (!m_active) return false;
        if (phrase == m_phrase.load(std::memory_order_acquire)) return true;
        cancel();
        return false;
    }

    void fail(int phrase, const QString& error) {
        answer([phrase, error](PocketSphinxRecognizer* r) { r->onFailed(phrase, error); });
    }

    template <typename F>
    void answer(F f) {
        PocketSphinxRecognizer* owner = m_owner;
        QMetaObject::invokeMethod(
            owner, [owner, f = std::move(f)] { f(owner); }, Qt::QueuedConnection);
    }

    PocketSphinxRecognizer* const m_owner;
    const std::atomic<int>& m_phrase;
    std::unique_ptr<voice::PhraseDecoder> m_decoder;
    QString m_loadError;
    std::string m_partial;
    bool m_active = false;
};

PocketSphinxRecognizer::PocketSphinxRecognizer(std::unique_ptr<AudioInput> input, QObject* parent)
    : SpeechRecognizer(parent), m_input(std::move(input)) {
    if (Status found = voice::PhraseDecoder::findModel(); !found.ok()) {
        m_loadError = QString::fromStdString(found.message());
        qCDebug(lcVoice).noquote() << "no speech recogniser:" << m_loadError;
    }
    m_thread.setObjectName(QStringLiteral("quorin-voice-decoder"));
    m_worker = new DecoderWorker(this, m_phrase);
    m_worker->moveToThread(&m_thread);
    m_thread.start();
    // The model loads while the screen opens; everything posted later waits for it.
    post([](DecoderWorker* w) { w->load(); });

    connect(m_input.get(), &AudioInput::samples, this, &PocketSphinxRecognizer::onSamples);
    connect(m_input.get(), &AudioInput::finished, this, [this] {
        if (!m_recording) return;
        m_input->stop();
        post([phrase = m_phrase.load()](DecoderWorker* w) { w->end(phrase); });
    });
    connect(m_input.get(), &AudioInput::failed, this, [this](const QString& e) {
        if (!m_recording) return;
        stopRecording();
        Q_EMIT error(e);
    });
}

PocketSphinxRecognizer::~PocketSphinxRecognizer() {
    m_input->stop();
    // Audio still queued for the worker belongs to no wanted phrase now.
    m_phrase.fetch_add(1, std::memory_order_release);
    m_thread.quit();
    m_thread.wait();
    // The worker's thread has ended: the decoder is freed here, after its last use there.
    delete m_worker;
}

template <typename F>
void PocketSphinxRecognizer::post(F f) {
    DecoderWorker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker, f = std::move(f)] { f(worker); }, Qt::QueuedConnection);
}

bool PocketSphinxRecognizer::isAvailable() const {
    return m_loadError.isEmpty() && m_input->isAvailable();
}

void PocketSphinxRecognizer::setNames(const QStringList& names) {
    std::vector<std::string> list;
    list.reserve(static_cast<std::size_t>(names.size()));
    for (const QString& n : names) list.push_back(n.toStdString());
    post([list = std::move(list)](DecoderWorker* w) { w->setNames(list); });
}

void PocketSphinxRecognizer::startRecording() {
    if (m_recording) return;
    if (!m_loadError.isEmpty()) {
        Q_EMIT error(m_loadError);
        return;
    }
    const int phrase = m_phrase.fetch_add(1, std::memory_order_acq_rel) + 1;
    post([phrase](DecoderWorker* w) { w->begin(phrase); });
    m_partial.clear();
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
    m_phrase.fetch_add(1, std::memory_order_release);
    post([](DecoderWorker* w) { w->cancel(); });
}

void PocketSphinxRecognizer::onSamples(const std::vector<int16_t>& chunk) {
    if (!m_recording) return;
    post([phrase = m_phrase.load(std::memory_order_relaxed), chunk](DecoderWorker* w) {
        w->feed(phrase, chunk);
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
    m_recording = false;
    m_input->stop();
    m_last = result;
    qCDebug(lcVoice).noquote() << "heard" << QString::fromStdString(m_last.grammarHypothesis)
                               << "gap" << m_last.scoreGap << "over" << m_last.frames << "frames"
                               << (m_last.checked ? "checked" : "");
    Q_EMIT endOfSpeech();
    if (m_last.text.empty())
        Q_EMIT error(QStringLiteral("No match"));
    else
        Q_EMIT finalResult(QString::fromStdString(m_last.text));
}

void PocketSphinxRecognizer::onFailed(int phrase, const QString& error) {
    if (!m_recording || phrase != m_phrase.load(std::memory_order_relaxed)) return;
    m_recording = false;
    m_input->stop();
    Q_EMIT this->error(error);
}

void PocketSphinxRecognizer::onLoadFailed(const QString& error) {
    m_loadError = error;
    qCDebug(lcVoice).noquote() << "no speech recogniser:" << error;
}

}  // namespace quorin
