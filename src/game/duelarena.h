#pragma once
// The duel screen's controller: it provides the Duels port (a profile shows its duel button
// once the backend plays duels), asks the backend for a duel, plays the player's attacks with
// the game's rules (game/duel.h) step by step through the Scheduler (the hit 1 s after the
// attack, the opponent's attack 1 s after the bar has shrunk, ...), raises the characters'
// animation requests and the hit effects as signals, shows the victory or defeat panel, hands
// the player's choices to the backend, which scores the duel, and re-opens the opponent's
// profile when the panel closes. Leaving a duel cancels its pending steps. Interface thread
// only.

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <vector>

#include "game/duel.h"
#include "src/core/appservices.h"
#include "src/core/ports/ports.h"
#include "src/core/scheduler.h"
#include "src/core/session.h"

namespace quorin {

class DuelArena : public QObject, public ports::Duels {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the App makes the duel arena")
    /// @brief Whether the duel screen is shown.
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    /// @brief True while the backend has not yet answered the duel's start.
    Q_PROPERTY(bool starting READ starting NOTIFY stateChanged)
    /// @brief Why the duel could not start or was not counted, in plain words; empty if none.
    Q_PROPERTY(QString problem READ problem NOTIFY stateChanged)
    Q_PROPERTY(QString opponentId READ opponentId NOTIFY openChanged)
    Q_PROPERTY(QString opponentName READ opponentName NOTIFY openChanged)
    /// @brief The appearance texts of the player and of the opponent.
    Q_PROPERTY(QString youAppearance READ youAppearance NOTIFY appearancesChanged)
    Q_PROPERTY(QString enemyAppearance READ enemyAppearance NOTIFY appearancesChanged)
    /// @brief Both players' counters at the duel's start: exp, scripts, likes, followers.
    Q_PROPERTY(QVariantMap you READ you NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap enemy READ enemy NOTIFY stateChanged)
    /// @brief Health, 100 at the start; a bar shows it from 0 (it may go below internally).
    Q_PROPERTY(double youHealth READ youHealth NOTIFY healthChanged)
    Q_PROPERTY(double enemyHealth READ enemyHealth NOTIFY healthChanged)
    Q_PROPERTY(bool attackEnabled READ attackEnabled NOTIFY stateChanged)
    Q_PROPERTY(bool rageEnabled READ rageEnabled NOTIFY stateChanged)
    /// @brief The result panel: shown, "Victory!" or "Defeated!", its colour, "Gained exp: N".
    Q_PROPERTY(bool resultShown READ resultShown NOTIFY resultChanged)
    Q_PROPERTY(QString resultText READ resultText NOTIFY resultChanged)
    Q_PROPERTY(QString resultColor READ resultColor NOTIFY resultChanged)
    Q_PROPERTY(QString gainedText READ gainedText NOTIFY resultChanged)

public:
    DuelArena(AppServices& services, std::shared_ptr<Session> session, ports::Ports& ports,
              Scheduler& scheduler, QObject* parent = nullptr);
    ~DuelArena() override;

    // ports::Duels
    bool available() const override;
    void openDuel(const QString& playerId, const QString& playerName) override;

    bool isOpen() const { return m_open; }
    bool starting() const { return m_starting; }
    QString problem() const { return m_problem; }
    QString opponentId() const { return m_opponentId; }
    QString opponentName() const { return m_opponentName; }
    QString youAppearance() const { return m_youAppearance; }
    QString enemyAppearance() const { return m_enemyAppearance; }
    QVariantMap you() const;
    QVariantMap enemy() const;
    double youHealth() const { return m_youHealth; }
    double enemyHealth() const { return m_enemyHealth; }
    bool attackEnabled() const { return m_attackEnabled; }
    bool rageEnabled() const { return m_rageEnabled; }
    bool resultShown() const { return m_resultShown; }
    QString resultText() const;
    QString resultColor() const;
    QString gainedText() const;

    /// @brief The player's normal attack.
    Q_INVOKABLE void attack();
    /// @brief The player's rage attack, while it is available.
    Q_INVOKABLE void rage();
    /// @brief Closes the result panel and the duel, and opens the opponent's profile again.
    Q_INVOKABLE void closeResult();
    /// @brief Leaves the duel at any point: its pending steps are cancelled and nothing is
    /// scored.
    Q_INVOKABLE void leave();

Q_SIGNALS:
    void openChanged();
    void stateChanged();
    void appearancesChanged();
    void healthChanged();
    void resultChanged();
    /// @brief A one-shot animation request for a character: side "you" or "enemy",
    /// animation "idle", "attack", "hit" or "die".
    void animate(const QString& side, const QString& animation);
    /// @brief A hit lands on `side`: kind "Normal", "Critical", "Magic1" or "Magic2".
    void hit(const QString& side, const QString& kind);
    /// @brief The rage attack has become available.
    void rageOffered();

private:
    void play(game::Choice choice);
    void step(const game::DuelEvent& e);
    void score();
    void cancelSteps();
    void readAppearance(const std::string& uid, bool mine);
    void setProblem(const QString& text);

    AppServices& m_services;
    std::shared_ptr<Session> m_session;
    ports::Ports& m_ports;
    Scheduler& m_scheduler;

    quint64 m_round = 0;  // one per duel: a late answer of an earlier duel changes nothing
    bool m_open = false;
    bool m_starting = false;
    QString m_problem;
    QString m_opponentId;
    QString m_opponentName;
    QString m_youAppearance;
    QString m_enemyAppearance;
    std::string m_duelId;
    std::optional<game::Duel> m_duel;
    std::vector<game::Choice> m_choices;
    double m_youHealth = 100;
    double m_enemyHealth = 100;
    bool m_attackEnabled = false;
    bool m_rageEnabled = false;
    bool m_resultShown = false;
    game::Outcome m_outcome = game::Outcome::Running;
    std::int64_t m_gained = 0;
    std::vector<Scheduler::Id> m_pending;
};

}  // namespace quorin
