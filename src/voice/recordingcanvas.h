#pragma once
// RecordingCanvas is the voice screen's listening part: it drives a SpeechRecognizer (the
// offline pocketsphinx one on the default microphone unless one is given), tells the voice
// commands what it hears, and offers the record button's label and whether it can be used;
// a final result is searched at once. The screen's line and the listening figure are the
// voice commands' (VoiceCommands). Interface thread only.

#include <QtQml/qqmlregistration.h>

#include <QPointer>
#include <QQuickItem>
#include <QString>

#include "src/voice/speechrecognizer.h"
#include "src/voice/voicecommands.h"

namespace quorin {

class RecordingCanvas : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    /// @brief The voice commands: the line the screen shows, the figure, the search.
    Q_PROPERTY(quorin::VoiceCommands* voice READ voice WRITE setVoice NOTIFY voiceChanged REQUIRED)
    /// @brief The recogniser; made on the default microphone at start when none was given.
    Q_PROPERTY(quorin::SpeechRecognizer* recognizer READ recognizer WRITE setRecognizer)
    /// @brief The record button's label: "Start Recording" or "Stop Recording".
    Q_PROPERTY(QString label READ label NOTIFY labelChanged)
    /// @brief Whether the device can recognise speech (the record button works only then).
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)

public:
    explicit RecordingCanvas(QQuickItem* parent = nullptr);
    ~RecordingCanvas() override;

    VoiceCommands* voice() const { return m_voice; }
    void setVoice(VoiceCommands* v) {
        if (m_voice == v) return;
        m_voice = v;
        Q_EMIT voiceChanged();
    }
    SpeechRecognizer* recognizer() const { return m_recognizer; }
    void setRecognizer(SpeechRecognizer* r);
    QString label() const { return m_label; }
    bool available() const { return m_available; }

    /// @brief The record button's action: starts or stops listening.
    Q_INVOKABLE void toggleRecording();

Q_SIGNALS:
    void voiceChanged();
    void labelChanged();
    void availableChanged();

protected:
    void componentComplete() override;

private:
    // The microphone permission: granted where the platform has none to ask for.
    bool requestPermission() const;
    void setLabel(const QString& label);
    void heard(const QString& phrase);
    void heardFinal(const QString& phrase);
    void speechEnded();
    void failed(const QString& error);

    QPointer<VoiceCommands> m_voice;
    QPointer<SpeechRecognizer> m_recognizer;
    bool m_ownsRecognizer = false;
    bool m_available = false;
    QString m_label = tr("Start Recording");
};

}  // namespace quorin
