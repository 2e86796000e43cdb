#pragma once
// Services of an app whose backend has not answered yet: the dependency check stays open
// until the test completes it, and every request fails as unavailable. It stands for the
// moment after start-up, before the account service is ready; screens, themes, the log and
// the refresh pass run as they do then.

#include <mutex>

#include "client/auth.h"
#include "client/database.h"

namespace quorin::testing {

class StartingAuth : public Auth {
public:
    void checkDependencies(DependencyDone done) override {
        std::lock_guard lock(m_mutex);
        m_check = std::move(done);
    }
    // Completes the dependency check as the service would, off the interface thread's stack.
    void completeCheck(int status, std::string why) {
        DependencyDone done;
        {
            std::lock_guard lock(m_mutex);
            done = std::move(m_check);
        }
        if (done) done(status, std::move(why));
    }
    void signIn(const std::string&, const std::string&, UserDone done) override {
        done(Status::Unavailable("not started"));
    }
    void createUser(const std::string&, const std::string&, UserDone done) override {
        done(Status::Unavailable("not started"));
    }
    void signOut() override {}
    std::optional<User> currentUser() const override { return std::nullopt; }
    int addStateListener(StateListener) override { return 1; }
    void removeStateListener(int) override {}
    void updateProfile(const std::string&, const std::string&, Done done) override {
        done(Status::Unavailable("not started"));
    }
    void updatePassword(const std::string&, Done done) override {
        done(Status::Unavailable("not started"));
    }
    void sendPasswordReset(const std::string&, Done done) override {
        done(Status::Unavailable("not started"));
    }
    void sendEmailVerification(Done done) override { done(Status::Unavailable("not started")); }

private:
    std::mutex m_mutex;
    DependencyDone m_check;
};

class StartingDatabase : public Database {
public:
    void get(const std::string&, SnapshotDone done) override {
        done(Status::Unavailable("not started"));
    }
    void query(const std::string&, const Query&, SnapshotDone done) override {
        done(Status::Unavailable("not started"));
    }
    void update(const UpdateMap&, Done done) override { done(Status::Unavailable("not started")); }
    void set(const std::string&, const Value&, Done done) override {
        done(Status::Unavailable("not started"));
    }
    void remove(const std::string&, Done done) override {
        done(Status::Unavailable("not started"));
    }
    void push(const std::string&, const Value&, KeyDone done) override {
        done(Status::Unavailable("not started"));
    }
    std::string pushKey(const std::string&) override { return "-Nstarting0000000000"; }
};

}  // namespace quorin::testing
