// The jobs board: its rows, a posting's panel and apply count, and posting a new offer.
#include "src/community/jobs.h"

#include <QLoggingCategory>

#include "client/counter.h"
#include "client/database.h"
#include "src/community/elements.h"
#include "src/core/elements.h"
#include "layout/paths.h"

namespace quorin {

namespace el = community_elements;
namespace core_el = core_elements;

// Fetches the job postings, rebuilds the list from them, shows one posting in a reused panel and
// writes new postings from a form. A fetch runs from updateJobs through a database callback that
// only publishes the table and raises checkJobs; stepJobs, registered on the refresh loop with
// that flag, then takes the table and makes the rows. Tapping a row fills the panel and sets the
// action its apply button runs. A stored posting comes back through posted, which fetches the
// board again. One field table drives both the form and the check before a posting opens.
Q_LOGGING_CATEGORY(lcJobs, "quorin.jobs")

namespace {

// A posting's fields: the record's child and the form's input. Rate, location and description
// may stay empty; a posting without a title, a company or an address to apply at would be a
// row nobody can use.
struct JobField {
    const char* child;
    // Bound by reference to the element name, so the table holds no copy of its own.
    const QString& input;
    const char* label;  // named in the form's message when a required field is empty
    bool required;
};
// The order here is the order in which addJob lists the empty fields in its message. Adding an
// entry also makes that child mandatory for opening a row, so stored postings without it would no
// longer open.
const JobField kJobFields[] = {
    {"title", el::jobTitle, "the job title", true},
    {"company", el::jobCompany, "the company", true},
    {"rate", el::jobRate, "the rate", false},
    {"location", el::jobLocation, "the location", false},
    {"content", el::jobContent, "the description", false},
    {"website", el::jobWebsite, "the web address to apply at", true},
};

QString textOf(const Snapshot& record, const char* field) {
    return QString::fromStdString(record.child(field).text());
}

}  // namespace

Jobs::Jobs(AppContext& ctx) : m_ctx(ctx) {
    ctx.session()->watch(m_shared->checkJobs);
}

void Jobs::registerSteps(RefreshLoop& loop) {
    loop.add(14, m_shared->checkJobs, [this] { return stepJobs(); });
}

// Without a signed-in user it stops after dropping the held table. A failed or cancelled fetch
// raises no flag, so the rows on screen stay as they are.
void Jobs::updateJobs() {
    m_shared->jobsDict.reset();
    if (!m_ctx.currentUser()) return;
    // The callback holds the shared state itself rather than this object, and leaves all work on
    // screen elements to stepJobs.
    m_ctx.services()->database().get(layout::jobs(), [shared = m_shared](Result<Snapshot> r) {
        if (!r.ok()) {
            if (!r.status().cancelled()) qCDebug(lcJobs) << "faulted";
            return;
        }
        shared->jobsDict.publish(tableOf(*r));
        // Raised only after the table is published, so that the step it triggers finds the new
        // table.
        shared->checkJobs.raise();
    });
}

// Writes h only once the row is complete; on an error the caller keeps the height it had.
Status Jobs::makeRow(QQuickItem* list, const Snapshot& job, double& h) {
    QQuickItem* row = m_ctx.screen().create(el::JobTemplate, list);
    if (!row) return Status::Internal("JobTemplate cannot be made");
    const std::pair<const QString&, const char*> texts[] = {{el::SubjectText, "title"},
                                                            {el::CompanyText, "company"},
                                                            {el::LocationText, "location"},
                                                            {el::RateText, "rate"}};
    for (const auto& [name, field] : texts) {
        QQuickItem* t = ScreenSystem::child(row, name);
        if (!t) return Status::InvalidArgument("JobTemplate has no " + name.toStdString());
        t->setProperty("text", textOf(job, field));
    }
    // The handler keeps its own job value, because it runs long after the loop over the table has
    // ended.
    ScreenSystem::onClicked(row, [this, job] {
        // Checks all seven children, the optional ones too: a posting without a rate child does
        // not open, while one whose rate is present but empty does.
        for (const JobField& f : kJobFields)
            if (!job.hasChild(f.child)) {
                qCDebug(lcJobs) << "job" << job.key().c_str() << "has no" << f.child;
                return;
            }
        auto t = [&job](const char* f) { return textOf(job, f); };
        openJobPanel(QString::fromStdString(job.key()), t("title"), t("content"), t("company"),
                     t("location"), t("rate"), t("website"));
    });
    h = row->height();
    return Status::Ok();
}

Status Jobs::stepJobs() {  // 14
    // Cleared before the table is taken: a fetch that publishes after the take raises the flag
    // again, whereas clearing last could wipe out that signal.
    m_shared->checkJobs.clear();
    const std::shared_ptr<const Table> jobs = m_shared->jobsDict.take();
    QQuickItem* list = m_ctx.screen().element(el::JobsScrollView);
    if (!list) return Status::NotFound("JobsScrollView is missing");
    ScreenSystem::removeChildren(list);
    // The fallback height for an empty board; each finished row replaces it with its own.
    double h = jobslayout::kRowHeight;
    int i = 0;
    Status result;
    for (const Snapshot& job : *jobs) {
        result = makeRow(list, job, h);
        // Stops at the first row that fails. If the third one does, i stays 2, the container is
        // sized for two rows and the error is returned.
        if (!result.ok()) break;
        ++i;
    }
    list->setHeight(jobslayout::containerHeight(i, h));
    return result;
}

// Makes the panel on the first call and returns the same one afterwards, so the click handlers are
// connected once. Returns null if the canvas or the template is unavailable, and a later call
// tries again.
QQuickItem* Jobs::panel() {
    if (m_panel) return m_panel;
    QQuickItem* canvas = m_ctx.screen().element(core_el::MainCanvas);
    if (!canvas) return nullptr;
    const QVariantMap props{{QStringLiteral("settings"),
                             QVariant::fromValue(m_ctx.screen().object(core_el::Settings))}};
    QQuickItem* p = m_ctx.screen().create(el::JobPanel, canvas, props);
    if (!p) return nullptr;
    ScreenSystem::fill(p);
    // Over the settings screen; under a player profile (which a featured button opens), the
    // tutorial overlays, the loading cover and the popups.
    p->setZ(550);
    p->setVisible(false);
    // Looks up m_applyAction at the time of the click, so this one handler serves whichever
    // posting was opened last.
    ScreenSystem::onClicked(ScreenSystem::child(p, el::NewJobApplyButton), [this] {
        if (m_applyAction) m_applyAction();
    });
    ScreenSystem::onClicked(ScreenSystem::child(p, el::NewJobCloseButton),
                            [this] { closeNewJobPanel(); });
    m_panel = p;
    return p;
}

void Jobs::openJobPanel(const QString& id, const QString& title, const QString& content,
                        const QString& company, const QString& location, const QString& rate,
                        const QString& website) {
    Q_UNUSED(id);
    QQuickItem* p = panel();
    if (!p) {
        qCDebug(lcJobs) << "the job panel cannot be made";
        return;
    }
    p->setVisible(true);
    const std::pair<const QString&, const QString&> texts[] = {{el::NewJobTitle, title},
                                                               {el::NewJobLocation, location},
                                                               {el::NewJobContent, content},
                                                               {el::NewJobRate, rate},
                                                               {el::NewJobCompany, company}};
    for (const auto& [name, text] : texts)
        if (QQuickItem* e = ScreenSystem::child(p, name)) e->setProperty("text", text);
    // Replaces the previous posting's action; without this the reused button would still open the
    // earlier address.
    m_applyAction = [this, website] { increaseJobCount(website); };
}

// Counting needs a signed-in user and is not waited for; a failure is only logged.
void Jobs::increaseJobCount(const QString& website) {
    if (m_ctx.currentUser())
        incrementCounter(
            m_ctx.services()->database(), layout::general("jobsClicked"), 1, [](Status s) {
                if (!s.ok() && !s.cancelled())
                    qCDebug(lcJobs).noquote()
                        << "jobsClicked not counted:" << QString::fromStdString(s.message());
            });
    // The address opens whether or not the tap could be counted.
    m_ctx.call("openWebBrowser", Q_ARG(QString, website));
}

void Jobs::closeNewJobPanel() {
    // Hidden, not destroyed, so that panel() can hand it out again.
    if (m_panel) m_panel->setVisible(false);
}

void Jobs::addJob() {
    ScreenSystem& screen = m_ctx.screen();
    const std::optional<User> u = m_ctx.currentUser();
    if (!u) return;
    QStringList missing;
    UpdateMap update;
    // The key is chosen before the form is checked; if a required field is empty it is simply
    // dropped.
    const std::string key = m_ctx.services()->database().pushKey(layout::jobs());
    const std::string base = layout::key(layout::job(key));
    for (const JobField& f : kJobFields) {
        const QString text = screen.text(f.input);
        // Trimming serves the check alone: a title of only spaces counts as missing, but accepted
        // text is stored as typed. With title and website empty, the message reads "Please fill in
        // the job title, the web address to apply at."
        if (f.required && text.trimmed().isEmpty()) missing.append(QString::fromLatin1(f.label));
        // Empty optional fields go into the update as well, since a row opens only if each field's
        // child exists.
        update.emplace_back(base + f.child + "/", text.toStdString());
    }
    if (!missing.isEmpty()) {
        // Nothing is written and the typed text stays.
        screen.setText(
            el::JobFormErrorText,
            QStringLiteral("Please fill in %1.").arg(missing.join(QStringLiteral(", "))));
        screen.show(el::JobFormErrorText);
        return;
    }
    screen.hide(el::JobFormErrorText);
    // The pending write holds the session weakly and so does not prolong its life. If the session
    // is gone when the answer arrives, the outcome is dropped and this object is not touched.
    std::weak_ptr<Session> weak = m_ctx.session();
    m_ctx.services()->database().update(update, [this, weak](Status s) {
        if (auto session = weak.lock()) session->link.post([this, s] { posted(s); });
    });
}

// The outcome of a posting, on the interface thread: a stored posting empties the form and
// shows on the board; a refused one keeps the form as typed and says why.
void Jobs::posted(const Status& outcome) {
    ScreenSystem& screen = m_ctx.screen();
    if (!outcome.ok()) {
        screen.setText(el::JobFormErrorText, QStringLiteral("The job could not be posted: %1")
                                                 .arg(QString::fromStdString(outcome.message())));
        screen.show(el::JobFormErrorText);
        return;
    }
    for (const JobField& f : kJobFields) screen.setText(f.input, QString());
    screen.hide(el::JobForm);
    // The new row is not inserted by hand; it appears when the fetched table reaches stepJobs.
    updateJobs();
}

}  // namespace quorin
