#pragma once
// ScriptPreview stands between a tap on another player's public script and Maya. The first run
// of such a script, and the first after its code changed, shows what would run (its code,
// language, size and owner, and the warnings its Python code earns) and waits for the player's
// answer; what then runs is exactly the text shown: the script is read again at the answer and
// refused, with a plain message and its new code shown, when it changed in between. Scripts of
// an owner the player chose to trust, and scripts unchanged since they last ran on this
// device, run at the tap, with the text just read. One's own public scripts run as before.
// The trust and the last runs are kept in the device's preferences (ScriptTrust).
//
// Interface thread only; the reads complete on worker threads and post back through the
// session's link.

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/community/playersrows.h"
#include "src/community/scripttrust.h"

namespace quorin {

class Database;
class Session;
namespace ports {
struct Ports;
}

class ScriptPreview : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the players' board owns the script preview")
    /// @brief Whether a script is shown, waiting for the player's answer.
    Q_PROPERTY(bool open READ open NOTIFY shownChanged)
    /// @brief True while the shown script is read again before it runs.
    Q_PROPERTY(bool checking READ checking NOTIFY shownChanged)
    /// @brief The shown script's name, its owner's name and id.
    Q_PROPERTY(QString name READ name NOTIFY shownChanged)
    Q_PROPERTY(QString owner READ owner NOTIFY shownChanged)
    Q_PROPERTY(QString ownerId READ ownerId NOTIFY shownChanged)
    /// @brief The shown script's language ("Python", "MEL"), size ("1.2 KB") and code.
    Q_PROPERTY(QString language READ language NOTIFY shownChanged)
    Q_PROPERTY(QString size READ size NOTIFY shownChanged)
    Q_PROPERTY(QString code READ code NOTIFY shownChanged)
    /// @brief What the shown Python code reaches outside Maya ("imports os", "calls eval").
    Q_PROPERTY(QStringList warnings READ warnings NOTIFY shownChanged)
    /// @brief Whether the shown script ran here before, with other code.
    Q_PROPERTY(bool changedSinceRun READ changedSinceRun NOTIFY shownChanged)
    /// @brief Why the shown script did not run (it changed, it cannot be read); empty else.
    Q_PROPERTY(QString message READ message NOTIFY shownChanged)
    /// @brief The player's choice to run this owner's scripts without asking from now on.
    Q_PROPERTY(bool trustOwner READ trustOwner WRITE setTrustOwner NOTIFY trustOwnerChanged)
    /// @brief The owners whose scripts run without asking: {id, name} each.
    Q_PROPERTY(QVariantList trustedOwners READ trustedOwners NOTIFY trustedOwnersChanged)

public:
    // `ports` are the App's, read at each use (runs: the Maya feature).
    ScriptPreview(Database& db, Preferences& prefs, std::shared_ptr<Session> session,
                  ports::Ports& ports, QObject* parent = nullptr);

    bool open() const { return m_open; }
    bool checking() const { return m_checking; }
    QString name() const { return q(m_shown.name); }
    QString owner() const { return q(m_shown.ownerName); }
    QString ownerId() const { return q(m_shown.player); }
    QString language() const;
    QString size() const;
    QString code() const { return q(m_shown.command); }
    QStringList warnings() const;
    bool changedSinceRun() const { return m_shown.changedSinceRun; }
    QString message() const { return m_message; }
    bool trustOwner() const { return m_trustOwner; }
    void setTrustOwner(bool on);
    QVariantList trustedOwners() const;

    /// @brief Runs `player`'s public script `name` of `category`, or first shows it (see
    /// above). `ownerName` is the name the preview gives the owner.
    Q_INVOKABLE void request(const QString& player, const QString& ownerName,
                             const QString& category, const QString& name);
    /// @brief The player's yes: reads the shown script again and runs it if it is unchanged.
    Q_INVOKABLE void run();
    /// @brief The player's no: nothing runs.
    Q_INVOKABLE void cancel();
    /// @brief Asks again before running `ownerId`'s scripts.
    Q_INVOKABLE void revoke(const QString& ownerId);

    // Reads the scripts among `scripts` that ran here before and answers, for each whose code
    // is no longer what last ran, changed(category, name).
    using Changed = std::function<void(const std::string& category, const std::string& name)>;
    void findChanged(const std::vector<players::PublicScript>& scripts, Changed changed);

Q_SIGNALS:
    void shownChanged();
    void trustOwnerChanged();
    void trustedOwnersChanged();

private:
    static QString q(const std::string& s) { return QString::fromStdString(s); }
    // A script as read: what a run would send.
    struct Script {
        std::string player, ownerName, category, name;
        std::string kind, command, hash;
        bool changedSinceRun = false;
    };
    using Read = std::function<void(std::optional<Script>)>;
    // Reads the script's large record; answers on the interface thread, nothing when the
    // record cannot be read or holds no command.
    void read(Script script, Read done);
    void send(const Script& s);
    void show(Script s, QString message);
    void close();

    Database& m_db;
    scripts::ScriptTrust m_trust;
    std::shared_ptr<Session> m_session;
    ports::Ports& m_ports;
    bool m_open = false;
    bool m_checking = false;
    bool m_trustOwner = false;
    Script m_shown;
    QString m_message;
    quint64 m_round = 0;  // the latest request: an answer to an older one is dropped
};

}  // namespace quorin
