#pragma once
// RestStreams keeps RestDatabase's change streams: one server-sent event stream (one
// connection, one thread that reads it) for each distinct path listened to, shared by every
// subscription of that path; a subscription that joins a stream already open hears the
// stream's current value first. Handlers of all streams run one at a time on one delivery
// thread of their own, so a slow handler never holds a connection's reading.
//
// A dropped or refused connection comes back after a pause that doubles from
// RestOptions::streamRetryMin up to streamRetryMax (with some jitter, so that many apps do
// not come back at once), and its first event is delivered as the fresh whole value. A token
// the server rejects or revokes (auth_revoked) is renewed through the TokenSource once; a
// stream that cannot be renewed, that the rules refuse (cancel, or 401 Permission denied) or
// whose path is refused ends with an Error event. shutdown() ends every stream: no handler
// runs once it has returned, and every thread of its own is joined (unless it is called from
// a handler, whose thread then finishes on its own).
//
// Thread-safe.

#include <memory>
#include <string>

#include "client/database.h"
#include "client/rest/restdatabase.h"
#include "client/rest/resttransport.h"

namespace quorin {

class RestStreams {
public:
    RestStreams(RestOptions options, std::shared_ptr<TokenSource> tokens);
    ~RestStreams();
    RestStreams(const RestStreams&) = delete;
    RestStreams& operator=(const RestStreams&) = delete;

    std::unique_ptr<Subscription> listen(const std::string& path, Database::ChangeHandler handler);
    void shutdown();

    // Connections open or being opened now (one per distinct path listened to).
    std::size_t streamCount() const;

    struct Hub;

private:
    std::shared_ptr<Hub> m_hub;  // shared with the streams' threads and the subscriptions
};

}  // namespace quorin
