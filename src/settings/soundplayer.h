#pragma once
// SoundPlayer plays the app's short sounds (our own, made by scripts/make-sounds) while the
// settings' sound switch is on. Each sound is loaded the first time it is asked for, not at
// start, so an app that plays nothing loads nothing. Provides the Sounds port. Interface
// thread only.

#include <QObject>
#include <map>
#include <memory>

#include "src/core/ports/sounds.h"

class QSoundEffect;

namespace quorin {

class Settings;

class SoundPlayer : public QObject, public ports::Sounds {
    Q_OBJECT
public:
    explicit SoundPlayer(Settings& settings, QObject* parent = nullptr);
    ~SoundPlayer() override;

    void play(ports::Sound sound) override;
    // How many sounds have been loaded so far.
    int loaded() const { return int(m_effects.size()); }
    // The effect of `sound` once it has been loaded; null before.
    QSoundEffect* effect(ports::Sound sound) const;

Q_SIGNALS:
    // `sound` was started (the switch was on).
    void played(quorin::ports::Sound sound);

private:
    Settings& m_settings;
    std::map<ports::Sound, std::unique_ptr<QSoundEffect>> m_effects;
};

}  // namespace quorin
