#pragma once
// Where the recogniser's audio comes from: 16 kHz mono 16-bit samples in chunks. The default
// microphone through Qt Multimedia, or a WAV file (for checking names and for tests), fed at
// once. Interface thread only.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <vector>

#include "src/voice/resampler.h"
#include "tree/status.h"

class QAudioSource;
class QIODevice;

namespace quorin {

class AudioInput : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isAvailable() const = 0;
    virtual Status start() = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void samples(const std::vector<int16_t>& chunk);
    // The source has no more audio (the end of a file).
    void finished();
    void failed(const QString& error);
};

// The default audio input device at 16 kHz mono, or its preferred format converted.
class MicrophoneInput : public AudioInput {
    Q_OBJECT
public:
    explicit MicrophoneInput(QObject* parent = nullptr);
    ~MicrophoneInput() override;
    bool isAvailable() const override;
    Status start() override;
    void stop() override;

private:
    void readAvailable();
    std::unique_ptr<QAudioSource> m_source;
    QPointer<QIODevice> m_device;
    // For a format other than 16 kHz mono 16-bit: the bytes of an incomplete sample, and the
    // resampler that carries its state across reads.
    QByteArray m_pending;
    std::unique_ptr<voice::StreamResampler> m_resampler;
};

// The samples of WAV files, one file per start(), in 100 ms chunks as fast as the event loop
// takes them.
class WavFileInput : public AudioInput {
    Q_OBJECT
public:
    explicit WavFileInput(QObject* parent = nullptr);
    void setFile(const QString& path) { m_path = path; }
    bool isAvailable() const override { return true; }
    Status start() override;
    void stop() override;

private:
    void next();
    QString m_path;
    std::vector<int16_t> m_samples;
    std::size_t m_pos = 0;
    QTimer m_timer;
};

}  // namespace quorin
