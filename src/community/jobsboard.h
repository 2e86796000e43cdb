#pragma once
// The jobs board: every posting lives in one shared node that anybody signed in reads and
// adds to; a poster may remove their own. The board reads it a page at a time, newest first:
// the newest 50, then the next older 50 when the list is scrolled to its end. JobsBoard is
// what the jobs tab, the posting's panel and the form bind to: the rows (JobsModel), the
// posting open on the panel, the form's draft and its error. Interface thread only; the
// database's completions run on its threads and hand their whole result to the interface
// thread through the session's link.

#include <QtQml/qqmlregistration.h>

#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "src/community/jobrows.h"
#include "src/community/rowsmodel.h"

namespace quorin {

class Database;
class Session;
namespace ports {
class Links;
}

Q_DECLARE_LOGGING_CATEGORY(lcJobs)  // quorin.jobs: this feature's debug lines

class JobsModel : public RowsModel<jobs::Job> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the jobs board owns its rows")

public:
    enum Role {
        Id = Qt::UserRole,
        Title,
        Company,
        Location,
        Rate,
        Content,
        Website,
        Complete,
        Mine,
        Posted  // the time of the posting in the user's locale ("" when the record has none)
    };
    using RowsModel::RowsModel;
    // The uid whose postings are `mine` (the signed-in user's; empty when signed out).
    void setOwner(const std::string& uid);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::string m_owner;
};

// The posting form's six texts, which the form's fields edit.
class JobDraft : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the jobs board owns its draft")
    /// @brief The posting's title (required).
    Q_PROPERTY(QString title MEMBER m_title NOTIFY changed)
    /// @brief The company (required).
    Q_PROPERTY(QString company MEMBER m_company NOTIFY changed)
    /// @brief The rate (optional).
    Q_PROPERTY(QString rate MEMBER m_rate NOTIFY changed)
    /// @brief The location (optional).
    Q_PROPERTY(QString location MEMBER m_location NOTIFY changed)
    /// @brief The description (optional).
    Q_PROPERTY(QString content MEMBER m_content NOTIFY changed)
    /// @brief The web address to apply at (required).
    Q_PROPERTY(QString website MEMBER m_website NOTIFY changed)

public:
    using QObject::QObject;
    jobs::Job posting() const;
    void clear();

Q_SIGNALS:
    void changed();

private:
    QString m_title, m_company, m_rate, m_location, m_content, m_website;
};

class JobsBoard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the App makes the jobs board")
    /// @brief The postings read so far, newest first.
    Q_PROPERTY(quorin::JobsModel* jobs READ jobs CONSTANT)
    /// @brief True from a read of the board until its answer has arrived.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    /// @brief The posting shown on the panel (title, company, location, rate, content, and
    /// posted: its time in the user's locale, "" when unknown).
    Q_PROPERTY(QVariantMap posting READ posting NOTIFY postingChanged)
    /// @brief Whether the posting's panel is open.
    Q_PROPERTY(bool postingOpen READ postingOpen NOTIFY postingChanged)
    /// @brief The posting form's texts.
    Q_PROPERTY(quorin::JobDraft* draft READ draft CONSTANT)
    /// @brief Whether the posting form is open.
    Q_PROPERTY(bool formOpen READ formOpen WRITE setFormOpen NOTIFY formChanged)
    /// @brief Why the form's posting was not stored; empty when there is nothing to say.
    Q_PROPERTY(QString formError READ formError NOTIFY formChanged)
    /// @brief Whether older postings may be left to read (the last page read was full).
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY loadingChanged)
    /// @brief Why the newest delete did not remove its posting; empty when there is nothing.
    Q_PROPERTY(QString deleteError READ deleteError NOTIFY deleteErrorChanged)

public:
    // `session` decides who is signed in and carries completions back; `links` opens the
    // address a posting applies at.
    JobsBoard(Database& db, std::shared_ptr<Session> session, ports::Links& links,
              QObject* parent = nullptr);

    JobsModel* jobs() { return &m_jobs; }
    bool loading() const { return m_loading; }
    QVariantMap posting() const { return m_posting; }
    bool postingOpen() const { return m_postingOpen; }
    JobDraft* draft() { return &m_draft; }
    bool formOpen() const { return m_formOpen; }
    void setFormOpen(bool open);
    QString formError() const { return m_formError; }
    bool hasMore() const { return m_hasMore; }
    QString deleteError() const { return m_deleteError; }

    /// @brief Reads the newest page again; the rows change when the answer has arrived.
    Q_INVOKABLE void refresh();
    /// @brief Reads the next older page (the list was scrolled to its end); its rows go after
    /// those shown, skipping any already shown. Nothing while a read is open or none is left.
    Q_INVOKABLE void loadMore();
    /// @brief Removes the signed-in user's posting `jobId`; its row goes when the server has
    /// removed it. A refusal is told in deleteError and the row stays.
    Q_INVOKABLE void deleteJob(const QString& jobId);
    /// @brief Opens row `row` on the panel; a posting that lacks a field does not open.
    Q_INVOKABLE void openRow(int row);
    /// @brief Opens the panel with the given posting; its apply button applies to `website`.
    /// `posted` is the time of the posting (ms since the epoch, 0 when unknown).
    Q_INVOKABLE void openPosting(const QString& title, const QString& content,
                                 const QString& company, const QString& location,
                                 const QString& rate, const QString& website,
                                 qint64 posted = 0);
    /// @brief Counts an apply tap (shared counter) and opens the open posting's address.
    Q_INVOKABLE void apply();
    /// @brief Counts an apply tap and opens `website`, whether or not the tap was counted.
    Q_INVOKABLE void applyAt(const QString& website);
    /// @brief Closes the posting's panel.
    Q_INVOKABLE void closePosting();
    /// @brief Posts the draft: stored, it empties the form and reads the board again; refused
    /// or incomplete, the form stays as typed and says why.
    Q_INVOKABLE void post();
    /// @brief Empties the rows (the settings screen closes).
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void loadingChanged();
    void postingChanged();
    void formChanged();
    void deleteErrorChanged();

private:
    void setLoading(bool on);
    void setFormError(const QString& text);
    void posted(bool stored, const QString& why);
    // Reads a page (older than `upTo`, or the newest) and hands its rows to `arrived`.
    void readPage(int n, std::optional<std::int64_t> upTo,
                  std::function<void(std::vector<jobs::Job>)> arrived);
    void deleted(const QString& jobId, bool removed, const QString& why);

    Database& m_db;
    std::shared_ptr<Session> m_session;
    ports::Links& m_links;
    JobsModel m_jobs;
    JobDraft m_draft;
    bool m_loading = false;
    quint64 m_round = 0;  // the latest read of the board; older answers are dropped
    QVariantMap m_posting;
    bool m_postingOpen = false;
    bool m_formOpen = false;
    QString m_formError;
    bool m_hasMore = false;
    QString m_deleteError;
};

}  // namespace quorin
