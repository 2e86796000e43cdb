#pragma once
// TreeApi answers the database half of the REST dialect over a TreeStore, with the access
// rules: GET (with orderBy, limitToFirst, limitToLast, startAt, endAt, equalTo, shallow),
// PUT, PATCH (multi-path), POST (push), DELETE, print=silent and print=pretty. Reads are
// checked and then filtered by `.hide`; writes are judged by the rules inside the store's
// write transaction, so that a refused write writes nothing. Errors are {"error": "<text>"}
// with 400, 401 (refusals: "Permission denied"), 404, 500 or 503.
//
// Thread-safe: any number of request threads may call handle() at once.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "rules/rules.h"
#include "server/answer.h"
#include "server/httpfront.h"
#include "server/jobpool.h"
#include "server/writelimits.h"
#include "store/treestore.h"
#include "tree/pushid.h"

namespace quorin {

struct TreeCall {
    std::string method;  // GET, PUT, PATCH, POST, DELETE
    std::string path;    // the request path, percent-decoded, ending in ".json"
    std::multimap<std::string, std::string> params;  // decoded query parameters
    std::string_view body;                           // valid for the call
    std::optional<RuleAuth> auth;                    // null: no token
    // Set for a GET that may be answered as a stream (HttpRequest::answerStream): a large
    // read is then written out of the store as it is read.
    std::function<std::shared_ptr<HttpStream>()> answerStream;
};

class TreeApi {
public:
    using Clock = std::function<std::int64_t()>;
    using ErrorLog = std::function<void(const std::string&)>;

    // `maxLargeReads`: how many reads of more than kLargeReadLeaves leaves or
    // kLargeReadBytes bytes are answered at
    // once (0: any); more are answered 503. Where the call can answer with a stream, a large
    // read is written out as the store yields it (its threads: maxLargeReads, or 4), with
    // at most about kStreamWindow bytes waiting for the peer; otherwise it is built whole.
    TreeApi(TreeStore& store, const Rules& rules, Clock clock, ErrorLog errorLog,
            int maxLargeReads = 0);
    ~TreeApi();
    static constexpr std::int64_t kLargeReadLeaves = 65536;
    static constexpr std::int64_t kLargeReadBytes = 4 << 20;  // of the leaves as stored
    static constexpr std::size_t kStreamWindow = 448u << 10;

    ApiAnswer handle(const TreeCall& call);
    // Large reads being answered now, of maxLargeReads (for an operator's metrics).
    int largeReadsInUse() const { return m_largeReads.load(std::memory_order_relaxed); }

    // The bounds of what one account writes: its storage quota, its score gains and job
    // posts (none until set). Call before the first request.
    void setWriteBounds(const WriteBounds& bounds);

private:
    ApiAnswer get(const Path& path, const TreeCall& call);
    ApiAnswer write(const Path& path, const TreeCall& call);
    ApiAnswer failed(const Status& s);
    // Answers a large read as a stream; `count` is the large-read slot it frees when done.
    ApiAnswer streamRead(const Path& path, const TreeCall& call, bool shallow, std::int64_t now,
                         std::atomic<int>*& count);
    void writeOut(const Path& path, bool shallow, HttpStream& stream,
                  const std::optional<RuleAuth>& auth, std::int64_t now);

    TreeStore& m_store;
    const Rules& m_rules;
    Clock m_clock;
    ErrorLog m_errorLog;
    PushIdGenerator m_pushIds;
    const int m_maxLargeReads;
    std::atomic<int> m_largeReads{0};
    std::atomic<bool> m_stopping{false};
    std::unique_ptr<JobPool> m_streamers;
    std::unique_ptr<WriteLimits> m_limits;
};

// The tree path of a request path: "/users/alice.json" is /users/alice, "/.json" and
// "/" + ".json" the root. Fails (404) for a path that does not end in ".json".
Result<Path> treePathOf(const std::string& requestPath);

}  // namespace quorin
