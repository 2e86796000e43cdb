#pragma once
// A speech recogniser as the voice screen uses it: whether there is one, start and stop, the
// phrases it listens for, and its events. Implementations deliver every signal on the thread
// the recogniser lives on (the interface thread).

#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QStringList>

namespace quorin {

Q_DECLARE_LOGGING_CATEGORY(lcVoice)  // the voice feature's debug lines

class SpeechRecognizer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether this device can recognise speech (a model and an input device).
    virtual bool isAvailable() const = 0;
    virtual bool isRecording() const = 0;
    // Starts listening with partial results on; failures arrive as error().
    virtual void startRecording() = 0;
    // Stops listening if it is; the phrase so far is dropped and no event follows.
    virtual void stopRecording() = 0;
    // The script names to listen for, from now on.
    virtual void setNames(const QStringList& names) = 0;

Q_SIGNALS:
    void partialResult(const QString& phrase);
    void finalResult(const QString& phrase);
    void endOfSpeech();
    void error(const QString& error);
};

}  // namespace quorin
