// Loading the recogniser's module on first use.
#include "src/voice/voiceengine.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QStringList>

#include "src/voice/speechrecognizer.h"

namespace quorin {

Q_LOGGING_CATEGORY(lcVoice, "quorin.voice")

namespace {

QStringList candidates() {
    const QString here = QCoreApplication::applicationDirPath();
    QStringList paths{here + QStringLiteral("/" QUORIN_VOICE_ENGINE_RELATIVE)};
    // A program of the build tree (a test) loads the module the build made, and only such a
    // program: an installed one never loads code from where it was built.
    if (here.startsWith(QStringLiteral(QUORIN_BUILD_TREE "/")))
        paths << QStringLiteral(QUORIN_VOICE_ENGINE_BUILT);
    return paths;
}

}  // namespace

SpeechRecognizer* makeMicrophoneRecognizer(QString* why) {
    static MakeRecognizer make = nullptr;  // the module stays loaded once it is
    if (!make) {
        QStringList failures;
        for (const QString& path : candidates()) {
            auto* engine = new QLibrary(path);
            make = reinterpret_cast<MakeRecognizer>(engine->resolve(kMakeRecognizerSymbol));
            if (make) {
                qCDebug(lcVoice).noquote() << "the recogniser's module is" << path;
                break;
            }
            failures << engine->errorString();
            delete engine;
        }
        if (!make) {
            if (why) *why = failures.join(QStringLiteral("; "));
            return nullptr;
        }
    }
    return make();
}

}  // namespace quorin
