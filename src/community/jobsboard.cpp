// The jobs board: its rows, the posting on the panel and its apply count, and posting a new
// offer from the form's draft.
#include "src/community/jobsboard.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <algorithm>

#include "client/counter.h"
#include "client/database.h"
#include "layout/community.h"
#include "layout/paths.h"
#include "src/core/ports/links.h"
#include "src/core/session.h"

namespace quorin {

// Reads pages of postings into a list model and carries out what the tab, panel and form ask for.
// refresh and loadMore both go through readPage, whose database callback converts the records and
// posts them over the session's link, so that the board's state changes on the interface thread
// alone. Deletes and new postings take the same way back, ending in deleted and posted. Callbacks
// hold the session and the board weakly, and a round number lets the newest read win over earlier
// ones. A signed-in user must be checked for before readPage is called.
Q_LOGGING_CATEGORY(lcJobs, "quorin.jobs")

namespace {
QString q(const std::string& s) {
    return QString::fromStdString(s);
}
}  // namespace

// ---- JobsModel

namespace {

// The time of a posting in the user's locale; "" for a record that carries none.
QString postedText(std::int64_t ms) {
    // Zero stands for an unknown time, so it must not be formatted as a date in 1970.
    if (ms <= 0) return {};
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(ms), QLocale::ShortFormat);
}

}  // namespace

QVariant JobsModel::data(const QModelIndex& index, int role) const {
    const jobs::Job* j = index.isValid() ? at(index.row()) : nullptr;
    if (!j) return {};
    switch (role) {
        case Id:
            return q(j->id);
        case Title:
            return q(j->title);
        case Company:
            return q(j->company);
        case Location:
            return q(j->location);
        case Rate:
            return q(j->rate);
        case Content:
            return q(j->content);
        case Website:
            return q(j->website);
        case Complete:
            return j->complete;
        case Mine:
            // Signed out, the owner is empty; without the first test a record with an empty poster
            // would count as the user's own.
            return !m_owner.empty() && j->poster == m_owner;
        case Posted:
            return postedText(j->posted);
        default:
            return {};
    }
}

QHash<int, QByteArray> JobsModel::roleNames() const {
    // QML delegates bind to these names. The id goes out as jobId because `id` has a meaning of
    // its own in QML.
    return {{Id, "jobId"},          {Title, "title"},     {Company, "company"},
            {Location, "location"}, {Rate, "rate"},       {Content, "content"},
            {Website, "website"},   {Complete, "complete"}, {Mine, "mine"},
            {Posted, "posted"}};
}

void JobsModel::setOwner(const std::string& uid) {
    if (uid == m_owner) return;
    m_owner = uid;
    // Ownership is worked out in data(), so views must be told to ask again, but for the Mine role
    // only. With no rows there is no valid index range to announce.
    if (count() > 0) Q_EMIT dataChanged(index(0), index(count() - 1), {Mine});
}

// ---- JobDraft

jobs::Job JobDraft::posting() const {
    // Only the six typed texts are filled in. The poster joins them in post(), which also swaps
    // the typed website for the checked one.
    jobs::Job j;
    j.title = m_title.toStdString();
    j.company = m_company.toStdString();
    j.rate = m_rate.toStdString();
    j.location = m_location.toStdString();
    j.content = m_content.toStdString();
    j.website = m_website.toStdString();
    return j;
}

void JobDraft::clear() {
    for (QString* s : {&m_title, &m_company, &m_rate, &m_location, &m_content, &m_website})
        s->clear();
    // All six properties share this signal, so one emission after the last text is emptied updates
    // the whole form.
    Q_EMIT changed();
}

// ---- JobsBoard

JobsBoard::JobsBoard(Database& db, std::shared_ptr<Session> session, ports::Links& links,
                     QObject* parent)
    : QObject(parent), m_db(db), m_session(std::move(session)), m_links(links) {}

void JobsBoard::setLoading(bool on) {
    if (m_loading == on) return;
    m_loading = on;
    Q_EMIT loadingChanged();
}

void JobsBoard::readPage(int n, std::optional<std::int64_t> upTo,
                         std::function<void(std::vector<jobs::Job>)> arrived) {
    // Each read takes a new number. If read 4 is still open when read 5 starts, answer 4 finds
    // m_round at 5 and is dropped whole, and loading stays true until answer 5.
    const quint64 round = ++m_round;
    setLoading(true);
    // Set before the rows arrive, so that they are marked as the user's own from their first
    // display. This dereferences the user, hence the callers' check.
    m_jobs.setOwner(m_session->user()->uid);
    std::weak_ptr<Session> weak = m_session;
    QPointer<JobsBoard> self(this);
    m_db.query(layout::jobs(), jobsPage(n, upTo),
               [weak, self, round, arrived = std::move(arrived)](Result<Snapshot> r) mutable {
                   if (r.status().cancelled()) return;
                   auto s = weak.lock();
                   if (!s) return;
                   if (!r.ok())
                       qCDebug(lcJobs).noquote()
                           << "the board was not read:" << q(r.status().message());
                   // Stays empty when the read failed, which is different from a board with no
                   // postings: a failure leaves the shown rows alone, while an empty answer
                   // replaces or extends them.
                   std::optional<std::vector<jobs::Job>> rows;
                   if (r.ok()) rows = jobs::jobsOf(r->children());
                   s->link.post([self, round, rows = std::move(rows),
                                 arrived = std::move(arrived)]() mutable {
                       // The board is tested here and not in the database's callback, because it
                       // lives on the interface thread.
                       if (!self || round != self->m_round) return;
                       if (rows) arrived(std::move(*rows));
                       // Must follow arrived: hasMore has no signal of its own and is announced by
                       // loadingChanged, so its new value has to be in place first.
                       self->setLoading(false);
                   });
               });
}

void JobsBoard::refresh() {
    if (!m_session->user()) return;
    readPage(kJobsPage, std::nullopt, [this](std::vector<jobs::Job> rows) {
        // A full page only suggests more. With exactly 50 postings at distinct times this is true,
        // and the next loadMore asks for 51, gets 1 back and sets it to false.
        m_hasMore = int(rows.size()) >= kJobsPage;
        // Replaces every row, so older pages loaded before a refresh leave the list until they are
        // scrolled to again.
        m_jobs.setRows(jobs::newestFirst(std::move(rows)));
    });
}

void JobsBoard::loadMore() {
    // A second read would outdate the open one through the round number, so scrolling waits for
    // it. The row count matters because back() below needs a row.
    if (!m_session->user() || m_loading || !m_hasMore || m_jobs.count() == 0) return;
    // The page ends at the oldest time shown, whose postings come again: ask for as many more
    // as there are of them, so that a full page is new.
    const std::int64_t oldest = m_jobs.rows().back().posted;
    // If 3 shown postings share the oldest time, 53 are asked for: those 3 again and up to 50 new
    // ones.
    int again = 0;
    for (const jobs::Job& j : m_jobs.rows()) again += j.posted == oldest ? 1 : 0;
    const int n = kJobsPage + again;
    readPage(n, oldest, [this, n](std::vector<jobs::Job> page) {
        const int before = m_jobs.count();
        const bool full = int(page.size()) >= n;
        m_jobs.setRows(jobs::withOlderPage(m_jobs.rows(), std::move(page)));
        // A full page that adds no row also ends the paging; otherwise the same page would be
        // asked for at every scroll.
        m_hasMore = full && m_jobs.count() > before;
    });
}

void JobsBoard::deleteJob(const QString& jobId) {
    const std::optional<User> user = m_session->user();
    if (!user) return;
    const auto& rows = m_jobs.rows();
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [&](const jobs::Job& j) { return q(j.id) == jobId; });
    // Only one's own postings; the server's rules refuse the others all the same.
    if (it == rows.end() || it->poster != user->uid) return;
    std::weak_ptr<Session> weak = m_session;
    QPointer<JobsBoard> self(this);
    m_db.remove(layout::job(it->id), [weak, self, jobId](Status s) {
        if (s.cancelled()) return;
        // The message is turned into a QString here, so the posted call owns all it needs when it
        // runs later.
        if (auto session = weak.lock())
            session->link.post([self, jobId, ok = s.ok(), why = q(s.message())] {
                if (self) self->deleted(jobId, ok, why);
            });
    });
}

void JobsBoard::deleted(const QString& jobId, bool removed, const QString& why) {
    const QString text =
        removed ? QString() : tr("The job could not be deleted: %1").arg(why);
    // A successful delete has an empty text, which also takes away the error of an earlier one.
    if (text != m_deleteError) {
        m_deleteError = text;
        Q_EMIT deleteErrorChanged();
    }
    if (!removed) return;
    std::vector<jobs::Job> rows = m_jobs.rows();
    // Matched by id and not by row number, since a refresh or a further page may have moved the
    // rows while the server was answering.
    std::erase_if(rows, [&](const jobs::Job& j) { return q(j.id) == jobId; });
    m_jobs.setRows(std::move(rows));
}

void JobsBoard::openRow(int row) {
    const jobs::Job* j = m_jobs.at(row);
    if (!j) return;
    if (!j->complete) {
        qCDebug(lcJobs) << "job" << q(j->id) << "lacks a field";
        return;
    }
    openPosting(q(j->title), q(j->content), q(j->company), q(j->location), q(j->rate),
                q(j->website), j->posted);
}

void JobsBoard::openPosting(const QString& title, const QString& content, const QString& company,
                            const QString& location, const QString& rate, const QString& website,
                            qint64 posted) {
    // The panel gets its own copy of the texts, so a later refresh or delete in the list does not
    // change what it shows.
    m_posting = {{QStringLiteral("title"), title},     {QStringLiteral("content"), content},
                 {QStringLiteral("company"), company}, {QStringLiteral("location"), location},
                 {QStringLiteral("rate"), rate},       {QStringLiteral("website"), website},
                 {QStringLiteral("posted"), postedText(posted)}};
    m_postingOpen = true;
    Q_EMIT postingChanged();
}

void JobsBoard::apply() {
    if (m_posting.isEmpty()) return;
    applyAt(m_posting.value(QStringLiteral("website")).toString());
}

void JobsBoard::applyAt(const QString& website) {
    // Signed out, the tap is not counted. The callback captures nothing of the board, so it does
    // not matter whether the board still exists when it runs.
    if (m_session->user())
        incrementCounter(m_db, layout::general("jobsClicked"), 1, [](Status s) {
            if (!s.ok() && !s.cancelled())
                qCDebug(lcJobs).noquote() << "jobsClicked not counted:" << q(s.message());
        });
    // The address opens whether or not the tap could be counted.
    m_links.openWebAddress(website);
}

void JobsBoard::closePosting() {
    if (!m_postingOpen) return;
    // The texts stay in m_posting; only the flag changes.
    m_postingOpen = false;
    Q_EMIT postingChanged();
}

void JobsBoard::setFormOpen(bool open) {
    if (m_formOpen == open) return;
    m_formOpen = open;
    Q_EMIT formChanged();
}

void JobsBoard::setFormError(const QString& text) {
    if (m_formError == text) return;
    m_formError = text;
    Q_EMIT formChanged();
}

void JobsBoard::post() {
    if (!m_session->user()) return;
    // One copy is checked and written, so edits made while the write is under way do not reach the
    // record.
    const jobs::Job posting = m_draft.posting();
    if (const std::vector<std::string> missing = jobs::missingFields(posting); !missing.empty()) {
        // Nothing is written and the typed text stays.
        QStringList names;
        for (const std::string& m : missing) names.append(q(m));
        setFormError(tr("Please fill in %1.").arg(names.join(QStringLiteral(", "))));
        return;
    }
    const std::optional<std::string> website = jobs::applyAddress(posting.website);
    if (!website) {
        setFormError(tr("The web address to apply at must be an http or https "
                                    "address, e.g. https://studio.example/jobs."));
        return;
    }
    // Both checks have passed, so an error from an earlier try goes before the write starts.
    setFormError(QString());
    // The record carries its poster and the server's time of the write, as the rules ask.
    const UpdateMap update = jobPostUpdate(
        m_db.pushKey(layout::jobs()), m_session->user()->uid,
        JobFields{posting.title, posting.company, posting.rate, posting.location, posting.content,
                  *website});
    std::weak_ptr<Session> weak = m_session;
    QPointer<JobsBoard> self(this);
    m_db.update(update, [weak, self](Status s) {
        if (auto session = weak.lock())
            session->link.post([self, ok = s.ok(), why = q(s.message())] {
                if (self) self->posted(ok, why);
            });
    });
}

// The outcome of a posting: a stored posting empties the form and shows on the board; a
// refused one keeps the form as typed and says why.
void JobsBoard::posted(bool stored, const QString& why) {
    if (!stored) {
        setFormError(tr("The job could not be posted: %1").arg(why));
        return;
    }
    // The draft is emptied only now that the record is stored. The new row is not added by hand
    // but comes with the refresh.
    m_draft.clear();
    setFormOpen(false);
    refresh();
}

void JobsBoard::clear() {
    // With no rows loadMore does nothing, so the list fills again only through refresh. The draft
    // and the open posting are kept.
    m_jobs.setRows({});
}

}  // namespace quorin
