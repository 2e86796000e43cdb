/*
 * Delivers audio as chunks of 16-bit samples through the samples() signal, from the microphone or
 * from a WAV file. The microphone is driven by its device's readyRead, and each read is passed on
 * directly or through a resampler; the file is loaded whole by start() and handed out by a timer.
 * Both run between start() and stop(), and only the file ends by itself, with finished().
 */
#include "src/voice/audioinput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>
#include <cstring>

#include "src/voice/wavfile.h"

namespace quorin {

MicrophoneInput::MicrophoneInput(QObject* parent) : AudioInput(parent) {}
MicrophoneInput::~MicrophoneInput() {
    stop();
}

bool MicrophoneInput::isAvailable() const {
    return !QMediaDevices::defaultAudioInput().isNull();
}

Status MicrophoneInput::start() {
    // Drops an earlier run's source, leftover bytes and resampler, so that nothing of it mixes
    // into the new stream.
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) return Status::Unavailable("no microphone");
    QAudioFormat format;
    format.setSampleRate(voice::kSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) format = device.preferredFormat();
    const bool native = format.sampleRate() == voice::kSampleRate && format.channelCount() == 1 &&
                        format.sampleFormat() == QAudioFormat::Int16;
    if (!native) {
        // An unknown format has zero bytes per sample, and readAvailable() divides by that width.
        if (format.bytesPerSample() <= 0)
            return Status::Unavailable("the microphone's format is unknown");
        auto resampler = voice::StreamResampler::create(format.channelCount(), format.sampleRate());
        if (!resampler.ok())
            return Status::Unavailable("the microphone cannot be used: " +
                                       resampler.status().message());
        // From here on a set resampler is the sign to readAvailable() that the bytes need
        // converting.
        m_resampler = std::move(resampler).value();
    }
    m_source = std::make_unique<QAudioSource>(device, format);
    // The returned device belongs to the source, so it is never deleted here.
    m_device = m_source->start();
    if (!m_device) {
        m_source.reset();
        return Status::Unavailable("the microphone could not be opened");
    }
    connect(m_device, &QIODevice::readyRead, this, &MicrophoneInput::readAvailable);
    return Status::Ok();
}

void MicrophoneInput::stop() {
    if (m_source) m_source->stop();
    m_source.reset();
    m_device = nullptr;
    m_resampler.reset();
    m_pending.clear();
}

void MicrophoneInput::readAvailable() {
    if (!m_device || !m_source) return;
    // A read may end inside a sample; its bytes wait for the next.
    m_pending += m_device->readAll();
    const QAudioFormat format = m_source->format();
    const int width = m_resampler ? format.bytesPerSample() : 2;
    // Rounds down to whole samples: of 7 bytes at width 2, 6 are used now and 1 stays pending.
    const qsizetype whole = m_pending.size() / width * width;
    if (whole == 0) return;
    std::vector<int16_t> chunk;
    if (!m_resampler) {
        chunk.resize(static_cast<std::size_t>(whole) / 2);
        std::memcpy(chunk.data(), m_pending.constData(), chunk.size() * 2);
    } else {
        // Another format: to floats, then to 16 kHz mono.
        std::vector<float> values;
        values.reserve(static_cast<std::size_t>(whole / width));
        for (qsizetype i = 0; i < whole; i += width)
            values.push_back(format.normalizedSampleValue(m_pending.constData() + i));
        chunk = m_resampler->push(values);
    }
    m_pending.remove(0, whole);
    // Emitted last, after the used bytes are removed, so a receiver may call stop() from the
    // signal.
    if (!chunk.empty()) Q_EMIT samples(chunk);
}

WavFileInput::WavFileInput(QObject* parent) : AudioInput(parent) {
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &WavFileInput::next);
}

Status WavFileInput::start() {
    auto read = voice::readWav16k(m_path.toStdString());
    if (!read.ok()) return read.status();
    m_samples = std::move(read).value();
    // Half a second of silence each side, as a microphone hears the room before and after.
    m_samples.insert(m_samples.begin(), voice::kSampleRate / 2, 0);
    m_samples.insert(m_samples.end(), voice::kSampleRate / 2, 0);
    m_pos = 0;
    m_timer.start();
    return Status::Ok();
}

void WavFileInput::stop() {
    // No finished() follows a stop; the next start() reads the file again from its beginning.
    m_timer.stop();
}

void WavFileInput::next() {
    constexpr std::size_t kChunk = voice::kSampleRate / 10;
    // The end is reported one tick after the last chunk. One second of audio becomes 32000 samples
    // with its silence: 20 chunks of 1600, then finished() on the 21st tick.
    if (m_pos >= m_samples.size()) {
        m_timer.stop();
        Q_EMIT finished();
        return;
    }
    // The last chunk may be shorter than the others.
    const std::size_t n = std::min(kChunk, m_samples.size() - m_pos);
    std::vector<int16_t> chunk(m_samples.begin() + static_cast<std::ptrdiff_t>(m_pos),
                               m_samples.begin() + static_cast<std::ptrdiff_t>(m_pos + n));
    m_pos += n;
    Q_EMIT samples(chunk);
}

}  // namespace quorin
