/*
 * Plays a duel on screen: openDuel() asks the backend for a seed and both players' counters, the
 * local rules turn each choice into timed events, and step() applies these to health, buttons and
 * animations. The End event shows the result and sends the list of choices to the backend for
 * scoring. Answers from other threads come back through the session's link and carry the round
 * they were asked in; leave() raises the round, so answers to an abandoned duel are dropped.
 */
#include "src/game/duelarena.h"

#include <QLoggingCategory>
#include <QPointer>

#include "client/database.h"
#include "client/duels.h"
#include "layout/paths.h"

namespace quorin {

Q_LOGGING_CATEGORY(lcDuels, "quorin.duels")

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

QString sideOf(game::Side s) {
    return s == game::Side::You ? QStringLiteral("you") : QStringLiteral("enemy");
}

QVariantMap countersMap(const game::Counters& c) {
    return {{QStringLiteral("exp"), c.exp},
            {QStringLiteral("scripts"), c.scripts},
            {QStringLiteral("likes"), c.likes},
            {QStringLiteral("followers"), c.followers}};
}

// What the backend's refusal means to the player.
QString problemOf(const Status& s, bool starting) {
    // The refusal codes are matched as prefixes of the message, so a code may be followed by
    // details. The sign-in case goes by the status code instead and is tested first, whatever the
    // message says.
    const std::string& m = s.message();
    auto is = [&m](const char* code) { return m.rfind(code, 0) == 0; };
    if (s.code() == Status::Code::Unauthenticated) return DuelArena::tr("Sign in to duel.");
    if (is("TOO_MANY_DUELS"))
        return DuelArena::tr("You two have had all the duels that count today. Try again tomorrow.");
    if (is("UNKNOWN_PLAYER")) return DuelArena::tr("This player is no longer here.");
    if (is("COUNTER_NOT_A_NUMBER"))
        return DuelArena::tr("A counter of one of you is not a whole number, so no duel can start.");
    // An unrecognised refusal shows the backend's own message, worded by whether the duel was
    // starting or being scored.
    if (starting) return DuelArena::tr("The duel could not start: %1").arg(q(m));
    return DuelArena::tr("This duel was not counted: %1").arg(q(m));
}

}  // namespace

DuelArena::DuelArena(AppServices& services, std::shared_ptr<Session> session,
                     ports::Ports& ports, Scheduler& scheduler, QObject* parent)
    : QObject(parent),
      m_services(services),
      m_session(std::move(session)),
      m_ports(ports),
      m_scheduler(scheduler) {}

// The scheduler is only referenced here and may hold steps that call into this object, so they are
// cancelled before it goes.
DuelArena::~DuelArena() {
    cancelSteps();
}

bool DuelArena::available() const {
    return m_services.duels() != nullptr;
}

QVariantMap DuelArena::you() const {
    return m_duel ? countersMap(m_duel->you()) : QVariantMap();
}
QVariantMap DuelArena::enemy() const {
    return m_duel ? countersMap(m_duel->enemy()) : QVariantMap();
}

// Any outcome but Won reads as a defeat, including Running, so this text and its colour mean
// something only while the result is shown.
QString DuelArena::resultText() const {
    return m_outcome == game::Outcome::Won ? tr("Victory!") : tr("Defeated!");
}
QString DuelArena::resultColor() const {
    return m_outcome == game::Outcome::Won ? QStringLiteral("#fff000") : QStringLiteral("#ff4b00");
}
QString DuelArena::gainedText() const {
    return tr("Gained exp: %1").arg(m_gained);
}

void DuelArena::setProblem(const QString& text) {
    if (m_problem == text) return;
    m_problem = text;
    Q_EMIT stateChanged();
}

void DuelArena::openDuel(const QString& playerId, const QString& playerName) {
    DuelService* service = m_services.duels();
    const std::optional<User> me = m_session->user();
    // Checked before leave(), so a request that cannot be met leaves a duel in progress untouched.
    if (!service || !me || playerId.isEmpty()) return;
    leave();
    // Taken after leave(), which raises the round too. The appearance reads and the start request
    // below all carry this value, so m_round must be set before they are made.
    const quint64 round = ++m_round;
    m_open = true;
    m_starting = true;
    m_opponentId = playerId;
    m_opponentName = playerName;
    m_youAppearance.clear();
    m_enemyAppearance.clear();
    Q_EMIT openChanged();
    Q_EMIT appearancesChanged();
    Q_EMIT stateChanged();
    Q_EMIT healthChanged();
    Q_EMIT resultChanged();
    readAppearance(me->uid, true);
    readAppearance(playerId.toStdString(), false);

    QPointer<DuelArena> self(this);
    std::weak_ptr<Session> weak = m_session;
    // The callback may run on a worker thread, so it touches only the weak session and leaves
    // `self` to the posted action. The QPointer is tested there, on the interface thread, where
    // the arena lives.
    service->start(playerId.toStdString(), [self, weak, round](Result<DuelStart> r) {
        if (r.status().cancelled()) return;
        auto s = weak.lock();
        if (!s) return;
        s->link.post([self, round, r = std::move(r)]() mutable {
            // Three ways an answer can come too late: the arena is gone, another duel has begun,
            // or this one was left.
            if (!self || round != self->m_round || !self->m_open) return;
            self->m_starting = false;
            if (!r.ok()) {
                qCDebug(lcDuels).noquote() << "the duel did not start:" << q(r.status().message());
                // leave() emptied the problem text, so this call emits stateChanged(), which also
                // announces that m_starting has ended.
                self->setProblem(problemOf(r.status(), true));
                return;
            }
            self->m_duelId = r->id;
            // From here the duel is computed locally from the backend's seed and counters; the
            // backend is not asked again until score().
            self->m_duel.emplace(r->seed, r->you, r->enemy);
            self->m_attackEnabled = true;
            Q_EMIT self->stateChanged();
            Q_EMIT self->animate(QStringLiteral("you"), QStringLiteral("idle"));
            Q_EMIT self->animate(QStringLiteral("enemy"), QStringLiteral("idle"));
        });
    });
}

void DuelArena::readAppearance(const std::string& uid, bool mine) {
    QPointer<DuelArena> self(this);
    std::weak_ptr<Session> weak = m_session;
    const quint64 round = m_round;
    // Each figure is read on its own and neither holds up the duel: the answer may arrive before
    // or after the start, and a failed or empty read is passed over without a message.
    m_services.database().get(layout::avatar(uid), [self, weak, round, mine](Result<Snapshot> r) {
        auto s = weak.lock();
        if (!s || !r.ok() || !r->exists()) return;  // the default figure stays
        s->link.post([self, round, mine, text = r->text()] {
            if (!self || round != self->m_round) return;
            (mine ? self->m_youAppearance : self->m_enemyAppearance) = q(text);
            Q_EMIT self->appearancesChanged();
        });
    });
}

void DuelArena::attack() {
    play(game::Choice::Attack);
}

void DuelArena::rage() {
    play(game::Choice::Rage);
}

void DuelArena::play(game::Choice choice) {
    if (!m_duel || !m_attackEnabled) return;
    // Rage is playable only in a turn whose event offered it; the flag is lowered again with each
    // choice.
    if (choice == game::Choice::Rage && !m_rageEnabled) return;
    auto steps = m_duel->attack(choice);
    if (!steps.ok()) return;
    // Recorded only once the rules have accepted it, because this list is what score() sends for
    // the replay.
    m_choices.push_back(choice);
    // Both choices stay off until a Turn event allows them again, so a second press during the
    // animations adds nothing.
    m_attackEnabled = false;
    m_rageEnabled = false;
    Q_EMIT stateChanged();
    for (const game::DuelEvent& e : *steps) {
        // Events at 0 ms are applied within this call, so the first reaction does not wait for a
        // timer. The others are timed from this same moment, not from one another: events at 500
        // and 900 ms run 400 ms apart.
        if (e.atMs == 0) {
            step(e);
            continue;
        }
        // The ids are kept so that leave() can cancel what has not run. Ids of steps that did run
        // stay in the list until it is cleared, which is harmless since cancel() ignores them.
        m_pending.push_back(m_scheduler.after(
            Scheduler::Ms(e.atMs),
            [this, e] {
                step(e);
            },
            this));
    }
}

void DuelArena::step(const game::DuelEvent& e) {
    using Kind = game::DuelEvent::Kind;
    const QString side = sideOf(e.side);
    switch (e.kind) {
        case Kind::Attack:
            Q_EMIT animate(side, QStringLiteral("attack"));
            break;
        // The event carries the health left after the hit, not the damage, so it is assigned
        // rather than subtracted. `side` is the one that was hit.
        case Kind::Hit:
            (e.side == game::Side::You ? m_youHealth : m_enemyHealth) = e.healthAfter;
            Q_EMIT healthChanged();
            Q_EMIT animate(side, QStringLiteral("hit"));
            Q_EMIT hit(side, q(std::string(game::hitKindName(e.hit))));
            break;
        case Kind::Die:
            Q_EMIT animate(side, QStringLiteral("die"));
            break;
        case Kind::Turn:
            m_attackEnabled = true;
            // Assigned from the event each turn, so an offer of rage that was not taken does not
            // carry over to the next turn.
            m_rageEnabled = e.rage;
            Q_EMIT stateChanged();
            if (e.rage) Q_EMIT rageOffered();
            break;
        case Kind::End:
            m_pending.clear();  // this was the last step
            // All result fields are set before resultChanged(), so that a slot reading them sees a
            // complete result.
            m_outcome = e.outcome;
            m_gained = e.gained;
            m_resultShown = true;
            Q_EMIT resultChanged();
            // The survivor stands at ease; the fallen one stays down.
            Q_EMIT animate(m_outcome == game::Outcome::Won ? QStringLiteral("you")
                                                           : QStringLiteral("enemy"),
                           QStringLiteral("idle"));
            score();
            break;
    }
}

// The backend replays the choices and writes the result to both records; the panel shows
// what the rules gave, and says so when the backend did not count it.
void DuelArena::score() {
    DuelService* service = m_services.duels();
    if (!service || m_duelId.empty()) return;
    QPointer<DuelArena> self(this);
    std::weak_ptr<Session> weak = m_session;
    const quint64 round = m_round;
    // The whole list of choices goes along with the outcome reached here. Success changes nothing
    // on screen, as the panel already shows the result; only a refusal adds a problem text.
    service->finish(m_duelId, m_choices, m_outcome, [self, weak, round](Result<DuelScore> r) {
        if (r.status().cancelled()) return;
        auto s = weak.lock();
        if (!s) return;
        s->link.post([self, round, r = std::move(r)] {
            // Leaving the duel raises the round, so a refusal that arrives later is not shown over
            // the next duel.
            if (!self || round != self->m_round) return;
            if (!r.ok()) {
                qCDebug(lcDuels).noquote() << "the duel was not scored:" << q(r.status().message());
                self->setProblem(problemOf(r.status(), false));
            }
        });
    });
}

void DuelArena::cancelSteps() {
    for (Scheduler::Id id : m_pending) m_scheduler.cancel(id);
    m_pending.clear();
}

void DuelArena::closeResult() {
    if (!m_resultShown) return;
    // Copied first because leave() emits signals, and a slot that opened another duel would
    // replace m_opponentId.
    const QString opponent = m_opponentId;
    leave();
    if (m_ports.profiles) m_ports.profiles->openProfile(opponent);
}

// Brings back the state before a duel, whether one is running, finished or not open at all;
// openDuel() relies on it for a clean start. The opponent's id and name and the appearances are
// kept, and openDuel() replaces or empties them.
void DuelArena::leave() {
    cancelSteps();
    ++m_round;  // answers still on their way change nothing
    m_duel.reset();
    m_duelId.clear();
    m_choices.clear();
    m_youHealth = m_enemyHealth = 100;
    m_attackEnabled = m_rageEnabled = false;
    m_starting = false;
    m_problem.clear();
    m_outcome = game::Outcome::Running;
    m_gained = 0;
    // Remembered because the flag is lowered before the signal goes out. The fields are reset
    // ahead of the signals, so slots read the new values, while resultChanged() and openChanged()
    // are sent only if there was something to close.
    const bool wasShown = m_resultShown;
    m_resultShown = false;
    if (wasShown) Q_EMIT resultChanged();
    Q_EMIT healthChanged();
    Q_EMIT stateChanged();
    if (m_open) {
        m_open = false;
        Q_EMIT openChanged();
    }
}

}  // namespace quorin
