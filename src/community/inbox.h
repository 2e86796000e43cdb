#pragma once
// The inbox: the signed-in player's messages, which arrive from the maintainers'
// announcements (quorin-admin); the app composes none. Inbox is what the messages tab, the
// open-message panel and the two badges bind to: the rows (MessagesModel, unread first), the
// unread count of the most recent messages, the message open on the panel with its featured
// action. The count runs 10 s after the app starts and every 30 minutes, at every sign-in,
// when a message is closed, and at once when the inbox's change stream brings a message.
// Interface thread only; the database's completions and the stream's events run on its
// threads and hand their whole result to the interface thread through the session's link.

#include <QtQml/qqmlregistration.h>

#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <string>
#include <vector>

#include "src/community/inboxrows.h"
#include "src/community/rowsmodel.h"

namespace quorin {

class Database;
class Scheduler;
class Session;
class Subscription;
namespace ports {
struct Ports;
}

Q_DECLARE_LOGGING_CATEGORY(lcMessages)  // quorin.messages: this feature's debug lines

class MessagesModel : public RowsModel<inbox::Message> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the inbox owns its rows")

public:
    enum Role { Id = Qt::UserRole, Subject, Sender, Date, Read, Envelope };
    using RowsModel::RowsModel;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int rowOf(const std::string& id) const;  // -1 when no row has that id
    // Marks row `row` read (its envelope turns grey).
    void markRead(int row);
};

class Inbox : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the App makes the inbox")
    /// @brief The inbox's rows, unread first.
    Q_PROPERTY(quorin::MessagesModel* messages READ messages CONSTANT)
    /// @brief True from a read of the inbox until its answer has arrived.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    /// @brief Unread among the most recent messages, as the badges show it.
    Q_PROPERTY(int unread READ unread NOTIFY unreadChanged)
    /// @brief The message on the panel: subject, content, sender, date, featuredText.
    Q_PROPERTY(QVariantMap message READ message NOTIFY messageChanged)
    /// @brief Whether the message panel is open.
    Q_PROPERTY(bool messageOpen READ messageOpen NOTIFY messageChanged)
    /// @brief Whether the open message features a player, an address or a tool.
    Q_PROPERTY(bool featured READ featured NOTIFY messageChanged)
    /// @brief The featured button's label.
    Q_PROPERTY(QString featuredLabel READ featuredLabel NOTIFY messageChanged)

public:
    // `ports` are the App's (profiles, links, the library), read at each use.
    Inbox(Database& db, std::shared_ptr<Session> session, ports::Ports& ports, Scheduler& scheduler,
          QObject* parent = nullptr);
    ~Inbox() override;

    MessagesModel* messages() { return &m_messages; }
    bool loading() const { return m_loading; }
    int unread() const { return m_unread; }
    QVariantMap message() const { return m_message; }
    bool messageOpen() const { return m_messageOpen; }
    bool featured() const { return m_featured; }
    QString featuredLabel() const { return m_featuredLabel; }

    /// @brief Reads the inbox again; the rows change when the answer has arrived.
    Q_INVOKABLE void refresh();
    /// @brief Counts the unread messages again (and follows the signed-in player's inbox).
    Q_INVOKABLE void countUnread();
    /// @brief Opens row `row` on the panel and marks it read; a message that lacks a field
    /// does not open.
    Q_INVOKABLE void openRow(int row);
    /// @brief Opens the given message on the panel and marks it read.
    Q_INVOKABLE void openMessage(const QString& id, const QString& subject, const QString& content,
                                 const QString& sender, const QString& date,
                                 const QString& featuredText, const QString& featuredWarrior,
                                 const QString& featuredWebsite, const QString& featuredWarriorName,
                                 const QString& newTool);
    /// @brief Runs the open message's featured action: a player's profile, a web address, a
    /// tool for the library.
    Q_INVOKABLE void runFeatured();
    /// @brief Deletes the open message.
    Q_INVOKABLE void deleteOpen();
    /// @brief Deletes a message, reads the inbox again and closes the panel.
    Q_INVOKABLE void deleteMessage(const QString& id);
    /// @brief Closes the panel and counts the unread messages again.
    Q_INVOKABLE void closeMessage();
    /// @brief Empties the rows (the settings screen closes).
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void loadingChanged();
    void unreadChanged();
    void messageChanged();
    // A message arrived in the followed inbox while the app runs.
    void messageArrived();

private:
    void setLoading(bool on);
    void follow(const std::string& uid);
    void unfollow();

    Database& m_db;
    std::shared_ptr<Session> m_session;
    ports::Ports& m_ports;
    MessagesModel m_messages;
    bool m_loading = false;
    quint64 m_round = 0;  // the latest read of the inbox; older answers are dropped
    bool m_listed = false;  // the list is on screen (read, not cleared): arrivals reread it
    int m_unread = 0;
    QVariantMap m_message;
    bool m_messageOpen = false;
    bool m_featured = false;
    QString m_featuredLabel;
    inbox::Message m_open;  // the message on the panel, which its buttons act on
    // The change stream of the signed-in player's inbox: a message that arrives counts again.
    std::unique_ptr<Subscription> m_stream;
    std::string m_followedUid;
};

}  // namespace quorin
