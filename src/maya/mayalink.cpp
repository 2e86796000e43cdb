// The Maya link: running scripts, the counters every run adds to, step 18 and the connect
// panel. The channel itself is the screen object "Client", reached by its operations' names.
#include "src/maya/mayalink.h"

#include <QLoggingCategory>
#include <QPointer>

#include "channel/framing.h"
#include "client/counter.h"
#include "client/database.h"
#include "src/core/elements.h"
#include "src/core/preferences.h"
#include "layout/paths.h"
#include "src/maya/elements.h"

namespace quorin {

namespace el = maya_elements;
namespace core_el = core_elements;

Q_LOGGING_CATEGORY(lcMaya, "quorin.maya")

namespace {

std::string str(const QString& s) {
    return s.toStdString();
}

using layout::Half;

// The signed-in user's id, or nothing when nobody is signed in.
std::optional<std::string> signedInUid(AppServices* services) {
    if (!services) return std::nullopt;
    std::optional<User> user = services->auth().currentUser();
    if (!user || user->uid.empty()) return std::nullopt;
    return user->uid;
}

// One counter of the signed-in user (a field of users/<uid>) raised by `step`.
void countForUser(AppServices* services, const char* counter, int step) {
    const std::optional<std::string> uid = signedInUid(services);
    if (!uid) return;
    incrementCounter(services->database(), layout::key(layout::userField(*uid, counter)), step);
}

// A run of `player`'s public script: its publicClicks and the owner's 3 points, with the
// runner's own point, clicks and publicClicks, in one write, which the server's rules take as
// the shape of a public-script run. One's own public script counts as one's own run only.
void countPublicRun(AppServices* services, const std::string& player, const std::string& cat,
                    const std::string& name) {
    const std::optional<std::string> me = signedInUid(services);
    if (!me) return;
    std::vector<CounterStep> steps;
    if (player != *me) {
        steps.push_back(
            {layout::scriptField(player, Half::SmallData, cat, name, "publicClicks"), 1});
        steps.push_back({layout::userField(player, "score"), 3});
    }
    for (const auto& [counter, step] : {std::pair{"score", 1}, {"clicks", 1}, {"publicClicks", 1}})
        steps.push_back({layout::userField(*me, counter), step});
    incrementCounters(services->database(), std::move(steps));
}

}  // namespace

// ---- The queue of runs

std::uint64_t MayaLink::Runs::reserve(std::string name) {
    std::lock_guard lock(m_mutex);
    m_runs.push_back(Run{m_next});
    m_runs.back().name = std::move(name);
    return m_next++;
}

void MayaLink::Runs::fill(std::uint64_t id, std::string head, std::string text) {
    {
        std::lock_guard lock(m_mutex);
        for (Run& r : m_runs) {
            if (r.id != id) continue;
            r.state = Run::State::Ready;
            r.head = std::move(head);
            r.text = std::move(text);
        }
    }
    checkScriptCommand.raise();
}

void MayaLink::Runs::drop(std::uint64_t id) {
    {
        std::lock_guard lock(m_mutex);
        for (Run& r : m_runs)
            if (r.id == id) r.state = Run::State::Dropped;
    }
    // Runs after a dropped one may be ready and waiting for it.
    checkScriptCommand.raise();
}

std::deque<MayaLink::Runs::ReadyRun> MayaLink::Runs::takeReady() {
    std::deque<ReadyRun> ready;
    std::lock_guard lock(m_mutex);
    while (!m_runs.empty() && m_runs.front().state != Run::State::Waiting) {
        Run& r = m_runs.front();
        if (r.state == Run::State::Ready)
            ready.push_back({std::move(r.name), std::move(r.head), std::move(r.text)});
        m_runs.pop_front();
    }
    return ready;
}

std::size_t MayaLink::Runs::pending() const {
    std::lock_guard lock(m_mutex);
    return m_runs.size();
}

// ---- Runs

MayaLink::MayaLink(AppContext& ctx) : m_ctx(ctx) {
    ctx.session()->watch(m_runs->checkScriptCommand);
}

void MayaLink::registerSteps(RefreshLoop& loop) {
    loop.add(18, m_runs->checkScriptCommand, [this] { return stepScriptCommand(); });
}

// Reads the large record of a script at `path`; once it holds a command and its kind, hands
// both to step 18 in the run's place and then counts the run with `count`. A failed read, or a
// record without "command" or "type", ends the run: nothing is sent and nothing counted.
void MayaLink::fetchScript(const std::string& path, const std::string& name, CountRun count) {
    const std::uint64_t id = m_runs->reserve(name);
    std::weak_ptr<Session> weak = m_ctx.session();
    m_ctx.services()->database().get(
        path, [weak, runs = m_runs, id, count = std::move(count)](Result<Snapshot> read) {
            auto s = weak.lock();
            if (!s) return;
            if (!read.ok()) return runs->drop(id);
            const Snapshot& record = read.value();
            if (!record.hasChild("command") || !record.hasChild("type")) return runs->drop(id);
            runs->fill(id, record.child("type").text() + std::string(kScriptTypeSeparator),
                       record.child("command").text());
            count();
        });
}

void MayaLink::executeScriptToMaya(const QString& script, const QString& category,
                                   const QString& userData) {
    const Half half = userData == QLatin1String("locked") ? Half::LargeDefault : Half::LargeData;
    AppServices* services = m_ctx.services();
    const std::optional<std::string> uid = signedInUid(services);
    if (!uid) return;
    const std::string cat = str(category), name = str(script);
    fetchScript(layout::script(*uid, half, cat, name), name, [services, cat, name] {
        const std::optional<std::string> who = signedInUid(services);
        if (!who) return;
        incrementCounter(
            services->database(),
            layout::key(layout::scriptField(*who, Half::SmallData, cat, name, "clicks")), 1);
    });
}

void MayaLink::executePublicScriptToMaya(const QString& playerID, const QString& category,
                                         const QString& script) {
    AppServices* services = m_ctx.services();
    if (signedInUid(services)) {
        const std::string player = str(playerID), cat = str(category), name = str(script);
        fetchScript(layout::script(player, Half::LargeData, cat, name), name,
                    [services, player, cat, name] { countPublicRun(services, player, cat, name); });
    }
    m_ctx.screen().setText(el::resultText, QString());
}

void MayaLink::executePrimesetScriptToMaya(const QString& script) {
    AppServices* services = m_ctx.services();
    if (signedInUid(services)) {
        const std::string name = str(script);
        fetchScript(layout::primesetScript(true, name), name, [services, name] {
            if (!signedInUid(services)) return;
            incrementCounter(services->database(),
                             layout::key(layout::primesetField(name, "clicks")), 1);
        });
        // The shared set's 15 points come with starting the run, whatever the read brings.
        increaseScore(15);
    }
    m_ctx.screen().setText(el::resultText, QString());
}

void MayaLink::increaseScore(int scoreNumber) {
    countForUser(m_ctx.services(), "score", scoreNumber);
}

void MayaLink::increaseClicks() {
    countForUser(m_ctx.services(), "clicks", 1);
}

void MayaLink::increasePublicClicks() {
    countForUser(m_ctx.services(), "publicClicks", 1);
}

void MayaLink::increaseScriptCounter(const QString& category, const QString& script) {
    AppServices* services = m_ctx.services();
    const std::optional<std::string> uid = signedInUid(services);
    if (!uid) return;
    incrementCounter(services->database(),
                     layout::key(layout::scriptField(*uid, Half::SmallData, str(category),
                                                     str(script), "clicks")),
                     1);
}

void MayaLink::increasePublicScriptCounter(const QString& playerID, const QString& category,
                                           const QString& script) {
    AppServices* services = m_ctx.services();
    countPublicRun(services, str(playerID), str(category), str(script));
}

void MayaLink::increasePrimesetScriptCounter(const QString& script) {
    AppServices* services = m_ctx.services();
    if (!signedInUid(services)) return;
    incrementCounter(services->database(),
                     layout::key(layout::primesetField(str(script), "clicks")), 1);
}

Status MayaLink::stepScriptCommand() {  // 18
    // The flag is lowered before the ready runs are taken, so a run that becomes ready
    // meanwhile raises it again and goes out in the next frame.
    m_runs->checkScriptCommand.clear();
    auto ready = m_runs->takeReady();
    if (ready.empty()) return Status::Ok();
    QObject* client = m_ctx.screen().object(el::Client);
    if (!client) return Status::NotFound("no Client on the screen to send the script");
    for (const auto& [name, head, text] : ready) {
        // head (the kind and the separator), the command text and the end marker, as the
        // bytes of one message, built in one pass.
        QByteArray message;
        message.reserve(qsizetype(head.size() + text.size() + kEndOfScript.size()));
        message.append(head.data(), qsizetype(head.size()));
        message.append(text.data(), qsizetype(text.size()));
        message.append(kEndOfScript.data(), qsizetype(kEndOfScript.size()));
        QMetaObject::invokeMethod(client, "sendScript", Q_ARG(QByteArray, message),
                                  Q_ARG(QString, QString::fromStdString(name)));
    }
    return Status::Ok();
}

// ---- The connect panel

void MayaLink::openConnectPanel() {
    ScreenSystem& screen = m_ctx.screen();
    Preferences& prefs = m_ctx.services()->preferences();
    screen.setText(el::PortInputField, QString::fromStdString(prefs.getString(PrefKey::Port)));
    screen.setText(el::IPInputField, QString::fromStdString(prefs.getString(PrefKey::IP)));
    QQuickItem* panel = screen.element(el::ConnectPanel);
    if (!panel) {
        qCDebug(lcMaya) << "no ConnectPanel on the screen";
        return;
    }
    panel->setVisible(true);
    panel->setZ(800);
    if (prefs.getInt(PrefKey::ConnectTutorial) != 0) return;
    // The connect tutorial, once: an overlay over the whole screen that its button closes.
    QQuickItem* canvas = screen.element(core_el::MainCanvas);
    QQuickItem* overlay = canvas ? screen.create(el::ConnectTutorialPanel, canvas) : nullptr;
    if (!overlay) {
        qCDebug(lcMaya) << "the connect tutorial cannot be created";
        return;
    }
    overlay->setPosition({0, 0});
    overlay->setScale(1);
    overlay->setZ(850);
    QPointer<QQuickItem> guard(overlay);
    ScreenSystem::onClicked(ScreenSystem::child(overlay, core_el::NextTutButton), [guard] {
        if (guard) ScreenSystem::destroy(guard);
    });
    ScreenSystem::fill(overlay);
    prefs.setInt(PrefKey::ConnectTutorial, 1);
    prefs.save();
}

void MayaLink::closeConnectPanel() {
    ScreenSystem& screen = m_ctx.screen();
    Preferences& prefs = m_ctx.services()->preferences();
    prefs.setString(PrefKey::IP, str(screen.text(el::IPInputField)));
    prefs.setString(PrefKey::Port, str(screen.text(el::PortInputField)));
    prefs.save();
    screen.hide(el::ConnectPanel);
}

void MayaLink::connectToMaya() {
    ScreenSystem& screen = m_ctx.screen();
    QObject* client = screen.object(el::Client);
    if (!client) {
        qCDebug(lcMaya) << "no Client on the screen to connect";
        return;
    }
    // The channel checks what was typed and tells on the panel what cannot be connected to.
    QMetaObject::invokeMethod(client, "connectToAddress",
                              Q_ARG(QString, screen.text(el::IPInputField)),
                              Q_ARG(QString, screen.text(el::PortInputField)));
}

}  // namespace quorin
