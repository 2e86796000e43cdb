// The Maya link: running scripts, the counters every run adds to, the connect panel, and the
// channel's signals turned into what they mean for the app.
#include "src/maya/mayalink.h"

#include <QPointer>
#include <algorithm>
#include <optional>
#include <utility>

#include "channel/framing.h"
#include "client/counter.h"
#include "client/database.h"
#include "layout/paths.h"
#include "src/core/preferences.h"

namespace quorin {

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
void countForUser(AppServices* services, const char* counter, int step, CounterDone done = {}) {
    const std::optional<std::string> uid = signedInUid(services);
    if (!uid) return;
    incrementCounter(services->database(), layout::key(layout::userField(*uid, counter)), step,
                     std::move(done));
}

// A run of `player`'s public script: its publicClicks and the owner's 3 points, with the
// runner's own point, clicks and publicClicks, in one write, which the server's rules take as
// the shape of a public-script run. One's own public script counts as one's own run only.
void countPublicRun(AppServices* services, const std::string& player, const std::string& cat,
                    const std::string& name, CounterDone done) {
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
    incrementCounters(services->database(), std::move(steps), std::move(done));
}

}  // namespace

MayaLink::MayaLink(AppServices& services, std::shared_ptr<Session> session, Scheduler& scheduler,
                   QObject* parent)
    : QObject(parent),
      m_services(services),
      m_session(std::move(session)),
      m_scheduler(scheduler),
      m_client(new Client(&services, this)),
      m_scene(new SceneView(m_client, this)) {
    connect(m_client, &Client::noticeChanged, this, &MayaLink::showNotice);
    connect(m_client, &Client::commandTextCleared, this, &MayaLink::commandTextCleared);
    connect(m_client, &Client::scriptReceived, this, &MayaLink::scriptReceived);
    // A sent message is worth a point and a click; one that cannot go opens the connect panel.
    connect(m_client, &Client::messageSent, this, [this] {
        addScore(1);
        addClick();
    });
    connect(m_client, &Client::notConnected, this, &MayaLink::openConnectPanel);
    connect(m_client, &Client::opened, this, &MayaLink::closeConnectPanel);
    connect(m_client, &Client::refused, this, &MayaLink::openConnectPanel);
    // The remembered connection: kept once it has stood, tried again after a drop or a
    // failed try of the app's own, given up when Maya refuses or the artist disconnects.
    connect(m_client, &Client::indicatorChanged, this, &MayaLink::lineChanged);
    connect(m_client, &Client::opened, this, [this] {
        m_scheduler.cancel(std::exchange(m_retryTimer, 0));
        m_retries = 0;
        m_background = false;
        m_wanted = true;
        setReconnect(true);
        Q_EMIT lineChanged();
    });
    connect(m_client, &Client::dropped, this, [this] {
        if (m_wanted) retryLater();
    });
    connect(m_client, &Client::attemptFailed, this, [this] {
        if (m_wanted && std::exchange(m_background, false)) retryLater();
    });
    connect(m_client, &Client::refused, this, [this] {
        m_wanted = false;
        m_scheduler.cancel(std::exchange(m_retryTimer, 0));
        Q_EMIT lineChanged();
    });
    if (m_services.preferences().getInt(PrefKey::MayaReconnect, 0) == 1 &&
        !m_services.preferences().getString(PrefKey::IP, "").empty()) {
        m_wanted = true;
        connectRemembered();
    }
}

void MayaLink::setReconnect(bool on) {
    Preferences& prefs = m_services.preferences();
    if (prefs.getInt(PrefKey::MayaReconnect, 0) == (on ? 1 : 0)) return;
    prefs.setInt(PrefKey::MayaReconnect, on ? 1 : 0);
    if (Status saved = prefs.save(); !saved.ok())
        qCDebug(lcMaya).noquote() << QString::fromStdString(saved.message());
}

void MayaLink::connectRemembered() {
    m_retryTimer = 0;
    if (!m_wanted || m_client->connected() || m_client->connecting()) return;
    Preferences& prefs = m_services.preferences();
    m_background = true;
    m_client->connectToAddress(QString::fromStdString(prefs.getString(PrefKey::IP)),
                               QString::fromStdString(prefs.getString(PrefKey::Port)));
    // An address that cannot be connected to at all is not tried again.
    if (!m_client->connecting()) {
        m_background = false;
        m_wanted = false;
    }
    Q_EMIT lineChanged();
}

void MayaLink::retryLater() {
    m_scheduler.cancel(m_retryTimer);
    const auto wait = std::min<Scheduler::Ms>(kRetryMost, kRetryFirst * (1 << std::min(m_retries, 5)));
    ++m_retries;
    m_retryTimer = m_scheduler.after(wait, [this] { connectRemembered(); }, this);
    Q_EMIT lineChanged();
}

QString MayaLink::line() const {
    if (m_retryTimer && !m_client->connected() && !m_client->connecting()) {
        const Preferences& prefs = m_services.preferences();
        return tr("Not connected to Maya at %1:%2; trying again by itself")
            .arg(QString::fromStdString(prefs.getString(PrefKey::IP)),
                 QString::fromStdString(prefs.getString(PrefKey::Port)));
    }
    return m_client->indicator();
}

bool MayaLink::ready() const {
    return m_client->connected() && !m_client->connecting() &&
           m_client->pairing() != Client::Pairing::Asking;
}

void MayaLink::disconnectFromMaya() {
    m_wanted = false;
    m_background = false;
    m_scheduler.cancel(std::exchange(m_retryTimer, 0));
    setReconnect(false);
    m_client->disconnectFromMaya();
    Q_EMIT lineChanged();
}

MayaLink::~MayaLink() = default;

// Each notice shows for its own while, the same text twice included.
void MayaLink::showNotice() {
    m_scheduler.cancel(m_noticeTimer);
    const bool failed = m_client->noticeTone() == Client::Tone::Failed;
    m_noticeTimer =
        m_scheduler.after(failed ? kFailureNoticeTime : kNoticeTime, [this] { hideNotice(); }, this);
    Q_EMIT noticeChanged();
    if (!m_noticeShown) {
        m_noticeShown = true;
        Q_EMIT noticeShownChanged();
    }
}

void MayaLink::hideNotice() {
    m_scheduler.cancel(std::exchange(m_noticeTimer, 0));
    if (!m_noticeShown) return;
    m_noticeShown = false;
    Q_EMIT noticeShownChanged();
}

// ---- Runs

// Reads the large record of a script at `path`; once it holds a command and its kind, fills
// the run's place and counts the run with `count`. A failed read, or a record without
// "command" or "type", ends the run: nothing is sent and nothing counted. Either way the
// interface thread then sends what has become ready.
void MayaLink::fetchScript(const std::string& path, const std::string& name, CountRun count) {
    const std::uint64_t id = m_runs->reserve(name);
    std::weak_ptr<Session> weak = m_session;
    QPointer<MayaLink> self(this);
    m_services.database().get(path, [weak, self, runs = m_runs, id,
                                     count = std::move(count)](Result<Snapshot> read) {
        auto s = weak.lock();
        if (!s) return;
        const bool ready =
            read.ok() && read.value().hasChild("command") && read.value().hasChild("type");
        if (ready)
            runs->fill(id, read.value().child("type").text() + std::string(kScriptTypeSeparator),
                       read.value().child("command").text());
        else
            runs->drop(id);
        s->link.post([self] {
            if (self) self->sendReady();
        });
        if (ready) count();
    });
}

void MayaLink::sendReady() {
    for (const auto& [name, head, text, counted] : m_runs->takeReady()) {
        const QByteArray message = Client::composeMessage(head, text);
        if (counted)
            m_client->sendScript(message, QString::fromStdString(name));
        else
            m_client->sendUncounted(message, QString::fromStdString(name));
    }
}

void MayaLink::runLibraryScript(const QString& name, const QString& category,
                                const QString& owner) {
    const Half half = owner == QLatin1String("locked") ? Half::LargeDefault : Half::LargeData;
    AppServices* services = &m_services;
    const std::optional<std::string> uid = signedInUid(services);
    if (!uid) return;
    const std::string cat = str(category), script = str(name);
    fetchScript(layout::script(*uid, half, cat, script), script, [services, cat, script] {
        const std::optional<std::string> who = signedInUid(services);
        if (!who) return;
        incrementCounter(
            services->database(),
            layout::key(layout::scriptField(*who, Half::SmallData, cat, script, "clicks")), 1);
    });
}

void MayaLink::runPublicScript(const QString& playerId, const QString& category,
                               const QString& name) {
    AppServices* services = &m_services;
    if (signedInUid(services)) {
        const std::string player = str(playerId), cat = str(category), script = str(name);
        fetchScript(layout::script(player, Half::LargeData, cat, script), script,
                    [services, player, cat, script, done = scoreDone()] {
                        countPublicRun(services, player, cat, script, done);
                    });
    }
    Q_EMIT commandTextCleared();
}

void MayaLink::runPublicScriptText(const QString& playerId, const QString& category,
                                   const QString& name, const QString& kind,
                                   const QString& command) {
    if (!signedInUid(&m_services)) return;
    const std::string script = str(name);
    const std::uint64_t id = m_runs->reserve(script);
    m_runs->fill(id, str(kind) + std::string(kScriptTypeSeparator), str(command));
    sendReady();
    countPublicRun(&m_services, str(playerId), str(category), script, scoreDone());
    Q_EMIT commandTextCleared();
}

void MayaLink::runPrimesetScript(const QString& name) {
    AppServices* services = &m_services;
    if (signedInUid(services)) {
        const std::string script = str(name);
        fetchScript(layout::primesetScript(true, script), script, [services, script] {
            if (!signedInUid(services)) return;
            incrementCounter(services->database(),
                             layout::key(layout::primesetField(script, "clicks")), 1);
        });
        // The shared set's 15 points come with starting the run, whatever the read brings.
        addScore(15);
    }
    Q_EMIT commandTextCleared();
}

void MayaLink::runDraftScript(const QString& name, const QString& kind, const QString& command) {
    const std::string script = str(name);
    const std::uint64_t id = m_runs->reserve(script);
    m_runs->fill(id, str(kind) + std::string(kScriptTypeSeparator), str(command), false);
    sendReady();
}

void MayaLink::sendShortCommand(const QString& word) {
    m_client->setCommandText(word);
}

// ---- Counters

void MayaLink::addScore(int points) {
    countForUser(&m_services, "score", points, scoreDone());
}

// The server bounds how many runs a player scores (a minute's and a day's worth); past that
// the gain is refused and the run, which has gone to Maya all the same, is not counted. That
// is told once on the notice line, not per run, until a run scored after the refusal was
// heard is counted again. Runs scored before it may still be answered afterwards, counted or
// not, in any order (their writes complete on several threads): they end no quiet.
CounterDone MayaLink::scoreDone() {
    std::weak_ptr<Session> weak = m_session;
    QPointer<MayaLink> self(this);
    return [weak, self, run = ++m_scoredRuns](Status s) {
        if (s.cancelled()) return;
        auto session = weak.lock();
        if (!session) return;
        session->link.post([self, run, ok = s.ok(), why = QString::fromStdString(s.message())] {
            if (self) self->scored(run, ok, why);
        });
    };
}

void MayaLink::scored(quint64 run, bool counted, const QString& why) {
    if (counted) {
        if (run > m_quietThrough) m_notCountedTold = false;
        return;
    }
    qCDebug(lcMaya).noquote() << "a run was not counted:" << why;
    m_quietThrough = m_scoredRuns;
    if (std::exchange(m_notCountedTold, true)) return;
    m_client->showNotice(tr("The run was not counted: %1").arg(why),
                         Client::Tone::Info);
}

void MayaLink::addClick() {
    countForUser(&m_services, "clicks", 1);
}

void MayaLink::addPublicClick() {
    countForUser(&m_services, "publicClicks", 1);
}

void MayaLink::countScriptRun(const QString& category, const QString& name) {
    const std::optional<std::string> uid = signedInUid(&m_services);
    if (!uid) return;
    incrementCounter(m_services.database(),
                     layout::key(layout::scriptField(*uid, Half::SmallData, str(category),
                                                     str(name), "clicks")),
                     1);
}

void MayaLink::countPublicScriptRun(const QString& playerId, const QString& category,
                                    const QString& name) {
    countPublicRun(&m_services, str(playerId), str(category), str(name), scoreDone());
}

void MayaLink::countPrimesetScriptRun(const QString& name) {
    if (!signedInUid(&m_services)) return;
    incrementCounter(m_services.database(),
                     layout::key(layout::primesetField(str(name), "clicks")), 1);
}

// ---- The connect panel

void MayaLink::setAddress(const QString& a) {
    if (a == m_address) return;
    m_address = a;
    Q_EMIT addressChanged();
}

void MayaLink::setPort(const QString& p) {
    if (p == m_port) return;
    m_port = p;
    Q_EMIT portChanged();
}

void MayaLink::setPanelOpen(bool open) {
    if (open == m_panelOpen) return;
    m_panelOpen = open;
    Q_EMIT connectPanelOpenChanged();
}

void MayaLink::openConnectPanel() {
    Preferences& prefs = m_services.preferences();
    setPort(QString::fromStdString(prefs.getString(PrefKey::Port)));
    // A first connection is most often to Maya on this computer.
    const std::string stored = prefs.getString(PrefKey::IP);
    setAddress(stored.empty() ? QStringLiteral("localhost") : QString::fromStdString(stored));
    setPanelOpen(true);
    if (prefs.getInt(PrefKey::ConnectTutorial) != 0 || m_tutorialOpen) return;
    // The connect tutorial, once: an overlay over the whole screen that its button closes.
    m_tutorialOpen = true;
    Q_EMIT connectTutorialOpenChanged();
    prefs.setInt(PrefKey::ConnectTutorial, 1);
    if (Status saved = prefs.save(); !saved.ok())
        qCDebug(lcMaya).noquote() << QString::fromStdString(saved.message());
}

void MayaLink::closeConnectTutorial() {
    if (!m_tutorialOpen) return;
    m_tutorialOpen = false;
    Q_EMIT connectTutorialOpenChanged();
}

void MayaLink::closeConnectPanel() {
    Preferences& prefs = m_services.preferences();
    prefs.setString(PrefKey::IP, str(m_address));
    prefs.setString(PrefKey::Port, str(m_port));
    if (Status saved = prefs.save(); !saved.ok())
        qCDebug(lcMaya).noquote() << QString::fromStdString(saved.message());
    setPanelOpen(false);
}

void MayaLink::connectToMaya() {
    // The artist's own try: told on the panel, not repeated by itself.
    m_scheduler.cancel(std::exchange(m_retryTimer, 0));
    m_background = false;
    // The channel checks what was typed and tells on the panel what cannot be connected to.
    m_client->connectToAddress(m_address, m_port);
    Q_EMIT lineChanged();
}

}  // namespace quorin
