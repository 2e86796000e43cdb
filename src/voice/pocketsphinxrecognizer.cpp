#include "voice/pocketsphinxrecognizer.h"

namespace quorin {

Q_LOGGING_CATEGORY(lcVoice, "quorin.voice")

PocketSphinxRecognizer::PocketSphinxRecognizer(std::unique_ptr<AudioInput> input, QObject* parent)
    : SpeechRecognizer(parent), m_input(std::move(input)) {
    auto decoder = voice::PhraseDecoder::create();
    if (decoder.ok()) {
        m_decoder = std::move(decoder).value();
    } else {
        m_loadError = QString::fromStdString(decoder.status().message());
        qCDebug(lcVoice).noquote() << "no speech recogniser:" << m_loadError;
    }
    connect(m_input.get(), &AudioInput::samples, this, &PocketSphinxRecognizer::onSamples);
    connect(m_input.get(), &AudioInput::finished, this, [this] {
        if (m_recording) finishPhrase();
    });
    connect(m_input.get(), &AudioInput::failed, this, [this](const QString& e) {
        if (!m_recording) return;
        stopRecording();
        Q_EMIT error(e);
    });
}

PocketSphinxRecognizer::~PocketSphinxRecognizer() {
    m_input->stop();
}

bool PocketSphinxRecognizer::isAvailable() const {
    return m_decoder && m_input->isAvailable();
}

void PocketSphinxRecognizer::setNames(const QStringList& names) {
    if (!m_decoder) return;
    std::vector<std::string> list;
    list.reserve(static_cast<std::size_t>(names.size()));
    for (const QString& n : names) list.push_back(n.toStdString());
    const auto unsayable = m_decoder->setNames(list);
    for (const auto& n : unsayable)
        qCDebug(lcVoice).noquote() << "no way to say the script name" << QString::fromStdString(n);
}

void PocketSphinxRecognizer::startRecording() {
    if (m_recording) return;
    if (!m_decoder) {
        Q_EMIT error(m_loadError);
        return;
    }
    if (Status s = m_decoder->begin(); !s.ok()) {
        Q_EMIT error(QString::fromStdString(s.message()));
        return;
    }
    m_partial.clear();
    m_recording = true;
    if (Status s = m_input->start(); !s.ok()) {
        m_recording = false;
        m_decoder->cancel();
        Q_EMIT error(QString::fromStdString(s.message()));
    }
}

void PocketSphinxRecognizer::stopRecording() {
    if (!m_recording) return;
    m_recording = false;
    m_input->stop();
    m_decoder->cancel();
}

void PocketSphinxRecognizer::onSamples(const std::vector<int16_t>& chunk) {
    if (!m_recording) return;
    const bool ended = m_decoder->feed(chunk);
    const QString partial = QString::fromStdString(m_decoder->partial());
    if (!partial.isEmpty() && partial != m_partial) {
        m_partial = partial;
        Q_EMIT partialResult(partial);
    }
    if (ended) finishPhrase();
}

void PocketSphinxRecognizer::finishPhrase() {
    m_recording = false;
    m_input->stop();
    m_last = m_decoder->finish();
    qCDebug(lcVoice).noquote() << "heard" << QString::fromStdString(m_last.grammarHypothesis)
                               << "gap" << m_last.scoreGap << "over" << m_last.frames << "frames";
    Q_EMIT endOfSpeech();
    if (m_last.text.empty())
        Q_EMIT error(QStringLiteral("No match"));
    else
        Q_EMIT finalResult(QString::fromStdString(m_last.text));
}

}  // namespace quorin
