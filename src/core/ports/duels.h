#pragma once
// Duels between players, provided by the game feature where the backend scores duels;
// otherwise the empty port NoDuels, for which a profile shows no duel button. Interface
// thread only.

#include <QString>

namespace quorin::ports {

class Duels {
public:
    virtual ~Duels() = default;
    virtual bool available() const = 0;
    virtual void openDuel(const QString& playerId, const QString& playerName) = 0;
};

class NoDuels : public Duels {
public:
    bool available() const override { return false; }
    void openDuel(const QString&, const QString&) override {}
};

}  // namespace quorin::ports
