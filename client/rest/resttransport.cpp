/*
 * Runs HTTP exchanges on worker threads, each with a connection of its own that is kept open
 * between requests. post() queues a job in the shared State, runWorker() takes jobs in order and
 * calls either their work or their cancel, and exchangeOn() does the exchange and words its
 * failures. exchangeNow() skips the queue and blocks its caller on a separate connection.
 * shutdown() must raise the stopping flag before it breaks the connections, because that flag is
 * what turns a broken exchange into Cancelled.
 */
#include "client/rest/resttransport.h"

#include <httplib.h>
#include <openssl/x509_vfy.h>
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace quorin {

// Encodes byte by byte, and encodes "/" and "." too: "a/b.c" becomes "a%2Fb%2Ec". A path must
// therefore be encoded one key at a time, or its separators are lost.
std::string percentEncode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // The bytes must be unsigned: a negative char from UTF-8 text would index outside `hex` below.
    for (unsigned char c : text) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

namespace {

sigset_t onlySigpipe() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    return pipe;
}

}  // namespace

// Blocks SIGPIPE for the calling thread, so that writing to a connection the peer has closed fails
// with an error instead of ending the process. It also notes whether a SIGPIPE was already
// waiting, since that one is not ours to swallow.
SigpipeBlocked::SigpipeBlocked() {
    const sigset_t pipe = onlySigpipe();
    pthread_sigmask(SIG_BLOCK, &pipe, &m_old);
    sigset_t pending;
    sigpending(&pending);
    m_wasPending = sigismember(&pending, SIGPIPE) == 1;
}

// A SIGPIPE raised meanwhile is still pending and would strike as soon as the old mask returns, so
// it is consumed first. This has to run on the thread that ran the constructor, as the mask
// belongs to that thread.
SigpipeBlocked::~SigpipeBlocked() {
    sigset_t pending;
    sigpending(&pending);
    if (!m_wasPending && sigismember(&pending, SIGPIPE) == 1) {
        const sigset_t pipe = onlySigpipe();
        const timespec now{0, 0};
        // The zero timeout makes this a poll: it retries only when another signal interrupts it,
        // and ends if the SIGPIPE is already gone.
        while (sigtimedwait(&pipe, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
}

// Owned jointly by the transport and its workers, so a worker that outlives the transport still
// has its queue and options. `mutex` guards `jobs`, `stopping` and `threads`; `clients` is filled
// in the constructor and only read afterwards.
struct RestTransport::State {
    struct Job {
        Work work;
        Cancel cancel;
    };
    explicit State(RestOptions o) : options(std::move(o)) {}

    const RestOptions options;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    bool stopping = false;
    std::vector<std::shared_ptr<httplib::Client>> clients;  // one per worker, for stop()
    std::vector<std::thread> threads;
    std::mutex nowMutex;
    std::shared_ptr<httplib::Client> nowClient;  // the connection of exchangeNow()

    bool isStopping() const {
        std::lock_guard lock(mutex);
        return stopping;
    }
};

namespace {

using State = RestTransport::State;

// The timeout bounds connecting, each read and each write separately, so a whole exchange can take
// longer than `o.timeout`.
std::shared_ptr<httplib::Client> makeClient(const RestOptions& o) {
    auto c = std::make_shared<httplib::Client>(o.baseUrl);
    c->set_keep_alive(true);
    c->set_connection_timeout(o.timeout);
    c->set_read_timeout(o.timeout);
    c->set_write_timeout(o.timeout);
    c->set_tcp_nodelay(true);
    if (!o.caCertFile.empty()) c->set_ca_cert_path(o.caCertFile.c_str());
    return c;
}

// Whole seconds read as seconds, the rest as milliseconds: 10000 gives "10 s", 1500 gives "1500
// ms".
std::string seconds(std::chrono::milliseconds ms) {
    if (ms.count() % 1000 == 0) return std::to_string(ms.count() / 1000) + " s";
    return std::to_string(ms.count()) + " ms";
}

// Why the server's certificate was not trusted, in words that say what to do about it.
std::string certificateProblem(long verifyResult, const RestOptions& o) {
    // The chain was good; the library's own check of the host name failed.
    if (verifyResult == X509_V_OK)
        return "the certificate of " + o.baseUrl + " is not trusted: it was made for another "
               "name than the one in the server address";
    const std::string why = X509_verify_cert_error_string(verifyResult);
    // OpenSSL's own reason is part of the text from the start, so codes the switch does not list
    // still explain themselves.
    std::string what = "the certificate of " + o.baseUrl + " is not trusted (" + why + ")";
    switch (verifyResult) {
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
            what += o.caCertFile.empty()
                        ? ": no known certificate authority signed it; give the app your "
                          "studio's certificate authority file"
                        : ": the certificate authority in " + o.caCertFile + " did not sign it";
            break;
        case X509_V_ERR_CERT_HAS_EXPIRED:
        case X509_V_ERR_CERT_NOT_YET_VALID:
            what += ": check the server's certificate dates and this computer's clock";
            break;
        case X509_V_ERR_HOSTNAME_MISMATCH:
            what += ": it was made for another name than the one in the server address";
            break;
        default:
            break;
    }
    return what;
}

// Any HTTP answer, a 404 or 500 included, is a successful result here; a Status is returned only
// when no answer was obtained.
Result<RestReply> exchangeOn(httplib::Client& client, const State& state, const RestRequest& r) {
    const RestOptions& o = state.options;
    httplib::Request req;
    req.method = r.method;
    req.path = r.target;
    req.body = r.body;
    for (const auto& [k, v] : r.headers) req.set_header(k, v);
    if (!r.body.empty() || r.method == "PUT" || r.method == "PATCH" || r.method == "POST") {
        req.set_header("Content-Type", r.contentType);
    }
    // Stopping a client breaks only the connection it has open, so a request begun after that
    // would connect anew; this check turns it away.
    if (state.isStopping()) return Status::Cancelled();
    auto started = std::chrono::steady_clock::now();
    httplib::Result res = [&] {
        SigpipeBlocked quiet;
        return client.send(req);
    }();
    if (res) return RestReply{res->status, std::move(res->body)};
    // An exchange broken off by shutdown() fails like any dropped connection, so the flag is
    // looked at before the error is.
    if (state.isStopping() || res.error() == httplib::Error::Canceled) return Status::Cancelled();
    auto elapsed = std::chrono::steady_clock::now() - started;
    switch (res.error()) {
        case httplib::Error::Connection:
            return Status::Unavailable("cannot connect to " + o.baseUrl);
        case httplib::Error::ConnectionTimeout:
            return Status::Unavailable(o.baseUrl + " did not accept a connection within " +
                                       seconds(o.timeout));
        case httplib::Error::Write:
            return Status::Unavailable("the connection to " + o.baseUrl +
                                       " broke while the request was sent");
        case httplib::Error::Read:
            // The library reports a timeout and a dropped connection alike as Read, so the time
            // spent tells them apart. With a 10 s timeout, a failure after 9 s or more counts as
            // no answer, one after 3 s as a broken connection.
            if (elapsed >= o.timeout * 9 / 10) {
                return Status::Unavailable(o.baseUrl + " did not answer within " +
                                           seconds(o.timeout));
            }
            return Status::Unavailable("the connection to " + o.baseUrl +
                                       " broke before the answer");
        case httplib::Error::SSLServerVerification:
            return Status::Unavailable(certificateProblem(client.get_openssl_verify_result(),
                                                          o));
        case httplib::Error::SSLLoadingCerts:
            return Status::Unavailable(
                o.caCertFile.empty()
                    ? "the system's certificate authorities cannot be loaded"
                    : "the certificate authority file " + o.caCertFile +
                          " cannot be read or holds no certificate");
        case httplib::Error::SSLConnection:
            return Status::Unavailable("TLS with " + o.baseUrl +
                                       " failed: " + httplib::to_string(res.error()));
        default:
            return Status::Unavailable(o.baseUrl + ": " + httplib::to_string(res.error()));
    }
}

// Borrows both references; runWorker() holds the shared pointers that keep them alive for as long
// as the channel exists.
class WorkerChannel : public RestTransport::Channel {
public:
    WorkerChannel(httplib::Client& client, const State& state) : m_client(client), m_state(state) {}
    Result<RestReply> exchange(const RestRequest& request) override {
        return exchangeOn(m_client, m_state, request);
    }

private:
    httplib::Client& m_client;
    const State& m_state;
};

void runWorker(std::shared_ptr<State> state, std::shared_ptr<httplib::Client> client) {
    WorkerChannel channel(*client, *state);
    for (;;) {
        State::Job job;
        bool cancelled;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return state->stopping || !state->jobs.empty(); });
            // Stopping alone does not end the worker: it leaves only once the queue is empty, so
            // every job still waiting gets its cancel call.
            if (state->jobs.empty()) return;
            job = std::move(state->jobs.front());
            state->jobs.pop_front();
            cancelled = state->stopping;
        }
        // Callbacks run with the mutex released, because they may post() again, which takes the
        // same mutex.
        if (cancelled) {
            if (job.cancel) job.cancel();
        } else {
            job.work(channel);
        }
    }
}

}  // namespace

RestTransport::RestTransport(RestOptions options)
    : m_state(std::make_shared<State>(std::move(options))) {
    // Zero or a negative number of workers still gives one; with none, posted jobs would never
    // complete.
    int n = std::max(1, m_state->options.workers);
    std::lock_guard lock(m_state->mutex);
    for (int i = 0; i < n; ++i) {
        auto client = makeClient(m_state->options);
        m_state->clients.push_back(client);
        m_state->threads.emplace_back(runWorker, m_state, client);
    }
    m_state->nowClient = makeClient(m_state->options);
}

RestTransport::~RestTransport() {
    shutdown();
}

const RestOptions& RestTransport::options() const {
    return m_state->options;
}

bool RestTransport::stopping() const {
    return m_state->isStopping();
}

// Exactly one of `work` and `cancel` is called for each job. `work` may still start just before a
// shutdown, and then its exchange() returns Cancelled.
void RestTransport::post(Work work, Cancel cancel) {
    {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->stopping) {
            m_state->jobs.push_back({std::move(work), std::move(cancel)});
            m_state->wake.notify_one();
            return;
        }
    }
    // Already shut down: the request still completes exactly once, and off the caller.
    std::thread([cancel = std::move(cancel)] {
        if (cancel) cancel();
    }).detach();
}

void RestTransport::send(RestRequest request, std::function<void(Result<RestReply>)> done) {
    auto shared = std::make_shared<std::function<void(Result<RestReply>)>>(std::move(done));
    post([request = std::move(request), shared](Channel& ch) { (*shared)(ch.exchange(request)); },
         [shared] { (*shared)(Status::Cancelled()); });
}

// Callers take turns on the one connection. One that was still waiting for its turn when
// shutdown() came is caught by the check in exchangeOn().
Result<RestReply> RestTransport::exchangeNow(const RestRequest& request) {
    if (m_state->isStopping()) return Status::Cancelled();
    std::lock_guard lock(m_state->nowMutex);
    return exchangeOn(*m_state->nowClient, *m_state, request);
}

void RestTransport::shutdown() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        // Taking the threads out lets the joins happen without the mutex, which the workers need
        // to drain the queue. A later call finds the list empty and joins nothing.
        threads.swap(m_state->threads);
    }
    m_state->wake.notify_all();
    // Abort exchanges in flight; their work sees the stop and completes as Cancelled.
    for (auto& c : m_state->clients) c->stop();
    // Done without `nowMutex`: a running exchangeNow() holds it until its exchange ends, so taking
    // it here would wait for the very request this is meant to break off.
    m_state->nowClient->stop();
    for (auto& t : threads) {
        // A completion may drop the last owner of its transport; that worker then finishes
        // the queue on its own, holding the shared state.
        if (t.get_id() == std::this_thread::get_id()) {
            // A thread cannot join itself, and destroying a std::thread that is still joinable
            // ends the process.
            t.detach();
        } else {
            t.join();
        }
    }
}

}  // namespace quorin
