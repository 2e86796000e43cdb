#pragma once
// ChangeStreams: the database's change streams as server-sent events. A GET of a database
// path with "Accept: text/event-stream" is answered 200 with "Content-Type: text/event-stream"
// and events, each "event: <name>\ndata: <json>\n\n":
//
//   put         {"path":"/","data":<the whole value>} first, then {"path":<p>,"data":<v>}
//               for each later write: <p> is the written path relative to the stream's
//               ("/" for the stream's own node; a write above the stream is the part of its
//               value under the stream, or null);
//   patch       {"path":<p>,"data":{<relative path>:<value>,...}} for a multi-path update
//               that changes more than one path under the stream;
//   keep-alive  null, when nothing else was sent for a while (30 s);
//   cancel      "Permission denied" when the rules no longer let the listener read the path;
//               the stream ends;
//   auth_revoked  a text, when the stream's token expires or its session ends (a sign-out,
//               a password change, the account deleted); the stream ends.
//
// Events follow the writes in the order they committed. A stream that is behind (commits
// queued faster than they are turned into events, or its connection holding more than a few
// KiB unsent) gets the latest value of each path rather than every write: a waiting event is
// dropped when a later one gives its paths again, at the same path or above, and the later one
// keeps its own place in the order; events on different paths keep theirs. The rules apply as
// to reads: the
// stream's path must be readable, and a field `.hide` keeps from the reader never appears in
// an event. Whether the path is still readable is judged again at every change that touches
// it, and for every stream each `tokenCheck` (so that a rule reading other parts of the tree
// is followed too), when the tokens are checked again. A change that commits while the first
// value is read may come again after it.
//
// A first value too large to read whole is written out of the store as a large read is, in one
// of TreeApi's large-read slots; events wait meanwhile and follow it.
//
// Streams cost no thread: each is a connection on the HTTP front end's loops, fed through an
// HttpStream. One thread here turns the commits into events, in commit order; one more sends
// the keep-alives and checks tokens and access again.
//
// Thread-safe: committed() is the store's observer; open() runs on request threads.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "rules/rules.h"
#include "server/answer.h"
#include "server/httpfront.h"
#include "store/treestore.h"

namespace quorin {

class TreeApi;

// What a token proves now, for a stream that outlives its request.
struct StreamAuth {
    RuleAuth auth;
    std::int64_t expiresAtMs = 0;  // 0: never
};

class ChangeStreams {
public:
    struct Options {
        std::chrono::milliseconds keepAlive{30000};
        std::chrono::milliseconds tokenCheck{10000};
        std::function<std::int64_t()> clock;  // ms since the epoch: expiry and the rules' `now`
        // What a token proves now; Unauthenticated when it is unknown, expired or revoked.
        std::function<Result<StreamAuth>(const std::string& token)> verify;
        std::function<void(const std::string&)> errorLog;
        // Open streams at most per account (an address, for streams without a token) and in
        // all (0: no bound). A stream beyond either ends the oldest stream of its own account,
        // or of the account that holds the most.
        std::size_t perAccount = 100;
        std::size_t total = 0;
    };

    ChangeStreams(const TreeStore& store, const Rules& rules, TreeApi& tree, Options options);
    ~ChangeStreams();
    ChangeStreams(const ChangeStreams&) = delete;
    ChangeStreams& operator=(const ChangeStreams&) = delete;

    // Whether a request asks for a stream: a GET whose Accept lists text/event-stream.
    static bool wanted(const HttpRequest& req);

    // Answers a stream request for the database path `req.path` ("/a/b.json"): its first
    // event, or an error as a read would get it (400, 401, 404, 503). `token` is the one the
    // request came with (empty: none) and `auth` what it proves.
    ApiAnswer open(const HttpRequest& req, const std::optional<StreamAuth>& auth,
                   const std::string& token);

    // The store's commit observer (TreeStore::Options::committed): queues the write.
    void committed(CommittedWrite&& write);

    // Checks every stream's token again soon (after an account call that may end sessions).
    void checkTokensSoon();

    // Open streams, for tests and benchmarks.
    std::size_t count() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace quorin
