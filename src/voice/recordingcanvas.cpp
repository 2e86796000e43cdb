#include "src/voice/recordingcanvas.h"

#include <QTimer>

#include "src/ui/screensystem.h"
#include "src/voice/elements.h"
#include "src/voice/pocketsphinxrecognizer.h"

namespace quorin {

namespace el = voice_elements;

RecordingCanvas::RecordingCanvas(QQuickItem* parent) : QQuickItem(parent) {}

RecordingCanvas::~RecordingCanvas() {
    if (m_recognizer) m_recognizer->stopRecording();
    if (m_ownsRecognizer) delete m_recognizer.data();
}

void RecordingCanvas::setRecognizer(SpeechRecognizer* r) {
    if (m_recognizer == r) return;
    if (m_recognizer) m_recognizer->disconnect(this);
    if (m_ownsRecognizer) delete m_recognizer.data();
    m_ownsRecognizer = false;
    m_recognizer = r;
}

void RecordingCanvas::componentComplete() {
    QQuickItem::componentComplete();
    if (!m_recognizer) {
        setRecognizer(new PocketSphinxRecognizer(std::make_unique<MicrophoneInput>()));
        m_ownsRecognizer = true;
    }
    if (!m_recognizer->isAvailable()) {
        setText(QStringLiteral("Sorry, but this device doesn't support speech recognition"));
        return;
    }
    connect(m_recognizer, &SpeechRecognizer::partialResult, this,
            &RecordingCanvas::OnPartialResult);
    connect(m_recognizer, &SpeechRecognizer::finalResult, this, &RecordingCanvas::OnFinalResult);
    connect(m_recognizer, &SpeechRecognizer::endOfSpeech, this, &RecordingCanvas::OnEndOfSpeech);
    connect(m_recognizer, &SpeechRecognizer::error, this, &RecordingCanvas::OnError);
    if (QQuickItem* button = ScreenSystem::child(this, el::startRecordingButton)) {
        button->setEnabled(true);
        ScreenSystem::onClicked(button, [this] { OnStartRecordingPressed(); });
    }
}

bool RecordingCanvas::requestPermission() const {
    return true;
}

void RecordingCanvas::OnStartRecordingPressed() {
    qCDebug(lcVoice) << "requesting";
    if (!requestPermission() || !m_recognizer) return;
    setFigure(true);
    if (!m_recognizer->isRecording()) {
        qCDebug(lcVoice) << "Show Image";
        setFigure(true);
        // Listen for the library as it is now.
        QStringList names;
        if (m_controller)
            QMetaObject::invokeMethod(m_controller, "voiceScriptNames", Qt::DirectConnection,
                                      Q_RETURN_ARG(QStringList, names));
        m_recognizer->setNames(names);
        setLabel(QStringLiteral("Stop Recording"));
        setText(QStringLiteral("Say something :-)"));
        m_recognizer->startRecording();
    } else {
        qCDebug(lcVoice) << "Hide Image";
        setFigure(false);
        m_recognizer->stopRecording();
        setLabel(QStringLiteral("Start Recording"));
    }
}

void RecordingCanvas::hidePelliva() {
    setText(QString());
    setFigure(false);
}

void RecordingCanvas::searchTyped(const QString& phrase) {
    setText(phrase);
    if (m_controller)
        QMetaObject::invokeMethod(m_controller, "filterVoiceCommand", Qt::DirectConnection);
}

void RecordingCanvas::OnPartialResult(const QString& result) {
    setText(result);
}

void RecordingCanvas::OnFinalResult(const QString& result) {
    setText(result);
    if (m_controller)
        QMetaObject::invokeMethod(m_controller, "filterVoiceCommand", Qt::DirectConnection);
}

void RecordingCanvas::OnEndOfSpeech() {
    setLabel(QStringLiteral("Start Recording"));
    hidePelliva();
}

void RecordingCanvas::OnError(const QString& error) {
    qCWarning(lcVoice).noquote() << error;
    setText(QStringLiteral("No results... Try again! \n [") + error + QStringLiteral("]"));
    setLabel(QStringLiteral("Start Recording"));
    QTimer::singleShot(1000, this, &RecordingCanvas::hidePelliva);
}

void RecordingCanvas::setText(const QString& text) {
    if (QQuickItem* t = ScreenSystem::child(this, el::resultText)) t->setProperty("text", text);
}

void RecordingCanvas::setLabel(const QString& label) {
    if (QQuickItem* b = ScreenSystem::child(this, el::startRecordingButton))
        b->setProperty("text", label);
}

void RecordingCanvas::setFigure(bool visible) {
    if (QQuickItem* f = ScreenSystem::child(this, el::resultImage)) f->setVisible(visible);
}

}  // namespace quorin
