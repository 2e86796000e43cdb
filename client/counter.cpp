// The counter rule: one read per counter, then one multi-path update.

#include "client/counter.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "tree/path.h"

namespace quorin {

std::optional<Value> counterWrite(const Snapshot& current, int step) {
    if (!current.exists()) return std::nullopt;
    const auto parsed = parseInt32(current.text());
    if (!parsed) return std::nullopt;
    if (current.value().is_string()) {
        // Widened to 64 bits before the step is added, so text "2147483647" with step 1 becomes
        // the number 2147483648 instead of overflowing.
        return Value(static_cast<std::int64_t>(*parsed) + step);
    }
    return serverIncrement(step);
}

namespace {

struct Pending {
    std::vector<CounterStep> steps;
    UpdateMap updates;
    UpdateMap with;  // written beside the counters
    CounterDone done;
};

void finish(const std::shared_ptr<Pending>& p, Status s) {
    if (p->done) p->done(std::move(s));
}

// Reads the counters one after the other from the completions, so each is read exactly once,
// then sends everything as one update.
void readNext(Database& db, std::shared_ptr<Pending> p) {
    // The number of writes gathered so far doubles as the index of the next counter. With two
    // steps, size 0 reads steps[0], size 1 reads steps[1], and size 2 sends the update.
    const std::size_t i = p->updates.size();
    if (i == p->steps.size()) {
        UpdateMap updates = p->updates;
        updates.insert(updates.end(), p->with.begin(), p->with.end());
        db.update(updates, [p](Status s) { finish(p, std::move(s)); });
        return;
    }
    const std::string path = p->steps[i].path;
    // `db` is held by reference, so it must outlive the chain. A read cancelled by its shutdown
    // ends at the status check below, before `db` is used again.
    db.get(path, [&db, p, path](Result<Snapshot> r) {
        if (!r.ok()) return finish(p, r.status());
        const auto write = counterWrite(*r, p->steps[p->updates.size()].step);
        // Stopping here drops the writes gathered for earlier counters, since nothing is sent
        // until the last read succeeds.
        if (!write) {
            if (!r->exists()) return finish(p, Status::NotFound("no counter at " + path));
            return finish(p, Status::InvalidArgument("counter at " + path +
                                                     " is not an integer: " + r->text()));
        }
        // Must come before the next readNext(), which would otherwise read the same counter again.
        // A counter listed twice yields the same path twice, which update() refuses with
        // InvalidArgument.
        p->updates.emplace_back(Path::parse(path).toString(), *write);
        readNext(db, p);
    });
}

}  // namespace

void incrementCounter(Database& db, const std::string& path, int step, CounterDone done) {
    incrementCounters(db, {CounterStep{path, step}}, std::move(done));
}

void incrementCounters(Database& db, std::vector<CounterStep> steps, CounterDone done) {
    incrementCounters(db, std::move(steps), {}, std::move(done));
}

void incrementCounters(Database& db, std::vector<CounterStep> steps, UpdateMap with,
                       CounterDone done) {
    auto p = std::make_shared<Pending>();
    p->steps = std::move(steps);
    p->with = std::move(with);
    p->done = std::move(done);
    if (p->steps.empty()) return finish(p, Status::Ok());
    readNext(db, std::move(p));
}

}  // namespace quorin
