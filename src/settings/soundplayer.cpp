/*
 * Maps each sound to a bundled WAV file and plays it through a QSoundEffect kept for reuse. play()
 * checks the settings' switch, then fills or reuses the sound's slot in m_effects, which effect()
 * and loaded() only read.
 */
#include "src/settings/soundplayer.h"

#include <QSoundEffect>
#include <QUrl>

#include "src/settings/settings.h"

namespace quorin {

namespace {
QUrl sourceOf(ports::Sound sound) {
    // This starting value also serves a number outside the enumerators, which matches no case
    // below.
    const char* name = "run-sent";
    switch (sound) {
        case ports::Sound::RunSent:
            name = "run-sent";
            break;
        case ports::Sound::RunFailed:
            name = "run-failed";
            break;
        case ports::Sound::MessageArrived:
            name = "message";
            break;
        case ports::Sound::DuelHit:
            name = "duel-hit";
            break;
        case ports::Sound::DuelResult:
            name = "duel-result";
            break;
    }
    return QUrl(QStringLiteral("qrc:/qt/qml/Quorin/sounds/%1.wav").arg(QLatin1String(name)));
}
}  // namespace

SoundPlayer::SoundPlayer(Settings& settings, QObject* parent)
    : QObject(parent), m_settings(settings) {}

SoundPlayer::~SoundPlayer() = default;

QSoundEffect* SoundPlayer::effect(ports::Sound sound) const {
    const auto it = m_effects.find(sound);
    return it == m_effects.end() ? nullptr : it->second.get();
}

void SoundPlayer::play(ports::Sound sound) {
    if (!m_settings.sound()) return;
    // operator[] inserts a null slot on the first request. With the switch off the method has
    // already returned, so loaded() does not grow.
    std::unique_ptr<QSoundEffect>& e = m_effects[sound];
    if (!e) {
        e = std::make_unique<QSoundEffect>();
        e->setSource(sourceOf(sound));
        e->setVolume(0.6f);
    }
    // A sound asked for while it is still loading starts once it has loaded.
    e->play();
    Q_EMIT played(sound);
}

}  // namespace quorin
