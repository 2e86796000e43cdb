// The Maya link's part of the controller: the three ways a script run starts (the user's own
// library, another player's public scripts, the maker's shared set), refresh step 18 that
// hands the ready script to the channel, the counters every run adds to, and the connect
// panel with its stored address and port.
//
// Entry operations, the connect panel and step 18 run on the interface thread. Script reads
// complete on worker threads: they hand the command text and its kind to step 18 through the
// session's fields and the checkScriptCommand flag. Counter operations may be called from any
// thread; they only start database requests.
#include <QDebug>
#include <QPointer>

#include "channel/framing.h"
#include "client/counter.h"
#include "client/database.h"
#include "shell/authcontroller.h"
#include "core/preferences.h"
#include "maya/client.h"

namespace quorin {
namespace {

std::string str(const QString& s) {
    return s.toStdString();
}

// The signed-in user's id, or nothing when nobody is signed in.
std::optional<std::string> signedInUid(AppServices* services) {
    if (!services) return std::nullopt;
    std::optional<User> user = services->auth().currentUser();
    if (!user || user->uid.empty()) return std::nullopt;
    return user->uid;
}

// One counter of the signed-in user (its path below users/<uid>/) raised by `step`.
void countForUser(AppServices* services, const char* counter, int step) {
    const std::optional<std::string> uid = signedInUid(services);
    if (!uid) return;
    incrementCounter(services->database(), "/users/" + *uid + "/" + counter + "/", step);
}

using CountRun = std::function<void()>;

// Reads the large record of a script at `path`; once it holds a command and its kind, hands
// both to step 18 as one unit and then counts the run with `count`. A failed read, or a record
// without "command" or "type", ends the run: nothing is sent and nothing counted.
void fetchScript(AppServices* services, const std::shared_ptr<AuthController::Session>& session,
                 const std::string& path, CountRun count) {
    services->database().get(path, [session, count = std::move(count)](Result<Snapshot> read) {
        if (!read.ok()) return;
        const Snapshot& record = read.value();
        if (!record.hasChild("command") || !record.hasChild("type")) return;
        const std::string command = record.child("command").text();
        const std::string kind = record.child("type").text() + std::string(kScriptTypeSeparator);
        session->withFields([&](AuthController::Session::Fields& f) {
            f.tempCommandText = command;
            f.scriptLanguageText = kind;
        });
        session->checkScriptCommand.raise();
        count();
    });
}

}  // namespace

QPointer<QQuickItem>& AuthController::newScriptInstance() {
    static QPointer<QQuickItem> panel;
    return panel;
}

void AuthController::executeScriptToMaya(const QString& script, const QString& category,
                                         const QString& userData) {
    const char* half = userData == QLatin1String("locked") ? "largeDefault" : "largeData";
    const std::optional<std::string> uid = signedInUid(m_services);
    if (!uid) return;
    AppServices* services = m_services;
    const std::string cat = str(category), name = str(script);
    fetchScript(services, m_session, "scripts/" + *uid + "/" + half + "/" + cat + "/" + name,
                [services, cat, name] {
                    const std::optional<std::string> who = signedInUid(services);
                    if (!who) return;
                    incrementCounter(
                        services->database(),
                        "/scripts/" + *who + "/smallData/" + cat + "/" + name + "/clicks/", 1);
                });
}

void AuthController::executePublicScriptToMaya(const QString& playerID, const QString& category,
                                               const QString& script) {
    if (signedInUid(m_services)) {
        AppServices* services = m_services;
        const std::string player = str(playerID), cat = str(category), name = str(script);
        fetchScript(services, m_session, "scripts/" + player + "/largeData/" + cat + "/" + name,
                    [services, player, cat, name] {
                        if (!signedInUid(services)) return;
                        Database& db = services->database();
                        incrementCounter(db,
                                         "/scripts/" + player + "/smallData/" + cat + "/" + name +
                                             "/publicClicks/",
                                         1);
                        incrementCounter(db, "/users/" + player + "/score/", 3);
                        countForUser(services, "score", 1);
                        countForUser(services, "clicks", 1);
                        countForUser(services, "publicClicks", 1);
                    });
    }
    m_screen.setText(QStringLiteral("resultText"), QString());
}

void AuthController::executePrimesetScriptToMaya(const QString& script) {
    if (signedInUid(m_services)) {
        AppServices* services = m_services;
        const std::string name = str(script);
        fetchScript(services, m_session, "primeset/largeData/" + name, [services, name] {
            if (!signedInUid(services)) return;
            incrementCounter(services->database(), "/primeset/smallData/" + name + "/clicks/", 1);
        });
        // The shared set's 15 points come with starting the run, whatever the read brings.
        increaseScore(15);
    }
    m_screen.setText(QStringLiteral("resultText"), QString());
}

void AuthController::increaseScore(int scoreNumber) {
    countForUser(m_services, "score", scoreNumber);
}

void AuthController::increaseClicks() {
    countForUser(m_services, "clicks", 1);
}

void AuthController::increasePublicClicks() {
    countForUser(m_services, "publicClicks", 1);
}

void AuthController::increaseScriptCounter(const QString& category, const QString& script) {
    const std::optional<std::string> uid = signedInUid(m_services);
    if (!uid) return;
    incrementCounter(
        m_services->database(),
        "/scripts/" + *uid + "/smallData/" + str(category) + "/" + str(script) + "/clicks/", 1);
}

void AuthController::increasePublicScriptCounter(const QString& playerID, const QString& category,
                                                 const QString& script) {
    if (!signedInUid(m_services)) return;
    Database& db = m_services->database();
    incrementCounter(db,
                     "/scripts/" + str(playerID) + "/smallData/" + str(category) + "/" +
                         str(script) + "/publicClicks/",
                     1);
    incrementCounter(db, "/users/" + str(playerID) + "/score/", 3);
    increaseScore(1);
    increaseClicks();
    increasePublicClicks();
}

void AuthController::increasePrimesetScriptCounter(const QString& script) {
    if (!signedInUid(m_services)) return;
    incrementCounter(m_services->database(), "/primeset/smallData/" + str(script) + "/clicks/", 1);
}

Status AuthController::stepScriptCommand() {  // 18
    // The flag is lowered before the pending script is taken out of its one slot, so a script
    // that becomes ready meanwhile raises it again and goes out in the next frame.
    m_session->checkScriptCommand.clear();
    const auto [head, text] = m_session->withFields([](Session::Fields& f) {
        return std::pair{std::exchange(f.scriptLanguageText, {}),
                         std::exchange(f.tempCommandText, {})};
    });
    if (head.empty()) return Status::Ok();  // already sent by the frame before
    auto* client = qobject_cast<Client*>(m_screen.object(QStringLiteral("Client")));
    if (!client) return Status::NotFound("no Client on the screen to send the script");
    client->setResultBytes(Client::composeMessage(head, text));
    client->sendCommand();
    client->setResultText(QString());
    return Status::Ok();
}

void AuthController::openConnectPanel() {
    Preferences& prefs = m_services->preferences();
    m_screen.setText(QStringLiteral("PortInputField"),
                     QString::fromStdString(prefs.getString(PrefKey::Port)));
    m_screen.setText(QStringLiteral("IPInputField"),
                     QString::fromStdString(prefs.getString(PrefKey::IP)));
    QQuickItem* panel = m_screen.element(QStringLiteral("ConnectPanel"));
    if (!panel) {
        qDebug() << "no ConnectPanel on the screen";
        return;
    }
    panel->setVisible(true);
    panel->setZ(800);
    if (prefs.getInt(PrefKey::ConnectTutorial) != 0) return;
    // The connect tutorial, once: an overlay over the whole screen that its button closes.
    QQuickItem* canvas = m_screen.element(QStringLiteral("MainCanvas"));
    QQuickItem* overlay =
        canvas ? m_screen.create(QStringLiteral("ConnectTutorialPanel"), canvas) : nullptr;
    if (!overlay) {
        qDebug() << "the connect tutorial cannot be created";
        return;
    }
    overlay->setPosition({0, 0});
    overlay->setScale(1);
    overlay->setZ(850);
    QPointer<QQuickItem> guard(overlay);
    ScreenSystem::onClicked(ScreenSystem::child(overlay, QStringLiteral("NextTutButton")), [guard] {
        if (guard) ScreenSystem::destroy(guard);
    });
    ScreenSystem::fill(overlay);
    prefs.setInt(PrefKey::ConnectTutorial, 1);
    prefs.save();
}

void AuthController::closeConnectPanel() {
    Preferences& prefs = m_services->preferences();
    prefs.setString(PrefKey::IP, str(m_screen.text(QStringLiteral("IPInputField"))));
    prefs.setString(PrefKey::Port, str(m_screen.text(QStringLiteral("PortInputField"))));
    prefs.save();
    m_screen.hide(QStringLiteral("ConnectPanel"));
}

void AuthController::connectToMaya() {
    const QString ip = m_screen.text(QStringLiteral("IPInputField")).trimmed();
    const QString portText = m_screen.text(QStringLiteral("PortInputField")).trimmed();
    if (ip.isEmpty() || portText.isEmpty()) return;
    bool ok = false;
    const int port = portText.toInt(&ok);
    if (!ok || port < 0 || port > 65535) return;
    auto* client = qobject_cast<Client*>(m_screen.object(QStringLiteral("Client")));
    if (!client) {
        qDebug() << "no Client on the screen to connect";
        return;
    }
    client->setIPPort(ip, port);
}

}  // namespace quorin
