#pragma once
// The app's short sounds, provided by the settings (which hold the sound switch): a feature
// asks for one at the moment it happens; nothing plays while the switch is off.
// Interface thread only.

namespace quorin::ports {

enum class Sound { RunSent, RunFailed, MessageArrived, DuelHit, DuelResult };

class Sounds {
public:
    virtual ~Sounds() = default;
    virtual void play(Sound sound) = 0;
};

}  // namespace quorin::ports
