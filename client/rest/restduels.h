#pragma once
// RestDuels is the DuelService of quorin-server: POST /v1/duels:start and /v1/duels:finish
// with the signed-in user's ID token. Thread-safe; completions run on its transport's worker.

#include <memory>

#include "client/duels.h"
#include "client/rest/restdatabase.h"
#include "client/rest/resttransport.h"

namespace quorin {

class RestDuels : public DuelService {
public:
    RestDuels(RestOptions options, std::shared_ptr<TokenSource> tokens);
    ~RestDuels() override;

    void shutdown() override;
    void start(const std::string& opponent, StartDone done) override;
    void finish(const std::string& duelId, const std::vector<game::Choice>& choices,
                game::Outcome claimed, FinishDone done) override;

private:
    // One call with the token in its body; the answer's JSON or the dialect's error.
    void call(const std::string& action, Value body, std::function<void(Result<Value>)> done);

    std::shared_ptr<TokenSource> m_tokens;
    RestTransport m_transport;
};

}  // namespace quorin
