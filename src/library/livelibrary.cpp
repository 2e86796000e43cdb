// The library following the database live: each of the user's two small halves is followed
// whole, published into the library's caches on every change, and a change after the first
// value redraws the categories and the open category's scripts as a reload does.
#include "client/change.h"
#include "layout/paths.h"
#include "src/library/library.h"

namespace quorin {

void Library::followLive(const std::optional<User>& u) {
    const std::string uid = u ? u->uid : std::string();
    if (uid == m_live.uid && !m_live.lost->load()) return;
    m_live = LiveFollow();
    m_live.uid = uid;
    if (uid.empty() || !m_services) return;
    Database& db = m_services->database();
    auto half = [&](layout::Half which, Published<Table> Shared::*table,
                    std::atomic<unsigned> Shared::*changes) {
        return follow(db, layout::half(uid, which),
                      [this, weak = std::weak_ptr<Session>(m_session), shared = m_shared,
                       lost = m_live.lost, uid, table, changes,
                       first = true](const Snapshot& node, const ChangeEvent& cause) mutable {
                          if (cause.kind == ChangeEvent::Kind::Error) {
                              lost->store(true);
                              return;
                          }
                          const auto session = weak.lock();
                          const auto user = session ? session->user() : std::nullopt;
                          if (!user || user->uid != uid)
                              return;  // signed out, or another user since
                          ((*shared).*changes).fetch_add(1);
                          ((*shared).*table).publish(tableOf(node));
                          // The first value is what the library's own reload reads as well; what
                          // comes after it was written since, here or elsewhere.
                          if (!first) session->link.post([this] { drawCategories(); });
                          first = false;
                      });
    };
    m_live.own = half(layout::Half::SmallData, &Shared::categoryTable, &Shared::ownChanges);
    m_live.defaults =
        half(layout::Half::SmallDefault, &Shared::defaultCategoryTable, &Shared::defaultChanges);
}

}  // namespace quorin
