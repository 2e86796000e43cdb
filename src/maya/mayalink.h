#pragma once
// MayaLink is the feature that runs scripts in Maya: the three ways a run starts (the user's
// own library, another player's public scripts, the maker's shared set), refresh step 18 that
// hands ready scripts to the channel (Client), the counters every run adds to, and the
// connect panel with its stored address and port.
//
// Entry operations, the connect panel and step 18 run on the interface thread. A run takes
// its place in the queue of runs when it is started; the script read completes on a worker
// thread and fills that place; step 18 sends the ready runs at the head of the queue in the
// order they were started, so every tap reaches Maya, in order, however the reads complete.
// Counter operations may be called from any thread; they only start database requests.

#include <QLoggingCategory>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "src/core/appcontext.h"
#include "src/core/sharedcache.h"

namespace quorin {

Q_DECLARE_LOGGING_CATEGORY(lcMaya)  // this feature's debug lines

class MayaLink : public Feature {
public:
    explicit MayaLink(AppContext& ctx);

    void registerSteps(RefreshLoop& loop) override;  // step 18

    void executeScriptToMaya(const QString& script, const QString& category,
                             const QString& userData);
    void executePublicScriptToMaya(const QString& playerID, const QString& category,
                                   const QString& script);
    void executePrimesetScriptToMaya(const QString& script);
    void increaseScore(int scoreNumber);
    void increaseClicks();
    void increasePublicClicks();
    void increaseScriptCounter(const QString& category, const QString& script);
    void increasePublicScriptCounter(const QString& playerID, const QString& category,
                                     const QString& script);
    void increasePrimesetScriptCounter(const QString& script);
    void openConnectPanel();
    void closeConnectPanel();
    void connectToMaya();

    // The runs started and not yet sent, shared with the read completions.
    class Runs {
    public:
        CheckFlag checkScriptCommand{"checkScriptCommand"};

        // A new run's place at the end of the queue, for the script called `name`.
        std::uint64_t reserve(std::string name = {});
        // The script of run `id` is ready: its kind (with the separator) and command text.
        void fill(std::uint64_t id, std::string head, std::string text);
        // Run `id` ends without a script (a failed read, a record without a command).
        void drop(std::uint64_t id);
        struct ReadyRun {
            std::string name;
            std::string head;  // the kind and the separator
            std::string text;
        };
        // Takes the ready runs at the head of the queue, in the order they were started.
        std::deque<ReadyRun> takeReady();
        std::size_t pending() const;

    private:
        struct Run {
            std::uint64_t id;
            enum class State { Waiting, Ready, Dropped } state = State::Waiting;
            std::string name;
            std::string head;
            std::string text;
        };
        mutable std::mutex m_mutex;
        std::deque<Run> m_runs;    // guarded by m_mutex
        std::uint64_t m_next = 1;  // guarded by m_mutex
    };
    Runs& runs() { return *m_runs; }

private:
    Status stepScriptCommand();  // 18
    using CountRun = std::function<void()>;
    void fetchScript(const std::string& path, const std::string& name, CountRun count);

    AppContext& m_ctx;
    std::shared_ptr<Runs> m_runs = std::make_shared<Runs>();
};

}  // namespace quorin
