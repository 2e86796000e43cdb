#pragma once
// RestDatabase is the Database over HTTP: the REST dialect of quorin-server (and of the
// hosted JSON-tree databases it follows). Every request runs on a worker of its own
// RestTransport with a kept-alive connection, carries the signed-in user's ID token (fresh:
// the token source refreshes it before it expires) and completes on that worker. A request
// still open when the RestDatabase is destroyed completes as Cancelled.
//
// listen() keeps one server-sent event stream per distinct path, on a connection of its own,
// shared by every subscription of that path; a lost stream comes back after a growing pause
// and delivers the fresh value, a revoked token is renewed once, and shutdown() ends every
// stream (see client/rest/reststreams_internal.h).
//
// Thread-safe: any thread may issue requests.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/database.h"
#include "client/rest/resttransport.h"
#include "tree/pushid.h"

namespace quorin {

class RestStreams;

// Where requests get their ID token: RestAuth. Called on worker threads; may block while it
// refreshes the token.
class TokenSource {
public:
    virtual ~TokenSource() = default;
    // The signed-in user's ID token, refreshed first when it is close to expiring (or always,
    // with `forceRefresh`); nullopt when nobody is signed in.
    virtual Result<std::optional<std::string>> idToken(bool forceRefresh) = 0;
};

// The Status of a non-2xx answer of the database dialect ({"error": "<text>"}).
Status restDatabaseError(int httpStatus, const std::string& body);
// "/users/alice.json": every key percent-encoded; the root is "/.json".
std::string restJsonPath(const std::string& path);

class RestDatabase : public Database {
public:
    // `tokens` may be null: requests then go without a token, as a signed-out user's.
    RestDatabase(RestOptions options, std::shared_ptr<TokenSource> tokens);
    ~RestDatabase() override;

    void get(const std::string& path, SnapshotDone done) override;
    void query(const std::string& path, const Query& query, SnapshotDone done) override;
    void update(const UpdateMap& updates, Done done) override;
    void set(const std::string& path, const Value& value, Done done) override;
    void remove(const std::string& path, Done done) override;
    void push(const std::string& path, const Value& value, KeyDone done) override;
    std::string pushKey(const std::string& path) override;
    std::unique_ptr<Subscription> listen(const std::string& path, ChangeHandler handler) override;
    // The change streams open now: one per distinct path listened to.
    std::size_t openStreams() const;

    // Cancels what is open and refuses what comes later (as Cancelled).
    void shutdown() override;

    // The order of one client's requests: a request waits, on its worker, for the requests
    // issued before it that touch the same part of the tree (a read for the writes, a write
    // for both), so a read sees exactly the writes issued before it and writes to one node
    // land in the order they were issued. Requests on unrelated paths still run side by side.
    class Ordering;

private:
    struct Call;
    // `writes` are the paths the call writes (none for a read); `reads` what it reads.
    void start(std::shared_ptr<Call> call, std::vector<std::string> reads,
               std::vector<std::string> writes);

    std::shared_ptr<TokenSource> m_tokens;
    std::shared_ptr<Ordering> m_ordering;
    PushIdGenerator m_pushIds;
    RestTransport m_transport;
    std::unique_ptr<RestStreams> m_streams;
};

}  // namespace quorin
