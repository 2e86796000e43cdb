/*
 * Wires a recogniser's signals to the voice commands and keeps the record button's label in step
 * with them. componentComplete settles which recogniser is used and connects it; a press of the
 * button goes through toggleRecording, and phrases, the end of speech and errors come back through
 * the small handlers below. A recogniser made here is owned and deleted here, while one set from
 * outside is only stopped and let go.
 */
#include "src/voice/recordingcanvas.h"

#include "src/voice/voiceengine.h"

namespace quorin {

RecordingCanvas::RecordingCanvas(QQuickItem* parent) : QQuickItem(parent) {}

RecordingCanvas::~RecordingCanvas() {
    // A recogniser from outside may live on after this item, so listening is stopped even when
    // nothing gets deleted.
    if (m_recognizer) m_recognizer->stopRecording();
    if (m_ownsRecognizer) delete m_recognizer.data();
}

void RecordingCanvas::setRecognizer(SpeechRecognizer* r) {
    if (m_recognizer == r) return;
    // A recogniser that is not owned lives on, and without this its signals would still reach the
    // handlers here.
    if (m_recognizer) m_recognizer->disconnect(this);
    if (m_ownsRecognizer) delete m_recognizer.data();
    m_ownsRecognizer = false;
    m_recognizer = r;
}

void RecordingCanvas::componentComplete() {
    QQuickItem::componentComplete();
    if (!m_recognizer) {
        QString why;
        if (SpeechRecognizer* made = makeMicrophoneRecognizer(&why)) {
            setRecognizer(made);
            // Set after setRecognizer, which resets the flag to false; in the other order the new
            // recogniser would not be deleted here.
            m_ownsRecognizer = true;
        } else {
            qCWarning(lcVoice).noquote() << "no recogniser:" << why;
        }
    }
    if (!m_recognizer || !m_recognizer->isAvailable()) {
        if (m_voice)
            m_voice->setText(
                tr("Sorry, but this device doesn't support speech recognition"));
        return;
    }
    connect(m_recognizer, &SpeechRecognizer::partialResult, this, &RecordingCanvas::heard);
    connect(m_recognizer, &SpeechRecognizer::finalResult, this, &RecordingCanvas::heardFinal);
    connect(m_recognizer, &SpeechRecognizer::endOfSpeech, this, &RecordingCanvas::speechEnded);
    connect(m_recognizer, &SpeechRecognizer::error, this, &RecordingCanvas::failed);
    m_available = true;
    Q_EMIT availableChanged();
}

bool RecordingCanvas::requestPermission() const {
    return true;
}

void RecordingCanvas::toggleRecording() {
    qCDebug(lcVoice) << "requesting";
    if (!requestPermission() || !m_recognizer || !m_voice) return;
    m_voice->setFigureVisible(true);
    if (!m_recognizer->isRecording()) {
        qCDebug(lcVoice) << "Show Image";
        // Listen for the library as it is now.
        m_recognizer->setNames(m_voice->scriptNames());
        setLabel(tr("Stop Recording"));
        m_voice->setText(tr("Say something :-)"));
        m_recognizer->startRecording();
    } else {
        qCDebug(lcVoice) << "Hide Image";
        // stopRecording sends no event, so speechEnded will not run for this stop; the figure and
        // the label are reset by hand.
        m_voice->setFigureVisible(false);
        m_recognizer->stopRecording();
        setLabel(tr("Start Recording"));
    }
}

void RecordingCanvas::heard(const QString& phrase) {
    if (m_voice) m_voice->setText(phrase);
}

void RecordingCanvas::heardFinal(const QString& phrase) {
    if (m_voice) m_voice->searchPhrase(phrase);
}

void RecordingCanvas::speechEnded() {
    setLabel(tr("Start Recording"));
    if (m_voice) m_voice->clear();
}

void RecordingCanvas::failed(const QString& error) {
    if (m_voice) m_voice->showError(error);
    setLabel(tr("Start Recording"));
}

void RecordingCanvas::setLabel(const QString& label) {
    if (label == m_label) return;
    m_label = label;
    Q_EMIT labelChanged();
}

}  // namespace quorin
