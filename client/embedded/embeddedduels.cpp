/*
 * Scores duels for the signed-in user by passing each request to a DuelBook from one worker
 * thread. start() and finish() copy their arguments into a job; the worker takes jobs in order,
 * looks up the user and hands the book's answer, or its error, to the completion. The queue and
 * both flags share m_mutex, which is free while a job runs.
 */
#include "client/embedded/embeddedduels.h"

namespace quorin {

EmbeddedDuels::EmbeddedDuels(std::shared_ptr<TreeStore> tree, std::shared_ptr<Auth> auth,
                             DuelLimits limits)
    : m_tree(std::move(tree)), m_auth(std::move(auth)), m_book(*m_tree, limits) {
    // Started in the body, once the book and the queue it uses are built.
    m_worker = std::thread([this] {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // Stopping alone does not end the loop: jobs still queued are first run with false, so
            // their completions are called.
            if (m_queue.empty()) return;
            auto job = std::move(m_queue.front());
            m_queue.pop_front();
            const bool run = !m_cancelling;
            // Unlocked for the job, since its completion may post another request or call
            // shutdown(), which lock m_mutex.
            lock.unlock();
            job(run);
            lock.lock();
        }
    });
}

EmbeddedDuels::~EmbeddedDuels() {
    {
        std::lock_guard lock(m_mutex);
        m_cancelling = true;
        m_stopping = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

void EmbeddedDuels::shutdown() {
    std::lock_guard lock(m_mutex);
    m_cancelling = true;
}

void EmbeddedDuels::post(std::function<void(bool)> job) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(job));
    }
    m_wake.notify_one();
}

std::optional<std::string> EmbeddedDuels::signedIn() const {
    auto user = m_auth ? m_auth->currentUser() : std::nullopt;
    if (!user) return std::nullopt;
    return user->uid;
}

void EmbeddedDuels::start(const std::string& opponent, StartDone done) {
    post([this, opponent, done = std::move(done)](bool run) {
        if (!run) return done(Status::Cancelled("the duel request was cancelled"));
        // Asked when the job runs, so a sign-out while it waited counts.
        auto uid = signedIn();
        if (!uid) return done(Status::Unauthenticated("nobody is signed in"));
        auto d = m_book.start(*uid, opponent);
        if (!d.ok()) return done(d.status());
        done(std::move(d).value());
    });
}

void EmbeddedDuels::finish(const std::string& duelId, const std::vector<game::Choice>& choices,
                           game::Outcome claimed, FinishDone done) {
    post([this, duelId, choices, claimed, done = std::move(done)](bool run) {
        if (!run) return done(Status::Cancelled("the duel request was cancelled"));
        auto uid = signedIn();
        if (!uid) return done(Status::Unauthenticated("nobody is signed in"));
        auto s = m_book.finish(*uid, duelId, choices, claimed);
        if (!s.ok()) return done(s.status());
        done(std::move(s).value());
    });
}

}  // namespace quorin
