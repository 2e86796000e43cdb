#pragma once
// Jobs is the feature of the jobs board: the board's rows on the jobs tab (refresh step 14),
// a posting's panel with its apply button and the shared count of apply taps, and the form
// that posts a new offer. All postings live in one shared node; nobody edits or removes one.
// Interface thread only; completions capture this feature's shared state and the Session.

#include <QLoggingCategory>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <functional>
#include <memory>

#include "src/core/appcontext.h"
#include "src/core/sharedcache.h"

namespace quorin {

Q_DECLARE_LOGGING_CATEGORY(lcJobs)  // quorin.jobs: this feature's debug lines

// The board's spacing: rows of height h, the container 3h + 1.6h per row.
namespace jobslayout {
inline constexpr double kRowHeight = 55;
inline double containerHeight(int rows, double h) {
    return 3 * h + (h * rows) * 1.6;
}
}  // namespace jobslayout

class Jobs : public Feature {
public:
    explicit Jobs(AppContext& ctx);

    void registerSteps(RefreshLoop& loop) override;  // step 14

    void updateJobs();
    void addJob();
    void openJobPanel(const QString& id, const QString& title, const QString& content,
                      const QString& company, const QString& location, const QString& rate,
                      const QString& website);
    void increaseJobCount(const QString& website);
    void closeNewJobPanel();

    struct Shared {
        CheckFlag checkJobs{"checkJobs"};
        Published<Table> jobsDict;
    };
    Shared& shared() { return *m_shared; }

private:
    Status stepJobs();  // 14
    QQuickItem* panel();
    Status makeRow(QQuickItem* list, const Snapshot& job, double& h);
    void posted(const Status& outcome);

    AppContext& m_ctx;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    QPointer<QQuickItem> m_panel;
    std::function<void()> m_applyAction;
};

}  // namespace quorin
