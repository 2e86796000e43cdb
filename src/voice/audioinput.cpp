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
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) return Status::Unavailable("no microphone");
    QAudioFormat format;
    format.setSampleRate(voice::kSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) format = device.preferredFormat();
    m_source = std::make_unique<QAudioSource>(device, format);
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
}

void MicrophoneInput::readAvailable() {
    if (!m_device || !m_source) return;
    const QByteArray bytes = m_device->readAll();
    const QAudioFormat format = m_source->format();
    if (format.sampleRate() == voice::kSampleRate && format.channelCount() == 1 &&
        format.sampleFormat() == QAudioFormat::Int16) {
        std::vector<int16_t> chunk(static_cast<std::size_t>(bytes.size()) / 2);
        std::memcpy(chunk.data(), bytes.constData(), chunk.size() * 2);
        if (!chunk.empty()) Q_EMIT samples(chunk);
        return;
    }
    // Another format: to floats, then down to 16 kHz mono.
    const int width = format.bytesPerSample();
    if (width <= 0) return;
    std::vector<float> values;
    values.reserve(static_cast<std::size_t>(bytes.size() / width));
    for (qsizetype i = 0; i + width <= bytes.size(); i += width)
        values.push_back(format.normalizedSampleValue(bytes.constData() + i));
    std::vector<int16_t> chunk =
        voice::toMono16k(values, format.channelCount(), format.sampleRate());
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
    m_timer.stop();
}

void WavFileInput::next() {
    constexpr std::size_t kChunk = voice::kSampleRate / 10;
    if (m_pos >= m_samples.size()) {
        m_timer.stop();
        Q_EMIT finished();
        return;
    }
    const std::size_t n = std::min(kChunk, m_samples.size() - m_pos);
    std::vector<int16_t> chunk(m_samples.begin() + static_cast<std::ptrdiff_t>(m_pos),
                               m_samples.begin() + static_cast<std::ptrdiff_t>(m_pos + n));
    m_pos += n;
    Q_EMIT samples(chunk);
}

}  // namespace quorin
