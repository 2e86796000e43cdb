// RestDatabase's change streams: one server-sent event stream per distinct path, read on a
// thread of its own, its events handed to one delivery thread.
#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "client/change.h"
#include "client/listening_internal.h"
#include "client/rest/eventstream_internal.h"
#include "client/rest/reststreams_internal.h"
#include "tree/path.h"

namespace quorin {

using listening::Gate;

namespace {

ChangeEvent errorEvent(Status s) {
    ChangeEvent e;
    e.kind = ChangeEvent::Kind::Error;
    e.error = std::move(s);
    return e;
}

// Events on their way to the handlers that were listening when they arrived.
struct Delivery {
    std::shared_ptr<const ChangeEvent> event;
    std::vector<std::shared_ptr<Gate>> to;
};

// One stream: its subscriptions, the node as its events built it, and the connection that is
// being read now (so that it can be stopped).
struct Stream {
    explicit Stream(std::string p) : path(std::move(p)), target(restJsonPath(path)) {}
    const std::string path;    // "/a/b"
    const std::string target;  // "/a/b.json"

    std::atomic<bool> stopFlag{false};  // also read where the connection's socket is made
    std::mutex mutex;
    std::condition_variable wake;              // ends a pause early
    std::vector<std::shared_ptr<Gate>> gates;  // guarded by mutex
    std::optional<Value> value;                // guarded by mutex; none before the first event
    bool finished = false;                     // guarded by mutex: the thread has ended
    httplib::Client* client = nullptr;         // guarded by mutex: the connection read now

    // Under `mutex`: no more connections; the one being read is broken off.
    void stopLocked() {
        stopFlag.store(true);
        if (client) client->stop();
        wake.notify_all();
    }
    bool attach(httplib::Client* c) {
        std::lock_guard lock(mutex);
        if (stopFlag.load()) return false;
        client = c;
        return true;
    }
    void detach() {
        std::lock_guard lock(mutex);
        client = nullptr;
    }
    // Waits `pause` unless stopped first; false when stopped.
    bool pauseFor(std::chrono::milliseconds pause) {
        std::unique_lock lock(mutex);
        return !wake.wait_for(lock, pause, [this] { return stopFlag.load(); });
    }
};

}  // namespace

struct RestStreams::Hub {
    Hub(RestOptions o, std::shared_ptr<TokenSource> t)
        : options(std::move(o)), tokens(std::move(t)) {}

    const RestOptions options;
    const std::shared_ptr<TokenSource> tokens;

    mutable std::mutex mutex;
    bool stopping = false;                                   // guarded by mutex
    std::map<std::string, std::shared_ptr<Stream>> streams;  // guarded by mutex: open, by path
    struct Reader {
        std::shared_ptr<Stream> stream;
        std::thread thread;
    };
    std::vector<Reader> readers;  // guarded by mutex: every thread not yet joined
    std::thread deliverer;        // guarded by mutex; started with the first stream

    std::mutex queueMutex;
    std::condition_variable queueWake;
    std::deque<Delivery> queue;              // guarded by queueMutex
    std::atomic<bool> deliveryEnded{false};  // shut down: nothing more is delivered

    void post(Delivery d) {
        if (d.to.empty()) return;
        {
            std::lock_guard lock(queueMutex);
            if (deliveryEnded.load()) return;
            queue.push_back(std::move(d));
        }
        queueWake.notify_one();
    }

    void deliver() {
        for (;;) {
            Delivery d;
            {
                std::unique_lock lock(queueMutex);
                queueWake.wait(lock, [this] { return deliveryEnded.load() || !queue.empty(); });
                if (deliveryEnded.load()) return;
                d = std::move(queue.front());
                queue.pop_front();
            }
            for (const auto& gate : d.to) {
                if (deliveryEnded.load()) return;
                gate->deliver(*d.event);
            }
        }
    }

    // Under the stream's lock: the node follows the event, and the stream's listeners hear it.
    void publishLocked(Stream& s, ChangeEvent e) {
        if (e.kind == ChangeEvent::Kind::Value) {
            s.value = e.data;
        } else {
            if (!s.value) s.value = Value();
            applyChange(*s.value, e);
        }
        post({std::make_shared<const ChangeEvent>(std::move(e)), s.gates});
    }

    // The stream ends for good with `why`: its listeners hear it, later listeners of the path
    // get a stream of their own.
    void finish(const std::shared_ptr<Stream>& s, Status why) {
        {
            std::lock_guard lock(mutex);
            auto it = streams.find(s->path);
            if (it != streams.end() && it->second == s) streams.erase(it);
        }
        std::lock_guard lock(s->mutex);
        s->stopLocked();
        post({std::make_shared<const ChangeEvent>(errorEvent(std::move(why))), s->gates});
        s->gates.clear();
    }

    // A subscription leaves its stream; the last one to leave stops it.
    void leave(const std::shared_ptr<Stream>& s, const std::shared_ptr<Gate>& gate) {
        std::lock_guard lock(mutex);
        std::lock_guard slock(s->mutex);
        std::erase(s->gates, gate);
        if (!s->gates.empty() || s->stopFlag.load()) return;
        s->stopLocked();
        auto it = streams.find(s->path);
        if (it != streams.end() && it->second == s) streams.erase(it);
    }

    // Under `mutex`: joins the threads of streams that have ended.
    void reapLocked() {
        std::erase_if(readers, [](Reader& r) {
            bool done;
            {
                std::lock_guard lock(r.stream->mutex);
                done = r.stream->finished;
            }
            if (done) r.thread.join();
            return done;
        });
    }
};

namespace {

using Hub = RestStreams::Hub;

// How one connection of a stream ended.
struct Attempt {
    enum class End {
        Stopped,        // no listener left, or shut down
        Lost,           // dropped, not reached, or a passing failure: open it again later
        TokenRejected,  // the token expired or was revoked: renew it and open again at once
        Refused,        // for good: `status` says why
    };
    End end = End::Lost;
    Status status;
    bool gotValue = false;  // the connection delivered the node's value
};

bool isEventStream(const std::string& contentType) {
    return contentType.rfind("text/event-stream", 0) == 0;
}

// The text an event carries (cancel's reason), when it is a JSON string.
std::string eventText(const std::string& data) {
    Value v = Value::parse(data, nullptr, false);
    return v.is_string() ? v.get<std::string>() : std::string();
}

Attempt readOnce(Hub& hub, Stream& s, const std::optional<std::string>& token) {
    const RestOptions& o = hub.options;
    httplib::Client client(o.baseUrl);
    client.set_keep_alive(false);
    client.set_connection_timeout(o.timeout);
    client.set_write_timeout(o.timeout);
    client.set_read_timeout(o.streamIdleTimeout);
    client.set_tcp_nodelay(true);
    if (!o.caCertFile.empty()) client.set_ca_cert_path(o.caCertFile.c_str());
    // A stop that came before the socket existed breaks it as soon as it is made.
    client.set_socket_options([&s](socket_t fd) {
        if (s.stopFlag.load()) ::shutdown(fd, SHUT_RDWR);
    });
    httplib::Headers headers{{"Accept", "text/event-stream"}, {"Cache-Control", "no-cache"}};
    if (token) headers.emplace("Authorization", "Bearer " + *token);

    Attempt a;
    if (!s.attach(&client)) return {Attempt::End::Stopped};
    int status = 0;
    bool streaming = false;
    bool closing = false;  // an event ended this connection
    bool first = true;
    std::string body;  // an answer that is no stream, kept for its error text
    EventStreamParser parser(o.streamEventLimit);
    auto onEvent = [&](const std::string& name, const std::string& data) {
        if (closing) return;
        if (name == "put" || name == "patch") {
            Value v = Value::parse(data, nullptr, false);
            const bool wellFormed =
                v.is_object() && v.contains("path") && v["path"].is_string() && v.contains("data");
            // The node's value comes first; anything else means the stream is not one of ours:
            // it is read again from the start.
            if (!wellFormed || (first && (name != "put" || v["path"] != "/"))) {
                closing = true;
                a.end = Attempt::End::Lost;
                return;
            }
            ChangeEvent e;
            e.kind = first ? ChangeEvent::Kind::Value
                           : (name == "put" ? ChangeEvent::Kind::Put : ChangeEvent::Kind::Patch);
            e.path = v["path"].get<std::string>();
            e.data = std::move(v["data"]);
            first = false;
            a.gotValue = true;
            std::lock_guard lock(s.mutex);
            if (!s.stopFlag.load()) hub.publishLocked(s, std::move(e));
        } else if (name == "cancel") {
            closing = true;
            a.end = Attempt::End::Refused;
            const std::string why = eventText(data);
            a.status = Status::PermissionDenied(why.empty() ? "Permission denied" : why);
        } else if (name == "auth_revoked") {
            closing = true;
            a.end = Attempt::End::TokenRejected;
            a.status = Status::Unauthenticated(eventText(data));
        }
        // keep-alive, and events these streams do not know, change nothing.
    };
    bool tooLarge = false;
    httplib::Result res = [&] {
        SigpipeBlocked quiet;
        return client.Get(
            s.target, headers,
            [&](const httplib::Response& r) {
                status = r.status;
                streaming = status == 200 && isEventStream(r.get_header_value("Content-Type"));
                return true;
            },
            [&](const char* data, std::size_t n) {
                if (!streaming) {
                    if (body.size() < 65536) body.append(data, std::min(n, 65536 - body.size()));
                    return true;
                }
                if (!parser.feed(std::string_view(data, n), onEvent)) {
                    tooLarge = true;
                    return false;
                }
                return !closing && !s.stopFlag.load();
            });
    }();
    s.detach();
    if (s.stopFlag.load()) return {Attempt::End::Stopped};
    if (tooLarge) {
        a.end = Attempt::End::Refused;
        a.status = Status::FailedPrecondition("an event of the change stream of " + s.path +
                                              " is larger than " +
                                              std::to_string(o.streamEventLimit) + " bytes");
        return a;
    }
    if (closing || !res) return a;  // an event ended it, or the connection failed or dropped
    if (streaming) return a;        // the server ended the stream: open it again
    if (status == 200) {
        a.end = Attempt::End::Refused;
        a.status = Status::FailedPrecondition(o.baseUrl + " answers no change streams");
        return a;
    }
    const Status err = restDatabaseError(status, body);
    switch (err.code()) {
        case Status::Code::Unauthenticated:
            a.end = Attempt::End::TokenRejected;
            break;
        case Status::Code::InvalidArgument:
        case Status::Code::PermissionDenied:
        case Status::Code::NotFound:
        case Status::Code::FailedPrecondition:
            a.end = Attempt::End::Refused;
            break;
        default:  // busy or failing now: later
            a.end = Attempt::End::Lost;
            break;
    }
    a.status = err;
    return a;
}

bool passing(const Status& s) {
    return s.code() == Status::Code::Unavailable || s.code() == Status::Code::Internal ||
           s.code() == Status::Code::Cancelled;
}

void runStream(std::shared_ptr<Hub> hub, std::shared_ptr<Stream> s) {
    const RestOptions& o = hub->options;
    std::minstd_rand random(std::random_device{}());
    auto backoff = o.streamRetryMin;
    // A pause of about `backoff` (0.75 to 1.25 of it), and the next one twice as long.
    auto pause = [&] {
        std::uniform_real_distribution<double> jitter(0.75, 1.25);
        const auto wait = std::chrono::milliseconds(
            static_cast<std::int64_t>(static_cast<double>(backoff.count()) * jitter(random)));
        backoff = std::min(backoff * 2, std::max(o.streamRetryMax, o.streamRetryMin));
        return s->pauseFor(wait);
    };
    bool renew = false;    // ask the token source for a new token
    bool renewed = false;  // a renewed token was tried and nothing came since
    bool hadToken = false;
    for (;;) {
        if (s->stopFlag.load()) break;
        std::optional<std::string> token;
        if (hub->tokens) {
            auto t = hub->tokens->idToken(renew);
            if (!t.ok()) {
                if (passing(t.status())) {
                    if (!pause()) break;
                    continue;
                }
                hub->finish(s, Status::Unauthenticated(t.status().message()));
                break;
            }
            token = t.value();
        }
        if (renew && hadToken && !token) {
            hub->finish(s, Status::Unauthenticated("the sign-in has ended"));
            break;
        }
        renew = false;
        hadToken = token.has_value();
        const Attempt a = readOnce(*hub, *s, token);
        if (a.gotValue) {
            backoff = o.streamRetryMin;
            renewed = false;
        }
        if (a.end == Attempt::End::Stopped) break;
        if (a.end == Attempt::End::Refused) {
            hub->finish(s, a.status);
            break;
        }
        if (a.end == Attempt::End::TokenRejected) {
            if (token && !renewed) {
                renew = renewed = true;
                continue;
            }
            hub->finish(s, a.status.ok() || a.status.message().empty()
                               ? Status::Unauthenticated("the sign-in has ended")
                               : a.status);
            break;
        }
        if (!pause()) break;
    }
    std::lock_guard lock(s->mutex);
    s->finished = true;
}

}  // namespace

RestStreams::RestStreams(RestOptions options, std::shared_ptr<TokenSource> tokens)
    : m_hub(std::make_shared<Hub>(std::move(options), std::move(tokens))) {}

RestStreams::~RestStreams() {
    shutdown();
}

std::unique_ptr<Subscription> RestStreams::listen(const std::string& path,
                                                  Database::ChangeHandler handler) {
    auto gate = std::make_shared<Gate>(std::move(handler));
    const Path p = Path::parse(path);
    const std::string key = p.toString();
    std::lock_guard lock(m_hub->mutex);
    if (m_hub->stopping) return std::make_unique<listening::GateSubscription>(gate, nullptr);
    m_hub->reapLocked();
    if (!m_hub->deliverer.joinable())
        m_hub->deliverer = std::thread([hub = m_hub] { hub->deliver(); });
    if (Status valid = validatePath(p); !valid.ok()) {
        m_hub->post({std::make_shared<const ChangeEvent>(errorEvent(valid)), {gate}});
        return std::make_unique<listening::GateSubscription>(gate, nullptr);
    }
    std::shared_ptr<Stream>& s = m_hub->streams[key];
    const bool fresh = !s;
    if (fresh) s = std::make_shared<Stream>(key);
    {
        std::lock_guard slock(s->mutex);
        s->gates.push_back(gate);
        // Joining a stream that has its value: that value first, then what follows it.
        if (s->value) {
            ChangeEvent e;
            e.data = *s->value;
            m_hub->post({std::make_shared<const ChangeEvent>(std::move(e)), {gate}});
        }
    }
    if (fresh) m_hub->readers.push_back({s, std::thread(runStream, m_hub, s)});
    std::weak_ptr<Hub> weakHub = m_hub;
    std::weak_ptr<Stream> weakStream = s;
    return std::make_unique<listening::GateSubscription>(gate, [weakHub, weakStream, gate] {
        auto hub = weakHub.lock();
        auto stream = weakStream.lock();
        if (hub && stream) hub->leave(stream, gate);
    });
}

std::size_t RestStreams::streamCount() const {
    std::lock_guard lock(m_hub->mutex);
    return m_hub->streams.size();
}

void RestStreams::shutdown() {
    std::vector<Hub::Reader> readers;
    std::thread deliverer;
    {
        std::lock_guard lock(m_hub->mutex);
        m_hub->stopping = true;
        m_hub->streams.clear();
        readers.swap(m_hub->readers);
        deliverer.swap(m_hub->deliverer);
        for (auto& r : readers) {
            std::lock_guard slock(r.stream->mutex);
            r.stream->stopLocked();
        }
    }
    {
        std::lock_guard lock(m_hub->queueMutex);
        m_hub->deliveryEnded.store(true);
        m_hub->queue.clear();
    }
    m_hub->queueWake.notify_all();
    // From a handler, the delivery thread finishes on its own once the handler returns.
    if (deliverer.joinable()) {
        if (deliverer.get_id() == std::this_thread::get_id()) {
            deliverer.detach();
        } else {
            deliverer.join();
        }
    }
    for (auto& r : readers) r.thread.join();
}

}  // namespace quorin
