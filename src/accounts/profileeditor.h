#pragma once
// ProfileEditor is the controller of one's own profile on the settings screen: it reads the
// signed-in user's record and avatar each time the screen opens and fills the form when both
// reads have arrived, keeps the texts as typed, saves the edited fields as one update when
// the screen closes (a link that does not name its site is refused and said so, an emptied
// link is removed), copies the user id to the clipboard and opens the demo reel in the
// browser. Interface thread only; the database's completions hand their result to it
// through the session's link.

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <map>
#include <memory>
#include <string>

namespace quorin {

class Auth;
class Database;
class Scheduler;
class Session;
namespace ports {
struct Ports;
}

class ProfileEditor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the App makes the profile editor")
    /// @brief The profile as loaded last (every key of the user record the screen shows, with
    /// "userID" and "avatar"); the form is filled from it at each `loaded`.
    Q_PROPERTY(QVariantMap loadedFields READ loadedFields NOTIFY loaded)
    /// @brief True from an opening until the profile's two reads have arrived.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    /// @brief The short confirmation after the user id was copied; empty otherwise.
    Q_PROPERTY(QString copiedNotice READ copiedNotice NOTIFY copiedNoticeChanged)
    /// @brief The video site the demo reel as typed names ("YouTube", "Vimeo"), or "".
    Q_PROPERTY(QString videoSite READ videoSite NOTIFY draftChanged)
    /// @brief The demo reel as typed.
    Q_PROPERTY(QString video READ video NOTIFY draftChanged)

public:
    ProfileEditor(Database& db, Auth& auth, std::shared_ptr<Session> session, ports::Ports& ports,
                  Scheduler& scheduler, QObject* parent = nullptr);

    QVariantMap loadedFields() const;
    bool loading() const { return m_loading; }
    QString copiedNotice() const { return m_copiedNotice; }
    QString videoSite() const;
    QString video() const { return typed("video"); }

    /// @brief Reads the signed-in user's profile; the form is filled when it has arrived.
    /// Nobody signed in: nothing is read and the form keeps its texts.
    Q_INVOKABLE void load();
    /// @brief Saves the form into the loaded user's record, as one update. A link that does
    /// not name its site is not written and a popup says which; nothing is written for a
    /// profile that has not arrived, or when another user is signed in now.
    Q_INVOKABLE void save();
    /// @brief The text typed into field `key` (a key of the user record).
    Q_INVOKABLE void setField(const QString& key, const QString& text);
    /// @brief Why the text of field `key` would not be saved, in plain words; "" when it would.
    Q_INVOKABLE QString problem(const QString& key, const QString& text) const;
    /// @brief Copies the loaded user id to the clipboard and shows the short confirmation.
    Q_INVOKABLE void copyUserId();
    /// @brief Opens the demo reel as typed in the browser (http and https only); nothing for an
    /// empty one.
    Q_INVOKABLE void openDemoReel();

Q_SIGNALS:
    void loaded();
    void loadingChanged();
    void copiedNoticeChanged();
    void draftChanged();
    // The save's update was answered; `ok` false: it was refused and a popup said so.
    void saved(bool ok);

private:
    QString typed(const char* key) const;
    void setLoading(bool on);
    void arrived(quint64 round);

    Database& m_db;
    Auth& m_auth;
    std::shared_ptr<Session> m_session;
    ports::Ports& m_ports;
    Scheduler& m_scheduler;

    quint64 m_round = 0;
    int m_pending = 0;
    std::map<std::string, std::string> m_incoming;  // the reads of the current round
    std::string m_loadedUid;  // the user whose profile the form holds; empty before a load
    std::map<std::string, std::string> m_loaded;
    std::map<std::string, std::string> m_typed;
    bool m_loading = false;
    QString m_copiedNotice;
    quint64 m_noticeTimer = 0;
};

}  // namespace quorin
