// The account store's calls one at a time, as a server's worker makes them: sign-in (at
// the lowest hashing cost, so that the store's own work shows), refresh, token checks
// (answered from the verified tokens and, after a write, from the file), profile reads,
// failed sign-ins and sign-out. Prints microseconds per call, min/median/max over the rounds.
//
//   accountstore_bench [--rounds N] [--calls N] [--postgres URL [--password-file FILE]]
//
// With --postgres the store runs on that PostgreSQL database (which must be empty or hold
// only this benchmark's tables) instead of a SQLite file in a temporary folder.
//
// QUORIN_BENCH_SMOKE=1: two rounds of a few calls; every call must succeed.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../../tests/tempdir.h"
#include "accounts/accountstore.h"
#include "smoke.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    std::vector<double> usPerCall;
    void print(const char* name) {
        std::sort(usPerCall.begin(), usPerCall.end());
        std::printf("%-22s us/call  min %8.1f  median %8.1f  max %8.1f\n", name,
                    usPerCall.front(), usPerCall[usPerCall.size() / 2], usPerCall.back());
    }
};

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "accountstore_bench: %s\n", what.c_str());
    std::exit(1);
}

template <typename R>
void must(const R& r, const char* what) {
    if (!r.ok()) fail(std::string(what) + ": " + r.status().toString());
}
void must(const quorin::Status& s, const char* what) {
    if (!s.ok()) fail(std::string(what) + ": " + s.toString());
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quorin;
    int rounds = bench::sized(7, 2);
    int calls = bench::sized(400, 5);
    std::string postgres, password;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--calls") calls = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--postgres") postgres = argv[i + 1];
        else if (a == "--password-file") std::getline(std::ifstream(argv[i + 1]), password);
        else fail("unknown option " + a);
    }
    testing::TempDir dir;
    AccountStoreOptions o;
    o.file = dir.path() / "accounts.db";
    o.postgres = postgres;
    o.postgresPassword = password;
    o.mail = std::make_shared<OutboxMailSender>(dir.path() / "outbox");
    o.opsLimit = AccountStoreOptions::kTestOpsLimit;
    o.memLimit = AccountStoreOptions::kTestMemLimit;
    // Failed sign-ins stay within the free ones: each round uses its own source.
    o.freeFailedSignIns = 1 << 20;
    o.maxFailedSignIns = 1 << 20;
    auto opened = AccountStore::open(o);
    must(opened, "open");
    AccountStore& store = **opened;
    // A database that already holds the account from an earlier run keeps it.
    if (auto s = store.signUp("bench@example.com", "secret-password");
        !s.ok() && s.status().message() != "EMAIL_EXISTS")
        must(s, "sign-up");

    Figures signIn, refresh, verifyKept, verifyRead, lookup, failed, signOut;
    auto timed = [&](Figures& f, const std::function<void(int)>& call) {
        const auto start = Clock::now();
        for (int i = 0; i < calls; ++i) call(i);
        f.usPerCall.push_back(
            std::chrono::duration<double, std::micro>(Clock::now() - start).count() / calls);
    };
    for (int r = 0; r < rounds; ++r) {
        std::vector<AccountSession> sessions(static_cast<std::size_t>(calls));
        timed(signIn, [&](int i) {
            auto s = store.signIn("bench@example.com", "secret-password");
            must(s, "sign-in");
            sessions[static_cast<std::size_t>(i)] = std::move(s).value();
        });
        timed(refresh, [&](int i) {
            must(store.refresh(sessions[static_cast<std::size_t>(i)].refreshToken), "refresh");
        });
        const std::string token = sessions.back().idToken;
        must(store.verifyIdToken(token), "verify");
        timed(verifyKept, [&](int) { must(store.verifyIdToken(token), "verify"); });
        // Each check after a write reads the token from the store again.
        timed(verifyRead, [&](int i) {
            must(store.noteModeration({0, "u", "e", "bench", std::to_string(i), ""}), "note");
            must(store.verifyIdToken(token), "verify");
        });
        timed(lookup, [&](int) { must(store.lookup(token), "lookup"); });
        const std::string source = "10.0.0." + std::to_string(r);
        timed(failed, [&](int) {
            auto s = store.signIn("bench@example.com", "wrong-password", source);
            if (s.ok() || s.status().message() != "INVALID_LOGIN_CREDENTIALS")
                fail("a wrong password was not refused: " + s.status().toString());
        });
        timed(signOut, [&](int i) {
            must(store.signOut(sessions[static_cast<std::size_t>(i)].idToken), "sign-out");
        });
    }
    std::printf("account store on %s, %d rounds of %d calls\n",
                postgres.empty() ? "SQLite" : "PostgreSQL", rounds, calls);
    signIn.print("sign-in");
    refresh.print("refresh");
    verifyKept.print("verify (kept)");
    verifyRead.print("note + verify (read)");
    lookup.print("lookup");
    failed.print("failed sign-in");
    signOut.print("sign-out");
    return 0;
}
