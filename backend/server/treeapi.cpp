#include "server/treeapi.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <charconv>
#include <chrono>
#include <limits>
#include <thread>

#include "server/storeview.h"
#include "tree/path.h"

namespace quorin {

namespace {

constexpr std::string_view kJsonSuffix = ".json";

const std::string* param(const TreeCall& call, const std::string& name) {
    auto it = call.params.find(name);
    return it == call.params.end() ? nullptr : &it->second;
}

Status badParam(const std::string& name, const std::string& what) {
    return Status::InvalidArgument(name + " " + what);
}

Result<Value> jsonParam(const std::string& name, const std::string& text) {
    Value v = Value::parse(text, nullptr, false);
    if (v.is_discarded()) return badParam(name, "must be a JSON value (a string needs its quotes)");
    return v;
}

Result<int> limitParam(const std::string& name, const std::string& text) {
    auto v = jsonParam(name, text);
    if (!v.ok()) return v.status();
    if (!v->is_number_integer() || v->get<long long>() < 1 ||
        v->get<long long>() > std::numeric_limits<int>::max()) {
        return badParam(name, "must be a positive integer");
    }
    return static_cast<int>(v->get<long long>());
}

Result<Value> boundParam(const std::string& name, const std::string& text) {
    auto v = jsonParam(name, text);
    if (!v.ok()) return v.status();
    if (!v->is_primitive())
        return badParam(name, "must be a JSON primitive: a string, number, boolean or null");
    return v;
}

struct ReadOptions {
    std::optional<Query> query;  // an ordered or shallow read
    bool pretty = false;
    bool silent = false;
};

Status parsePrint(const TreeCall& call, ReadOptions& out) {
    if (const auto* p = param(call, "print")) {
        if (*p == "pretty") {
            out.pretty = true;
        } else if (*p == "silent") {
            out.silent = true;
        } else {
            return Status::InvalidArgument("print must be \"pretty\" or \"silent\"");
        }
    }
    return Status::Ok();
}

Result<ReadOptions> parseRead(const TreeCall& call) {
    ReadOptions out;
    if (Status s = parsePrint(call, out); !s.ok()) return s;
    Query q;
    bool any = false;
    if (const auto* p = param(call, "orderBy")) {
        auto v = jsonParam("orderBy", *p);
        if (!v.ok()) return v.status();
        if (!v->is_string() || v->get_ref<const std::string&>().empty()) {
            return badParam("orderBy",
                            "must be a JSON string naming a child, \"$key\" or \"$value\"");
        }
        const std::string& by = v->get_ref<const std::string&>();
        if (by == "$key") {
            q.order = Query::Order::Key;
        } else if (by == "$value") {
            q.order = Query::Order::Value;
        } else if (by == "$priority") {
            return badParam("orderBy", "\"$priority\" is not supported");
        } else {
            Path child = Path::parse(by);
            if (child.isRoot()) return badParam("orderBy", "must name a child");
            if (Status s = validatePath(child); !s.ok())
                return badParam("orderBy", ": " + s.message());
            q.order = Query::Order::Child;
            q.child = child.toString().substr(1);
        }
    }
    for (const char* name : {"limitToFirst", "limitToLast"}) {
        if (const auto* p = param(call, name)) {
            auto n = limitParam(name, *p);
            if (!n.ok()) return n.status();
            (std::string_view(name) == "limitToFirst" ? q.limitToFirst : q.limitToLast) = n.value();
            any = true;
        }
    }
    for (const char* name : {"startAt", "endAt", "equalTo"}) {
        if (const auto* p = param(call, name)) {
            auto v = boundParam(name, *p);
            if (!v.ok()) return v.status();
            if (q.order == Query::Order::Key && !v->is_string()) {
                return badParam(name, "must be a string when orderBy is \"$key\"");
            }
            std::string_view n = name;
            (n == "startAt" ? q.startAt
             : n == "endAt" ? q.endAt
                            : q.equalTo) = std::move(v).value();
            any = true;
        }
    }
    if (q.limitToFirst && q.limitToLast) {
        return Status::InvalidArgument("limitToFirst and limitToLast cannot be used together");
    }
    if (q.equalTo && (q.startAt || q.endAt)) {
        return Status::InvalidArgument("equalTo cannot be used together with startAt or endAt");
    }
    if (any && q.order == Query::Order::None) {
        return Status::InvalidArgument(
            "orderBy must be defined when other query parameters are defined");
    }
    if (const auto* p = param(call, "shallow")) {
        if (*p != "true" && *p != "false") return badParam("shallow", "must be true or false");
        if (*p == "true") {
            if (any || q.order != Query::Order::None) {
                return Status::InvalidArgument(
                    "Mixing 'shallow' and querying parameters is not supported");
            }
            q.shallow = true;
        }
    }
    if (q.order != Query::Order::None || q.shallow) out.query = std::move(q);
    return out;
}

// After a large request, the memory it freed goes back to the system (the allocator keeps
// freed pages otherwise, and a burst of large requests would leave the server at its peak).
void giveMemoryBack() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// Bodies from this size on count as large for giving memory back.
constexpr std::size_t kLargeBody = 1u << 20;

// A JSON string's text as dumpJson() writes it (no ASCII escaping), without its quotes,
// appended to `out`.
void appendEscaped(std::string& out, std::string_view s) {
    static const char hex[] = "0123456789abcdef";
    while (!s.empty()) {
        // The bytes that stand for themselves go in one piece.
        std::size_t plain = 0;
        while (plain < s.size()) {
            const unsigned char b = static_cast<unsigned char>(s[plain]);
            if (b < 0x20 || b == '"' || b == '\\') break;
            ++plain;
        }
        out.append(s.data(), plain);
        s.remove_prefix(plain);
        if (s.empty()) break;
        const unsigned char c = static_cast<unsigned char>(s.front());
        s.remove_prefix(1);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
}

void appendQuoted(std::string& out, std::string_view s) {
    out += '"';
    appendEscaped(out, s);
    out += '"';
}

// A leaf as dumpJson writes it: ASCII strings, integers, booleans and null written here
// directly, anything else (other text, which dumpJson checks, and fractions) by dumpJson.
void appendLeaf(std::string& out, const Value& v) {
    switch (v.type()) {
        case Value::value_t::null:
            out += "null";
            return;
        case Value::value_t::boolean:
            out += v.get<bool>() ? "true" : "false";
            return;
        case Value::value_t::number_integer:
        case Value::value_t::number_unsigned: {
            char digits[24];
            const auto r = v.is_number_unsigned()
                               ? std::to_chars(digits, digits + sizeof digits, v.get<std::uint64_t>())
                               : std::to_chars(digits, digits + sizeof digits, v.get<std::int64_t>());
            out.append(digits, r.ptr);
            return;
        }
        case Value::value_t::string: {
            const std::string& text = v.get_ref<const std::string&>();
            if (std::all_of(text.begin(), text.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
                appendQuoted(out, text);
                return;
            }
            break;
        }
        default:
            break;
    }
    out += dumpJson(v);
}

// The text of a streamed answer on its way: kept until a piece is full, then handed to the
// stream once the peer has taken enough of what went before.
class StreamedText {
public:
    static constexpr std::size_t kPiece = 64u << 10;

    StreamedText(HttpStream& stream, const std::atomic<bool>& stopping)
        : m_stream(stream), m_stopping(stopping) {}
    std::string& text() { return m_text; }
    // False once the stream has ended (the peer left, or it stopped reading for too long).
    bool pieceDone() { return m_text.size() < kPiece || flush(); }
    bool flush() {
        if (!m_ok) return false;
        const auto giveUp = std::chrono::steady_clock::now() + kPatience;
        while (m_stream.unsent() > TreeApi::kStreamWindow) {
            if (m_stream.ended() || m_stopping || std::chrono::steady_clock::now() > giveUp)
                return m_ok = false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        m_ok = m_stream.send(m_text);
        m_text.clear();
        return m_ok;
    }
    bool ok() const { return m_ok; }

private:
    static constexpr std::chrono::seconds kPatience{30};
    HttpStream& m_stream;
    const std::atomic<bool>& m_stopping;
    std::string m_text;
    bool m_ok = true;
};

// Writes a node as JSON text from its leaves in the store's order (every leaf of a child
// before the next child), the same text dumpJson() gives for the node as read whole and
// filtered (with `pretty`, as dumpJson(v, true) gives it); hidden members are left out with
// everything below them. A long string goes out in pieces.
class LeafText {
public:
    LeafText(StreamedText& out, Rules::Walk root, bool pretty)
        : m_stream(out), m_out(out.text()), m_pretty(pretty) {
        m_walks.push_back(std::move(root));
    }

    // False once the stream has ended.
    bool leaf(const std::vector<std::string_view>& keys, const Value& v) {
        if (keys.empty()) {  // the node itself is a leaf
            m_leaf = true;
            return value(v);
        }
        if (!m_hidden.empty() && startsWith(keys, m_hidden)) return true;
        m_hidden.clear();
        if (!m_started) {
            m_out += '{';
            m_any.push_back(false);
            m_started = true;
        }
        const std::size_t n = keys.size();
        std::size_t common = 0;
        while (common < m_open.size() && common + 1 < n && m_open[common] == keys[common]) ++common;
        while (m_open.size() > common) {
            close(m_open.size());
            m_open.pop_back();
            m_any.pop_back();
            m_walks.pop_back();
        }
        for (std::size_t j = common; j < n; ++j) {
            Rules::Walk child;
            if (m_walks[j].hidesBelow() && m_walks[j].hides(std::string(keys[j]), child)) {
                m_hidden.assign(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(j + 1));
                return m_stream.pieceDone();
            }
            if (m_any[j]) m_out += ',';
            m_any[j] = true;
            if (m_pretty) {
                m_out += '\n';
                m_out.append(2 * (j + 1), ' ');
            }
            appendQuoted(m_out, keys[j]);
            m_out += m_pretty ? ": " : ":";
            if (j + 1 == n) return value(v);
            m_out += '{';
            m_open.emplace_back(keys[j]);
            m_any.push_back(false);
            m_walks.push_back(std::move(child));
        }
        return m_stream.pieceDone();
    }
    void finish() {
        if (m_leaf) return;
        if (!m_started) {
            m_out += "null";  // nothing, or nothing the reader may see
            return;
        }
        for (std::size_t level = m_open.size() + 1; level-- > 0;) close(level);
    }

private:
    static bool startsWith(const std::vector<std::string_view>& keys,
                           const std::vector<std::string>& prefix) {
        if (keys.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (keys[i] != prefix[i]) return false;
        return true;
    }
    // Closes the object open at `level` (0: the node).
    void close(std::size_t level) {
        if (m_pretty) {
            m_out += '\n';
            m_out.append(2 * level, ' ');
        }
        m_out += '}';
    }
    // A leaf's value; a long string in pieces, each once the peer has room for it, so that
    // no piece passes what a stream may hold unsent.
    bool value(const Value& v) {
        if (!v.is_string() || v.get_ref<const std::string&>().size() <= StreamedText::kPiece) {
            appendLeaf(m_out, v);
            return m_stream.pieceDone();
        }
        std::string_view s = v.get_ref<const std::string&>();
        m_out += '"';
        while (!s.empty()) {
            const std::size_t n = std::min(s.size(), StreamedText::kPiece);
            appendEscaped(m_out, s.substr(0, n));
            s.remove_prefix(n);
            if (!m_stream.flush()) return false;
        }
        m_out += '"';
        return m_stream.pieceDone();
    }

    StreamedText& m_stream;
    std::string& m_out;
    const bool m_pretty;
    std::vector<std::string> m_open;    // keys of the objects open below the node
    std::vector<bool> m_any;            // whether each open object (0: the node) has a member
    std::vector<Rules::Walk> m_walks;   // the hidden-field walk at each open object
    std::vector<std::string> m_hidden;  // a hidden member whose leaves are being passed over
    bool m_started = false;
    bool m_leaf = false;
};

// An answer whose value is an object left empty by hidden fields is null, as a read of
// nothing is: an empty object would tell that the fields are there.
void nullIfEmptied(Value& v, bool wasObject) {
    if (wasObject && v.is_object() && v.empty()) v = nullptr;
}

ApiAnswer busyWithLargeReads() {
    ApiAnswer busy = ApiAnswer::error(503, "The server is busy with other large reads; retry shortly");
    busy.headers.emplace_back("Retry-After", "1");
    return busy;
}

// The head of a streamed read: 200, JSON, its body in chunks.
ApiAnswer streamedHead() {
    ApiAnswer head;
    head.headers.emplace_back("Transfer-Encoding", "chunked");
    return head;
}

}  // namespace

Result<Path> treePathOf(const std::string& requestPath) {
    if (requestPath.size() < kJsonSuffix.size() || !requestPath.ends_with(kJsonSuffix)) {
        return Status::NotFound("Not found: database paths end in \".json\"");
    }
    return Path::parse(
        std::string_view(requestPath).substr(0, requestPath.size() - kJsonSuffix.size()));
}

TreeApi::TreeApi(TreeStore& store, const Rules& rules, Clock clock, ErrorLog errorLog,
                 int maxLargeReads)
    : m_store(store),
      m_rules(rules),
      m_clock(std::move(clock)),
      m_errorLog(std::move(errorLog)),
      m_maxLargeReads(maxLargeReads),
      m_streamers(std::make_unique<JobPool>(maxLargeReads > 0 ? maxLargeReads : 4)) {}

TreeApi::~TreeApi() {
    m_stopping = true;  // streams still being written give up at their next piece
    m_streamers.reset();
}

void TreeApi::setWriteBounds(const WriteBounds& bounds) {
    m_limits = std::make_unique<WriteLimits>(bounds);
}

ApiAnswer TreeApi::failed(const Status& s) {
    if (s.code() == Status::Code::Internal && m_errorLog) m_errorLog("tree: " + s.message());
    if (isStoreFull(s)) {
        if (m_errorLog) m_errorLog("tree: a write failed: the disk is full");
        return ApiAnswer::error(507, s.message());
    }
    ApiAnswer a = errorAnswer(s);
    if (a.status == 503) a.headers.emplace_back("Retry-After", "1");
    return a;
}

ApiAnswer TreeApi::handle(const TreeCall& call) {
    auto path = treePathOf(call.path);
    if (!path.ok()) return failed(path.status());
    if (Status s = validatePath(path.value()); !s.ok()) return failed(s);
    if (call.method == "GET") return get(path.value(), call);
    if (call.method == "PUT" || call.method == "PATCH" || call.method == "POST" ||
        call.method == "DELETE") {
        ApiAnswer a = write(path.value(), call);
        if (call.body.size() >= kLargeBody) giveMemoryBack();
        return a;
    }
    return ApiAnswer::error(405, "Method " + call.method + " is not allowed on the database");
}

std::shared_ptr<void> TreeApi::takeSlot(const std::string& reader) {
    struct Slot {
        TreeApi* api = nullptr;
        std::string reader;
        ~Slot() {
            if (!api) return;
            std::lock_guard lock(api->m_slotMutex);
            --api->m_slotsTaken;
            auto it = api->m_slotsHeld.find(reader);
            if (it != api->m_slotsHeld.end() && --it->second <= 0) api->m_slotsHeld.erase(it);
        }
    };
    auto slot = std::make_shared<Slot>();
    if (m_maxLargeReads <= 0) return slot;
    std::lock_guard lock(m_slotMutex);
    const int free = m_maxLargeReads - m_slotsTaken;
    auto it = m_slotsHeld.find(reader);
    const int held = it == m_slotsHeld.end() ? 0 : it->second;
    // The more a reader holds, the more must stay free for others.
    if (free <= held) return nullptr;
    ++m_slotsTaken;
    ++m_slotsHeld[reader];
    slot->api = this;
    slot->reader = reader;
    return slot;
}

ApiAnswer TreeApi::get(const Path& path, const TreeCall& call) {
    auto options = parseRead(call);
    if (!options.ok()) return failed(options.status());
    const std::int64_t now = m_clock();
    StoreView view(m_store);
    if (Status s = m_rules.checkRead(path, call.auth, view, now); !s.ok()) return failed(s);
    const auto& q = options->query;
    if (q && q->order == Query::Order::Child) {
        if (Status s = m_rules.checkQueryOrder(path, q->child, call.auth, view, now); !s.ok())
            return failed(s);
    }
    // A read is tried with a bound on its leaves first; a larger one needs one of a few slots
    // for as long as its value and its answer are built or written out, so that many large
    // reads at once (by clients that may never read the answer) cannot take all the memory.
    // A large read built whole gives its memory back once its answer is made (the value goes
    // before this; the answer's text is far smaller than the value was).
    struct GiveBack {
        bool large = false;
        ~GiveBack() {
            if (large) giveMemoryBack();
        }
    } giveBack;
    std::shared_ptr<void> slot;
    // A shallow read without an order is a plain read whose children's values are left out.
    const bool plainShallow = q && q->shallow && q->order == Query::Order::None;
    const bool ordered = q && !plainShallow;
    auto small = ordered ? m_store.queryBounded(path, *q, kLargeReadLeaves, kLargeReadBytes)
                         : m_store.getBounded(path, kLargeReadLeaves, kLargeReadBytes);
    if (!small.ok()) return failed(small.status());
    Result<Value> value = Value();
    if (std::optional<Value>& got = small.value()) {
        value = std::move(*got);
    } else {
        // Nothing of a large value is read for an answer that has no body.
        if (options->silent) return ApiAnswer::noContent();
        if (call.head) return streamedHead();
        const std::string reader = call.auth ? "uid " + call.auth->uid : "address " + call.client;
        slot = takeSlot(reader);
        if (!slot) return busyWithLargeReads();
        if (call.answerStream) {
            const Source source = ordered        ? Source::Query
                                  : plainShallow ? Source::ChildKeys
                                                 : Source::Leaves;
            return streamRead(path, call, source, q, options->pretty, now, std::move(slot));
        }
        giveBack.large = true;
        value = q ? m_store.query(path, *q) : m_store.get(path);
    }
    if (!value.ok()) return failed(value.status());
    Value& v = value.value();
    // A large value goes without allocating (its own destructor allocates, which fails when
    // memory is short).
    struct Apart {
        Value& v;
        bool large;
        ~Apart() {
            if (large) dismantle(v);
        }
    } apart{v, giveBack.large};
    if (q && q->shallow) {
        if (v.is_null()) {
            // A shallow read of a leaf answers the leaf itself.
            value = m_store.get(path);
            if (!value.ok()) return failed(value.status());
        }
        if (v.is_object()) {
            for (auto& child : v) child = true;
        }
    }
    const bool wasObject = v.is_object();
    m_rules.filterHidden(path, v, call.auth, view, now);
    nullIfEmptied(v, wasObject);
    if (options->silent) return ApiAnswer::noContent();
    return ApiAnswer::json(v, 200, options->pretty);
}

struct TreeApi::StreamJob {
    Path path;
    Source source = Source::Leaves;
    std::optional<Query> query;
    bool pretty = false;
    std::optional<RuleAuth> auth;
    std::int64_t now = 0;
    std::string before;
    std::string after;
};

ApiAnswer TreeApi::streamRead(const Path& path, const TreeCall& call, Source source,
                              const std::optional<Query>& query, bool pretty, std::int64_t now,
                              std::shared_ptr<void> slot) {
    std::shared_ptr<HttpStream> stream = call.answerStream();
    auto job = std::make_shared<StreamJob>(
        StreamJob{path, source, query, pretty, call.auth, now, call.streamBefore, call.streamAfter});
    const bool taken = m_streamers->submit(
        [this, job, stream, slot = std::move(slot), streamed = call.streamed]() mutable {
            bool whole = false;
            try {
                whole = writeOut(*job, *stream);
            } catch (const std::exception& e) {
                try {  // short of memory, the line may fail too; the stream still ends below
                    if (m_errorLog)
                        m_errorLog(std::string("tree: a streamed read failed: ") + e.what());
                } catch (...) {
                }
            }
            slot.reset();  // written out: the next large read may begin
            if (streamed) {
                streamed(whole);
            } else if (whole) {
                stream->end();
            } else {
                // The head has gone: the answer ends without its last chunk, which the peer
                // sees as an answer cut short.
                stream->fail();
            }
            giveMemoryBack();
        });
    if (!taken) return busyWithLargeReads();
    return streamedHead();  // 200, JSON; the body follows from the job
}

bool TreeApi::writeOut(const StreamJob& job, HttpStream& stream) {
    StoreView view(m_store);
    Rules::Walk root = m_rules.hiddenWalk(job.path, job.auth, view, job.now);
    StreamedText out(stream, m_stopping);
    out.text() = job.before;
    Status s;
    bool whole = true;
    if (job.source == Source::ChildKeys) {
        // Only the keys of the children are read: {"key":true,...}.
        bool any = false;
        s = m_store.scanChildKeys(job.path, [&](std::string_view key) {
            Rules::Walk child;
            if (root.hidesBelow() && root.hides(std::string(key), child)) return true;
            out.text() += any ? ',' : '{';
            any = true;
            if (job.pretty) out.text() += "\n  ";
            appendQuoted(out.text(), key);
            out.text() += job.pretty ? ": true" : ":true";
            return whole = out.pieceDone();
        });
        // A node too large to read whole has children; all of them may be hidden.
        out.text() += any ? (job.pretty ? "\n}" : "}") : "null";
    } else {
        LeafText text(out, std::move(root), job.pretty);
        auto visit = [&](const std::vector<std::string_view>& keys, const Value& leaf) {
            return whole = text.leaf(keys, leaf);
        };
        s = job.source == Source::Query ? m_store.scanQuery(job.path, *job.query, visit)
                                        : m_store.scan(job.path, visit);
        text.finish();
    }
    if (!s.ok()) {
        if (m_errorLog) m_errorLog("tree: a streamed read failed: " + s.message());
        return false;
    }
    if (!whole) return false;
    out.text() += job.after;
    return out.flush();
}

ApiAnswer TreeApi::write(const Path& path, const TreeCall& call) {
    ReadOptions print;
    if (Status s = parsePrint(call, print); !s.ok()) return failed(s);
    const std::int64_t now = m_clock();
    const auto& auth = call.auth;
    // An account's own writes are held to its quota and allowances; a maintainer's are not.
    const bool bounded = m_limits && auth && !auth->maintainer;
    std::optional<TreeStore::Quota> quota;
    if (bounded && m_limits->bounds().quotaBytes > 0)
        quota = TreeStore::Quota{auth->uid, m_limits->bounds().quotaBytes};
    // What the write took from the account's allowances, once the rules granted it (the check
    // may run more than once for one write), and why it was refused when it could not.
    WriteLimits::Cost taken;
    std::int64_t takenAt = 0;
    std::optional<WriteLimits::Refusal> overAllowance;
    // The rules' `now` is the time the store resolved the write's server values, so that a
    // rule can ask for a server timestamp.
    auto check = [&](const TreeView& before, const ResolvedWrite& w) {
        const std::int64_t at = w.nowMs ? w.nowMs : now;
        Status s = m_rules.checkWrite(before, w, auth, at);
        if (!s.ok() || !bounded || !taken.empty()) return s;
        std::vector<std::pair<Path, const Value*>> targets;
        for (const auto& [p, v] : w.writes) targets.emplace_back(p, &v);
        const WriteLimits::Cost cost = WriteLimits::costOf(targets);
        if ((overAllowance = m_limits->take(auth->uid, cost, at)))
            return Status::FailedPrecondition(overAllowance->text);
        taken = cost;
        takenAt = at;
        return s;
    };
    // A write refused past an allowance answers 429; one that took from the allowances and
    // then failed gives it back.
    auto settle = [&](Status s) -> std::optional<ApiAnswer> {
        if (s.ok()) return std::nullopt;
        if (!taken.empty()) m_limits->giveBack(auth->uid, taken, takenAt, m_clock());
        if (overAllowance && s.message() == overAllowance->text) {
            ApiAnswer a = ApiAnswer::error(429, overAllowance->text);
            a.headers.emplace_back("Retry-After", std::to_string(overAllowance->retryAfterSeconds));
            return a;
        }
        return failed(s);
    };
    // A written value as stored, as the writer may see it (where server values were resolved).
    auto stored = [&](const Path& at) {
        auto r = m_store.get(at);
        Value v = r.ok() ? std::move(r).value() : Value();
        StoreView view(m_store);
        m_rules.filterHidden(at, v, auth, view, now);
        return v;
    };

    if (call.method == "DELETE") {
        if (Status s = m_store.remove(path, check); !s.ok()) return failed(s);
        return print.silent ? ApiAnswer::noContent() : ApiAnswer::json(nullptr);
    }

    auto body = parseJsonBody(call.body, call.method == "PATCH");
    if (!body.ok()) return failed(body.status());
    Value& value = body.value();
    auto writeValue = [&]() -> ApiAnswer {
        // The store takes the parsed value over rather than a copy of it; an answer that echoes
        // the value as written is made before, as text, which is far smaller than the value.
        const bool echo = !print.silent && call.method != "POST" && !holdsServerValue(value);
        if (call.method == "PUT" || call.method == "POST") {
            Path target = path;
            std::string key;
            if (call.method == "POST") {
                key = m_pushIds.next();
                target = path.child(key);
            }
            if (Status s = validateWrite(target, value); !s.ok()) return failed(s);
            ApiAnswer answer;
            if (echo) answer.body = dumpJson(value, print.pretty);
            if (auto refused =
                    settle(m_store.set(target, std::move(value), check, quota ? &*quota : nullptr)))
                return *refused;
            if (print.silent) return ApiAnswer::noContent();
            if (call.method == "POST") return ApiAnswer::json(Value{{"name", key}});
            if (echo) return answer;
            return ApiAnswer::json(stored(target), 200, print.pretty);
        }

        // PATCH: every key is a path relative to the request's, set on its own.
        if (!value.is_object()) {
            return failed(
                Status::InvalidArgument("Invalid data; a multi-path update must be a JSON object"));
        }
        UpdateMap updates;
        std::vector<std::pair<Path, std::string>> targets;
        for (auto& [key, v] : value.items()) {
            Path target = path.child(key);
            if (Status s = validateWrite(target, v); !s.ok()) return failed(s);
            targets.emplace_back(target, key);
        }
        std::sort(targets.begin(), targets.end());
        for (std::size_t i = 1; i < targets.size(); ++i) {
            if (targets[i - 1].first.isAncestorOrSame(targets[i].first)) {
                return failed(Status::InvalidArgument(
                    "Invalid data; the update names \"" + targets[i - 1].second + "\" and \"" +
                    targets[i].second + "\", one inside the other; nothing was written"));
            }
        }
        ApiAnswer answer;
        // With server values: the update as sent, its resolved parts read back after. Both
        // go without allocating, on every path (see dismantle()).
        Value written;
        struct Apart {
            UpdateMap& updates;
            Value& written;
            ~Apart() {
                for (auto& [p, v] : updates) dismantle(v);
                dismantle(written);
            }
        } apart{updates, written};
        if (echo) {
            answer.body = dumpJson(value, print.pretty);
        } else if (!print.silent) {
            written = value;
        }
        for (auto& [key, v] : value.items())
            updates.emplace_back(path.child(key).toString(), std::move(v));
        value = Value();
        if (auto refused =
                settle(m_store.update(std::move(updates), check, quota ? &*quota : nullptr)))
            return *refused;
        if (print.silent) return ApiAnswer::noContent();
        if (echo) return answer;
        for (auto& [key, v] : written.items()) {
            if (holdsServerValue(v)) v = stored(path.child(key));
        }
        return ApiAnswer::json(written, 200, print.pretty);
    };
    // Short of memory, this write alone fails, and its value goes without allocating.
    try {
        return writeValue();
    } catch (const std::bad_alloc&) {
        dismantle(value);
        return failed(Status::Unavailable(std::string(kOutOfMemoryMessage)));
    }
}

}  // namespace quorin
