#pragma once
// RecordingCanvas is the voice screen: the record button ("startRecordingButton", its label
// the button's text), the shared command text ("resultText") and the listening figure
// ("resultImage"), all children of this item. It drives a SpeechRecognizer (the offline
// pocketsphinx one on the default microphone unless one is given) and shows its events; a
// final result is searched through the controller's filterVoiceCommand. Interface thread only.

#include <QtQml/qqmlregistration.h>

#include <QPointer>
#include <QQuickItem>
#include <QString>

#include "src/voice/speechrecognizer.h"

namespace quorin {

class RecordingCanvas : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    /// @brief The screen-facing controller (its filterVoiceCommand, hidePelliva, voiceScriptNames).
    Q_PROPERTY(QObject* controller READ controller WRITE setController REQUIRED)
    /// @brief The recogniser; made on the default microphone at start when none was given.
    Q_PROPERTY(quorin::SpeechRecognizer* recognizer READ recognizer WRITE setRecognizer)

public:
    explicit RecordingCanvas(QQuickItem* parent = nullptr);
    ~RecordingCanvas() override;

    QObject* controller() const { return m_controller; }
    void setController(QObject* c) { m_controller = c; }
    SpeechRecognizer* recognizer() const { return m_recognizer; }
    void setRecognizer(SpeechRecognizer* r);

    /// @brief The record button's action: starts or stops listening.
    Q_INVOKABLE void OnStartRecordingPressed();
    /// @brief Empties the shared command text and hides the figure.
    Q_INVOKABLE void hidePelliva();
    /// @brief Runs a typed phrase through the same search as a spoken one.
    Q_INVOKABLE void searchTyped(const QString& phrase);

    Q_INVOKABLE void OnPartialResult(const QString& result);
    Q_INVOKABLE void OnFinalResult(const QString& result);
    Q_INVOKABLE void OnEndOfSpeech();
    Q_INVOKABLE void OnError(const QString& error);

protected:
    void componentComplete() override;

private:
    // The microphone permission: granted where the platform has none to ask for.
    bool requestPermission() const;
    void setText(const QString& text);
    void setLabel(const QString& label);
    void setFigure(bool visible);

    QPointer<QObject> m_controller;
    QPointer<SpeechRecognizer> m_recognizer;
    bool m_ownsRecognizer = false;
};

}  // namespace quorin
