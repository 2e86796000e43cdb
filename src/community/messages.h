#pragma once
// Messages is the feature of the inbox: the notification count and its two badges (refresh
// step 11), the inbox rows of the messages tab (step 15), the open-message panel with its
// featured action, marking a message read and deleting it. Messages arrive from the
// maintainers' announcements (quorin-admin); the app composes none. Interface thread only;
// completions run on the database's threads, capture this feature's shared state and the
// Session (never the feature), and reach the screen only through flags.

#include <QLoggingCategory>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/database.h"
#include "src/core/appcontext.h"
#include "src/core/sharedcache.h"

namespace quorin {

Q_DECLARE_LOGGING_CATEGORY(lcMessages)  // quorin.messages: this feature's debug lines

// The inbox's spacing: rows of height h, the container 3h + 1.4h per row.
namespace inboxlayout {
inline constexpr double kRowHeight = 55;
inline double containerHeight(int rows, double h) {
    return 3 * h + (h * rows) * 1.4;
}
inline constexpr int kInboxRows = 20;  // rows listed, unread first
inline constexpr int kCounted = 20;    // the most recent messages the badges count
}  // namespace inboxlayout

class Messages : public Feature {
public:
    explicit Messages(AppContext& ctx);

    void registerSteps(RefreshLoop& loop) override;  // steps 11 and 15
    void teardown() override;

    void getMessages();
    void getNotifications();
    // `image` is the row's envelope picture, greyed at once.
    void openMessagePanel(const QString& id, QObject* image, const QString& subject,
                          const QString& content, const QString& sender, const QString& date,
                          const QString& featuredText, const QString& featuredWarrior,
                          const QString& featuredWebsite, const QString& featuredWarriorName,
                          const QString& newTool);
    void deleteMessage(const QString& id);
    void closeMessagePanel();

    struct Shared {
        CheckFlag checkMessages{"checkMessages"};
        // Never lowered once raised: the badges are rewritten in every frame that runs.
        CheckFlag checkNotifications{"checkNotifications"};
        Published<Table> messagesDict;
        std::atomic<int> notificationCounter{0};
    };
    Shared& shared() { return *m_shared; }

    // Whether a change of an inbox brings a new message (its record or its subject), rather
    // than a read flag or a removal.
    static bool bringsMessage(const ChangeEvent& e);

private:
    Status stepNotifications();  // 11
    Status stepMessages();       // 15
    QQuickItem* panel();
    Status makeRow(QQuickItem* list, const Snapshot& message, double& h);
    void followInbox(const std::optional<User>& u);

    AppContext& m_ctx;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    QPointer<QQuickItem> m_panel;
    // The panel's buttons are bound once; these say what a tap does now.
    std::function<void()> m_featuredAction;
    std::function<void()> m_deleteAction;
    // The change stream of the signed-in user's inbox: a message that arrives counts again.
    std::unique_ptr<Subscription> m_inboxStream;
    std::string m_followedUid;
};

}  // namespace quorin
