// The script library: the category and script lists drawn when their reads arrive, saving and
// replacing scripts, categories, deleting and moving, the script menus and details, the
// built-in sets, the public-script menu and the demo-reel player.
#include "src/library/library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QJSEngine>
#include <QQmlEngine>
#include <QStringDecoder>
#include <algorithm>
#include <chrono>
#include <utility>

#include "client/counter.h"
#include "client/database.h"
#include "src/core/languagewatch.h"
#include "src/core/applog.h"
#include "src/core/preferences.h"
#include "layout/paths.h"
#include "src/library/catalog.h"
#include "src/library/names.h"
#include "src/library/scripticons.h"
#include "src/ui/themeimage.h"

namespace quorin {

Q_LOGGING_CATEGORY(lcLibrary, "quorin.library")

Library::Library(AppServices& services, std::shared_ptr<Session> session, ports::Ports& ports,
                 Scheduler& scheduler, QObject* parent)
    : QObject(parent),
      m_services(&services),
      m_session(std::move(session)),
      m_ports(ports),
      m_scheduler(scheduler),
      m_icons(std::make_shared<ScriptIcons>()) {
    // The empty list's text is read again in a new language.
    onLanguageChange(this, [this] { Q_EMIT listingChanged(); });
}

// The clamped choice is written to the preferences before it is compared with the current one, so
// a repeated choice is saved as well, while the signal goes out on a real change alone. A request
// for 0 is stored as 1 and a request for 9 as 4.
void Library::setColumns(int n) {
    n = std::clamp(n, 1, 4);
    if (AppServices* services = m_services) {
        Preferences& prefs = services->preferences();
        prefs.setInt(PrefKey::columns, n);
        prefs.save();
    }
    if (n == m_columns) return;
    m_columns = n;
    Q_EMIT columnsChanged();
}

// A number n of columns needs n row widths and n - 1 gaps. Adding one gap to the width and
// dividing by row plus gap therefore gives the columns that fit. With a row of 300 and a gap of
// 10, for example, a width of 610 gives 620 / 310 = 2, and 609 gives 1. The result is at least 1,
// even when the width is too small for one row or `most` is below 1.
int Library::fittingColumns(int most, double width) {
    const int fit = static_cast<int>((width + kColumnGap) / (kMinRowWidth + kColumnGap));
    return std::clamp(fit, 1, std::max(1, most));
}

// refreshCategories raises this flag and drawCategories lowers it, so it spans the time from
// asking for the library to drawing it.
void Library::setLoading(bool on) {
    if (on == m_loading) return;
    m_loading = on;
    Q_EMIT loadingChanged();
}

// The rows' icons are "image://scripticons/..." addresses: the engine that shows the lists
// (the one that made this object's script wrapper) gets the provider once.
void Library::provideIcons() {
    // qjsEngine gives null as long as no QML engine has wrapped this object. The call then does
    // nothing, and the next listing or draft tries again. Once the provider is found under its
    // name, further calls return at once.
    auto* engine = qobject_cast<QQmlEngine*>(qjsEngine(this));
    if (!engine || engine->imageProvider(QLatin1String(ScriptIcons::kProviderName))) return;
    // The engine takes ownership of the provider. The provider is handed the same icon store that
    // makes the rows' addresses in makeScriptRow, which is how an address leads back to its
    // picture.
    engine->addImageProvider(QLatin1String(ScriptIcons::kProviderName),
                             new ScriptIconProvider(m_icons));
}

void Library::start() {
    if (AppServices* services = m_services) {
        // The stored number is clamped to the same range as in setColumns, so a preference of 0 or
        // 12 shows as 1 or 4 columns. It is not written back here.
        const int stored = services->preferences().getInt(PrefKey::columns);
        m_columns = std::clamp(stored, 1, 4);
        Q_EMIT columnsChanged();
    }
}



// One string names the open panel, so opening a panel replaces the one before it, and the empty
// string means none. The public menu, both details panels, the replace question and the demo reel
// have state of their own, which this does not touch.
void Library::setOpenPanel(const QString& panel) {
    if (panel == m_openPanel) return;
    m_openPanel = panel;
    Q_EMIT openPanelChanged();
}
// Closes `panel` if it is the one open.
void Library::closePanel(const QString& panel) {
    if (m_openPanel == panel) setOpenPanel(QString());
}

QString Library::deleteTitle() const {
    return tr("Delete “%1”?").arg(m_subject);
}
// Both places are filled by one arg call, in a single pass. A script name that itself contains
// "%2" is therefore shown as it is and not replaced by the category.
QString Library::deleteNote() const {
    return tr("The script “%1” is removed from the category “%2” for good.")
        .arg(m_subject, m_currentCategory.value_or(QString()));
}

// The user that the account service reports now, also kept as the session's user.
std::optional<User> Library::currentUser() {
    // auth() is null until the dependency check has passed. A call made before that reports no
    // user and also clears the session's user, so the callers treat this time like being signed
    // out.
    Auth* service = auth();
    std::optional<User> u = service ? service->currentUser() : std::nullopt;
    m_session->setUser(u);
    return u;
}

// The account service once its dependency check has passed; null before.
Auth* Library::auth() const {
    if (m_session->dependencyStatus.load(std::memory_order_acquire) != 0) return nullptr;
    return &m_services->auth();
}

// One row of the script list or the primeset list, parsed once from its record.
ScriptRow Library::makeScriptRow(const Snapshot& script, const QString& category, bool primeset) {
    // A record's fields are read as text. The place of a search hit is not known here;
    // listSearchHits sets it on the finished row.
    auto field = [&script](const char* f) {
        return QString::fromStdString(script.child(f).text());
    };
    return ScriptRow{QString::fromStdString(script.key()),
                     field("user"),
                     field("description"),
                     field("documentation"),
                     field("video"),
                     field("clicks"),
                     m_icons->url(field("icon")),
                     category,
                     primeset,
                     {}};
}

// The script list (or the primeset list) set from `scripts` in one step.
void Library::listScripts(const Table& scripts, bool primeset) {
    // The rows are built in full before the list gets them. The placeholder is left out of a
    // category, while the maker's set is listed as it was read, and its rows carry no category.
    std::vector<ScriptRow> rows;
    rows.reserve(scripts.size());
    const QString category = primeset ? QString() : m_currentCategory.value_or(QString());
    for (const Snapshot& script : scripts)
        if (primeset || listedScript(script))
            rows.push_back(makeScriptRow(script, category, primeset));
    // The provider has to be registered before setRows, because the rows bring icon addresses that
    // the view may ask for as soon as it sees them.
    provideIcons();
    // Set ahead of markCategories and listingChanged: the first picks the marked button from
    // m_listing, and emptyText chooses its message by it.
    m_listing = primeset ? Listing::Primeset : Listing::Category;
    m_scriptList.setRows(std::move(rows));
    markCategories();
    Q_EMIT listingChanged();
}

// A maker's script is run by its name alone. A library script is run with the category of its own
// row and not with the selected one, so a search hit from another category runs the right script.
void Library::runScript(int row) {
    const ScriptRow* r = m_scriptList.at(row);
    if (!r) return;
    ports::ScriptRuns* runs = m_ports.runs;
    if (!runs) return;
    if (r->primeset)
        runs->runPrimesetScript(r->name);
    else
        runs->runLibraryScript(r->name, r->category, r->user);
}

// Runs the code of the draft on show as it stands, without storing it. With no draft, no port for
// runs or no code, nothing happens.
void Library::runDraft() {
    const ScriptDraft* d = draft();
    ports::ScriptRuns* runs = m_ports.runs;
    if (!d || !runs || d->command().isEmpty()) return;
    runs->runDraftScript(d->name(), d->language(), d->command());
}

void Library::openScriptMenu(int row, QObject* anchor) {
    const ScriptRow* r = m_scriptList.at(row);
    if (!r) return;
    // The pointer leads into the list's own rows. The copy stays valid if something that reacts to
    // the signals below sets new rows.
    const ScriptRow copy = *r;
    // A search hit's menu acts on the hit's own category (deleting, moving, editing it).
    if (!copy.primeset && !m_search.isEmpty()) {
        // deleteScript, moveScript, openEditCodePanel and the details panel read m_currentCategory
        // and know nothing of the row, so it has to be set before the menu offers them.
        m_currentCategory = copy.category;
        markCategories();
    }
    if (copy.primeset)
        openScriptPublicMenuPanel(anchor, copy.description, copy.name, copy.clicks,
                                  copy.documentation, copy.video);
    else
        openScriptMenuPanel(anchor, copy.description, copy.name, copy.documentation, copy.video,
                            copy.user);
}

// The script list shows `cat`; none clears it and asks for nothing.
void Library::selectCategory(std::optional<QString> cat) {
    // There are three cases. No category clears the list; an empty name lists an empty table; a
    // name merges the two cached tables through scriptsOf. Nothing is read from the database here,
    // so the list is as recent as those tables.
    m_currentCategory = cat;
    if (!cat) {
        // Set before clearScriptButtons, which emits listingChanged: whoever then reads emptyText
        // already gets the message for no category.
        m_listing = Listing::None;
        clearScriptButtons();
        markCategories();
        return;
    }
    Shared& caches = *m_shared;
    if (cat->isEmpty()) {
        caches.scriptTable.reset();
    } else {
        caches.scriptTable.publish(scriptsOf(*caches.categoryTable.take(),
                                             *caches.defaultCategoryTable.take(),
                                             cat->toStdString()));
    }
    listScripts(*caches.scriptTable.take(), false);
}

Library::AddScriptForm Library::readForm(const ScriptDraft& d) {
    return AddScriptForm{d.name(), d.category(), d.fields()};
}
// A form without a name, a script text or a category writes nothing, silently.
bool Library::incomplete(const AddScriptForm& f) {
    return f.name.isEmpty() || f.fields.command.empty() || f.category.isEmpty();
}
// A name the store cannot take as one key is refused with a message; nothing is written.
bool Library::refused(const AddScriptForm& f) {
    const Status s = checkName(NameKind::Script, f.name.toStdString());
    if (!s.ok()) popup(tr("Script name"), QString::fromStdString(s.message()));
    return !s.ok();
}
// After a save or replace: the panel closes (the next draft shows) and the count and score
// rise.
void Library::finishSave(ScriptDraft* d) {
    // The callers come here right after handing the update to the database, without waiting for
    // its answer. The draft leaves the queue and is deleted later, so `d` must not be kept after
    // this call.
    closeAddCategoryPanel();
    dropDraft(d);
    increaseScriptNumber();
}

// Removes paths one after the other; `done` runs after the last completion. An error is
// written to the debug output and the next removal still runs.
void Library::removeAll(Database& db, std::vector<std::string> paths, std::function<void()> done) {
    // The loop requests each removal without waiting for the answer to the one before. The counter
    // starts at the number of paths, and fetch_sub returns the value before the subtraction, so
    // exactly one completion sees 1 and calls `done`. It is atomic so that completions on
    // different threads cannot both miss or both take the last place. With an empty list there is
    // no completion, and `done` is not called.
    auto remaining = std::make_shared<std::atomic<int>>(static_cast<int>(paths.size()));
    for (const std::string& p : paths) {
        db.remove(p, [remaining, p, done](Status s) {
            if (!s.ok())
                qCDebug(lcLibrary).noquote() << "removing" << QString::fromStdString(p)
                                             << "failed:" << QString::fromStdString(s.toString());
            if (remaining->fetch_sub(1) == 1 && done) done();
        });
    }
}

// Deletes a script of `category` from all four halves, then reloads and recounts.
void Library::removeScript(const QString& category, const QString& name) {
    const std::optional<User> u = currentUser();
    // An empty category or name is turned away here, so that no removal path with an empty part is
    // built.
    if (!u || category.isEmpty() || name.isEmpty()) return;
    // The callback holds the session weakly. When the session has ended, lock() gives null and
    // `this` is not touched; otherwise the work is posted to the session's link, which brings it
    // to the interface thread. The other database callbacks that need this object follow the same
    // pattern.
    std::weak_ptr<Session> weak = m_session;
    removeAll(m_services->database(),
              scriptRemovals(u->uid, category.toStdString(), name.toStdString()), [this, weak] {
                  if (auto s = weak.lock()) s->link.post([this] { updateUserScriptNumber(); });
              });
    // The lists are read again without waiting for the removals. The script number waits for the
    // last one, because updateUserScriptNumber counts what is stored at that time.
    updateCategories();
    refreshCategories();
}

// ---- The browser

namespace {

// The categories of a table of the library (each a table of script records by name).
std::vector<ports::ScriptShelf> shelves(const Table& table) {
    std::vector<ports::ScriptShelf> out;
    out.reserve(table.size());
    for (const Snapshot& category : table) {
        ports::ScriptShelf shelf{category.key(), {}};
        for (const Snapshot& script : category.children()) {
            // A script without a "user" field gets no owner at all, which the receiver can tell
            // apart from an owner with an empty text. Placeholder records are passed on as well,
            // since nothing is filtered here.
            const Snapshot owner = script.child("user");
            shelf.scripts.push_back(
                {script.key(), owner.exists() ? std::optional(owner.text()) : std::nullopt});
        }
        out.push_back(std::move(shelf));
    }
    return out;
}

}  // namespace

std::vector<ports::ScriptShelf> Library::ownScripts() const {
    return shelves(*m_shared->categoryTable.take());
}

std::vector<ports::ScriptShelf> Library::defaultScripts() const {
    return shelves(*m_shared->defaultCategoryTable.take());
}

// Names the user's own categories alone. The drafts offer these as places to save to, so a
// category that exists in the default copy only is not among them.
QStringList Library::scriptCategories() const {
    QStringList names;
    for (const Snapshot& c : *m_shared->categoryTable.take())
        names.append(QString::fromStdString(c.key()));
    return names;
}

void Library::updateCategories() {
    const std::optional<User> u = currentUser();
    // While this user's halves are followed live their tables are current: emptying them here
    // would let a change that arrives before the reads draw a library with a half missing.
    if (!u || u->uid != m_live.uid || m_live.lost->load()) {
        m_shared->categoryTable.reset();
        m_shared->defaultCategoryTable.reset();
    }
    // Comes before the change counters are noted below, so that what following the account does to
    // them at once is already included in the noted values.
    followLive(m_session->user());
    loadQuickScripts(u);
    if (!u) {
        // Nothing of the account that signed out stays: its search, its maker's-set read.
        endSearch();
        m_primesetAsked = false;
        m_shared->primesetTable.reset();
        return drawCategories();
    }
    // The lists are drawn once both reads have arrived; a failed read leaves its table empty.
    Database& db = m_services->database();
    // The values of the counters when the reads are asked for. A read publishes its table if its
    // counter still has this value; if it has moved, the table has been changed in the meantime
    // and the older answer is thrown away.
    const unsigned own = m_shared->ownChanges, defaults = m_shared->defaultChanges;
    // One count for each of the two reads. Whichever ends last posts the drawing, so their order
    // does not matter. A failed or outdated read calls arrived() too, as otherwise the count would
    // stay above zero and the loading state would not end.
    auto pending = std::make_shared<std::atomic<int>>(2);
    auto arrived = [this, pending, weak = std::weak_ptr<Session>(m_session)] {
        if (pending->fetch_sub(1) != 1) return;
        if (auto s = weak.lock()) s->link.post([this] { drawCategories(); });
    };
    // The callback holds the shared tables themselves, not this object, so it can publish without
    // touching the Library. Only the drawing needs `this`, and that goes through the session.
    db.get(layout::half(u->uid, layout::Half::SmallData),
           [shared = m_shared, own, arrived](Result<Snapshot> r) {
               if (r.ok() && shared->ownChanges == own)
                   shared->categoryTable.publish(tableOf(*r));
               arrived();
           });
    db.get(layout::half(u->uid, layout::Half::SmallDefault),
           [shared = m_shared, defaults, arrived](Result<Snapshot> r) {
               if (r.ok() && shared->defaultChanges == defaults)
                   shared->defaultCategoryTable.publish(tableOf(*r));
               arrived();
           });
}

void Library::refreshCategories() {
    // The library is not read here: the session is asked to run its signed-in refresh. The loading
    // flag stays up until drawCategories runs.
    setLoading(true);
    m_session->requestSignedInRefresh();
}

void Library::getScripts(const QString& cat) {
    // Ending a search lists the earlier pick again, so it has to come first; the category asked
    // for then replaces that list. A null string means no category, while an empty string that is
    // not null selects the empty list.
    endSearch();
    selectCategory(cat.isNull() ? std::nullopt : std::optional<QString>(cat));
}

// Empties the rows but leaves m_listing and m_currentCategory as they are, so the next
// drawCategories can list the category again.
void Library::clearScriptButtons() {
    m_scriptList.setRows({});
    Q_EMIT listingChanged();
}

void Library::clearCategoryButtons() {
    m_categoryList.setNames({});
}

void Library::drawCategories() {
    setLoading(false);
    // Both tables are taken once and held in locals while the names are merged, so all the names
    // come from the same pair.
    const auto user = m_shared->categoryTable.take();
    const auto defaults = m_shared->defaultCategoryTable.take();
    QStringList names;
    // The qualified name is needed: the class has a categoryNames of its own, which would hide the
    // free function of the catalog.
    for (const std::string& n : quorin::categoryNames(*user, *defaults))
        names.append(QString::fromStdString(n));
    m_categoryList.setNames(names);
    Q_EMIT categoriesDrawn();
    // The search or the open category is listed again from the new tables; the maker's set
    // stays.
    if (!m_search.isEmpty())
        listSearchHits();
    else if (m_listing != Listing::Primeset)
        selectCategory(m_currentCategory);
}

// ---- Saving scripts from the add-script panel

void Library::storeScript(ScriptDraft* d) {
    // A draft takes one of four ways: something is missing and the panel says what, the name is
    // refused in a popup, the name is taken and the replace question opens, or the script is
    // written. In the first three the draft stays in the queue and nothing is stored.
    const std::optional<User> u = currentUser();
    if (!d || !u) return;
    const AddScriptForm f = readForm(*d);
    if (incomplete(f)) {
        // The panel stays open and says what is missing.
        d->setError(f.name.isEmpty() ? tr("Give the script a name.")
                          : f.fields.command.empty()
                              ? tr("The script has no code.")
                              : tr("Choose a category for the script "
                                               "(+ › New category makes one)."));
        return refreshCategories();
    }
    if (refused(f)) return;  // the panel stays open to rename
    const auto scripts =
        categoryScripts(*m_shared->categoryTable.take(), f.category.toStdString());
    // The name is compared, with case, with the user's own scripts in the cached table. The
    // default set is not consulted: an own script may carry the name of a default one, and
    // scriptsOf then lists the own record in its place.
    const bool taken = std::any_of(scripts.begin(), scripts.end(), [&f](const Snapshot& s) {
        return s.key() == f.name.toStdString();
    });
    if (taken) {
        // Remembers which draft asked. Another one can move to the front before the answer comes,
        // since openDraft puts its draft ahead of the others.
        m_replaceTarget = d;
        openReplacePanel();
    } else {
        m_services->database().update(
            addScriptUpdate(u->uid, f.category.toStdString(), f.name.toStdString(), f.fields),
            [](Status) {});
        finishSave(d);
    }
    refreshCategories();
}

void Library::setReplaceAsked(bool on) {
    if (on == m_replaceAsked) return;
    m_replaceAsked = on;
    Q_EMIT replaceAskedChanged();
}

void Library::openReplacePanel() {
    setReplaceAsked(true);
}

void Library::replaceScriptToDB(QObject*) {
    setReplaceAsked(false);
    // The draft that asked; the one shown when the question came from outside.
    ScriptDraft* d = m_replaceTarget ? m_replaceTarget.data() : draft();
    // Cleared before the first return below, so that a later answer does not reach this draft
    // again.
    m_replaceTarget = nullptr;
    const std::optional<User> u = currentUser();
    if (!u) return;
    if (d) {
        // The form is read anew instead of being kept from the time of the question. The draft
        // could have been changed since, so its completeness and its name are checked again before
        // anything is overwritten.
        const AddScriptForm f = readForm(*d);
        if (incomplete(f)) return refreshCategories();
        if (refused(f)) return;
        m_services->database().update(
            replaceScriptUpdate(u->uid, f.category.toStdString(), f.name.toStdString(), f.fields),
            [](Status) {});
        finishSave(d);
    }
    refreshCategories();
}

void Library::closeReplacePanel(QObject*) {
    setReplaceAsked(false);
}

// ---- Categories

void Library::openAddCategoryPanel() {
    // Takes away the message of an earlier attempt before the panel shows. The typed name is left
    // as it is.
    setCategoryNameError(QString());
    setOpenPanel(QStringLiteral("addCategory"));
}

void Library::closeAddCategoryPanel() {
    closePanel(QStringLiteral("addCategory"));
}

void Library::setCategoryNameError(const QString& message) {
    if (message == m_categoryNameError) return;
    m_categoryNameError = message;
    Q_EMIT formChanged();
}

void Library::addCategory() {
    const std::optional<User> u = currentUser();
    if (!u) return;
    const std::string name = m_newCategoryName.toStdString();
    // A name that is refused is refused on the panel, which stays open to rename: one the
    // store cannot take, the maker's set's (as stored, or as its button says), or one of the
    // user's own categories.
    if (Status s = checkName(NameKind::Category, name); !s.ok())
        return setCategoryNameError(QString::fromStdString(s.message()));
    // The length is passed along because a string_view does not promise a closing zero. These two
    // names are compared without regard to case, so "velmora" and "PRIMESET" are refused as well.
    // The check against the user's own categories below is exact: "Rigs" and "rigs" can stand side
    // by side.
    if (m_newCategoryName.compare(QLatin1String(kMakerCategory.data(), qsizetype(kMakerCategory.size())), Qt::CaseInsensitive) == 0 ||
        m_newCategoryName.compare(QLatin1String("Primeset"), Qt::CaseInsensitive) == 0)
        return setCategoryNameError(
            tr("“%1” is the name of the maker's set. Please choose another name.")
                .arg(m_newCategoryName));
    if (hasCategory(*m_shared->categoryTable.take(), name))
        return setCategoryNameError(
            tr("You have a category named “%1” already. Please choose another name.")
                .arg(m_newCategoryName));
    Database& db = m_services->database();
    db.update(newCategoryUpdate(u->uid, name), [](Status) {});
    closeAddCategoryPanel();
    // The new category is the one listed when the library has been read again.
    endSearch();
    // The category is only noted, not listed, because the cached table does not hold it yet. The
    // drawCategories after the refresh finds it here and lists it. endSearch has to run before
    // these lines, since it may select the earlier category and would overwrite the new one.
    m_currentCategory = m_newCategoryName;
    m_listing = Listing::Category;
    m_session->requestSignedInRefresh();
    if (ports::RunCounts* counts = m_ports.counts) {
        counts->addClick();
        counts->addScore(10);
    }
}

void Library::openDeleteCategoryPanel() {
    // The listed category is the one chosen to begin with.
    if (m_listing == Listing::Category && m_currentCategory &&
        categoryNames().contains(*m_currentCategory)) {
        // Happens only if a category is listed and its name is still among those shown. Otherwise
        // the choice stays what it was.
        m_deleteCategoryChoice = *m_currentCategory;
        Q_EMIT formChanged();
    }
    setOpenPanel(QStringLiteral("deleteCategory"));
}

void Library::closeDeleteCategoryPanel() {
    closePanel(QStringLiteral("deleteCategory"));
}

void Library::deleteCategory() {
    const QString category = m_deleteCategoryChoice;
    const std::optional<User> u = currentUser();
    if (!u || category.isEmpty()) return;
    std::weak_ptr<Session> weak = m_session;
    // The recount hangs on the last removal, because it counts the stored scripts. The rows and
    // the panel do not wait: they are cleared and closed right after the removals are requested.
    removeAll(m_services->database(), categoryRemovals(u->uid, category.toStdString()),
              [this, weak] {
                  if (auto s = weak.lock()) s->link.post([this] { updateUserScriptNumber(); });
              });
    clearScriptButtons();
    updateCategories();
    closeDeleteCategoryPanel();
    refreshCategories();
}

// ---- Deleting and moving scripts

void Library::showScriptDeletePanel(const QString& scriptName) {
    // The menu goes first, while m_openPanel still names it. This call also takes down the public
    // menu, which has a flag of its own and would stay up if the panel were merely switched.
    closeScriptOptionsPanel();
    m_subject = scriptName;
    setOpenPanel(QStringLiteral("deleteScript"));
    Q_EMIT subjectChanged();
}

void Library::deleteScript(const QString& scriptName) {
    if (!currentUser()) return;
    removeScript(m_currentCategory.value_or(QString()), scriptName);
    closeScriptOptionsPanel();
    closePanel(QStringLiteral("deleteScript"));
}

void Library::closeConfirmDeleteScriptPanel() {
    closePanel(QStringLiteral("deleteScript"));
    closeScriptOptionsPanel();
}

void Library::showMoveScriptPanel(const QString& scriptName) {
    closeScriptOptionsPanel();
    m_subject = scriptName;
    setOpenPanel(QStringLiteral("moveScript"));
    Q_EMIT subjectChanged();
}

void Library::moveScript(const QString& scriptName) {
    // Target and source are copied, because the copying and the removal run later, when the
    // panel's choice or the listed category may have changed.
    const QString target = m_moveChoice;
    const QString source = m_currentCategory.value_or(QString());
    qCDebug(lcLibrary).noquote() << "move from" << source << "to" << target;
    // A move into the same category has to stop here: the copy would land on the source, and the
    // removal that follows would delete the script itself.
    if (target == source || target.isEmpty() || source.isEmpty()) return;
    if (const std::optional<User> u = currentUser()) {
        // Both halves are copied; the source goes only when both copies are written, and no
        // sooner than a second after the move was confirmed.
        struct Move {
            std::atomic<int> pending{2};
            std::atomic<bool> failed{false};
            std::chrono::steady_clock::time_point confirmed = std::chrono::steady_clock::now();
        };
        auto move = std::make_shared<Move>();
        std::weak_ptr<Session> weak = m_session;
        Database* db = &m_services->database();
        const std::string uid = u->uid;
        auto finished = [this, move, weak, source, scriptName](bool ok) {
            // The failure is noted before the count is lowered. The half that finishes last
            // therefore sees a failure of the other half, and the source is kept.
            if (!ok) move->failed = true;
            if (move->pending.fetch_sub(1) != 1) return;
            auto s = weak.lock();
            if (!s) return;
            // A failed copy removes nothing; the library shows what was written.
            if (move->failed) {
                s->link.post([this] { refreshCategories(); });
                return;
            }
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - move->confirmed);
            // The removal waits for what is left of the second. If both copies took 300 ms, 700 ms
            // remain; if they took 1400 ms, the difference is negative and becomes 0.
            const auto rest = std::max(Scheduler::Ms(0), Scheduler::Ms(1000) - waited);
            s->link.post([this, source, scriptName, rest] {
                m_scheduler.after(
                    rest,
                    [this, source, scriptName] {
                        // These members hand the script to delayDeleteScript. They are filled when
                        // the step runs, from the captured values, so that a second move confirmed
                        // in the meantime cannot change which script this one removes.
                        m_currentScript = scriptName;
                        m_moveSourceCategory = source;
                        delayDeleteScript();
                    },
                    this);
            });
        };
        for (const layout::Half h : {layout::Half::SmallData, layout::Half::LargeData}) {
            // Only the user's own halves are read. A script that stands in the default copy alone
            // has no record there, so its move counts as failed and nothing is removed.
            const std::string from =
                layout::script(uid, h, source.toStdString(), scriptName.toStdString());
            const std::string_view half = layout::halfName(h);
            db->get(from, [db, uid, half, target, finished](Result<Snapshot> r) {
                // A failed read, or a source that is gone, copies nothing and removes nothing.
                if (!r.ok() || !r->exists()) return finished(false);
                // Each way out of this read reports exactly once, either directly on failure or
                // through the update's answer. The count of two depends on that.
                db->update(moveCopyUpdate(uid, half, target.toStdString(), *r),
                           [finished](Status s) { finished(s.ok()); });
            });
        }
    }
    m_currentScript = scriptName;
    closeMoveCategoryPanel();
}

void Library::closeMoveCategoryPanel() {
    closePanel(QStringLiteral("moveScript"));
}

void Library::delayDeleteScript() {
    removeScript(m_moveSourceCategory, m_currentScript);
}

// ---- Script menus and details

void Library::closeScriptOptionsPanel() {
    closePanel(QStringLiteral("scriptMenu"));
    closeScriptPublicMenu();
}

void Library::openScriptMenuPanel(QObject* instance, const QString& description,
                                  const QString& name, const QString& documentation,
                                  const QString& demo, const QString& userType) {
    m_menuScript = QVariantMap{{QStringLiteral("name"), name},
                               {QStringLiteral("description"), description},
                               {QStringLiteral("documentation"), documentation},
                               {QStringLiteral("video"), demo},
                               {QStringLiteral("user"), userType}};
    // Gives null when the anchor is missing or is not a QQuickItem.
    m_menuAnchor = qobject_cast<QQuickItem*>(instance);
    // The new script is announced before the panel opens, so the panel comes up with the right
    // content.
    Q_EMIT subjectChanged();
    setOpenPanel(QStringLiteral("scriptMenu"));
}

void Library::openScriptDescriptionPanel(const QString& description, const QString& name,
                                         const QString& documentation, const QString& demo,
                                         const QString& userType) {
    // Only a script whose user is "custom" can be edited. For any other the panel opens with the
    // values passed in, and no read of the stored "public" follows.
    m_detailsEditable = userType == QLatin1String("custom");
    m_detailsTitle = name;
    m_detailsDescription = description;
    m_detailsDocumentation = documentation;
    m_detailsVideo = demo;
    m_detailsOpen = true;
    // Type and name are kept for saveScriptDescriptionPanel, which takes no arguments and decides
    // by them whether and where to write.
    m_globalUserType = userType;
    m_scriptDescriptionPublicName = name;
    Q_EMIT detailsChanged();
    closePanel(QStringLiteral("scriptMenu"));
    // An own script's stored "public" fills the toggle when it has arrived.
    const std::optional<User> u = currentUser();
    const QString category = m_currentCategory.value_or(QString());
    if (!m_detailsEditable || !u || category.isEmpty()) return;
    std::weak_ptr<Session> weak = m_session;
    m_services->database().get(
        layout::script(u->uid, layout::Half::SmallData, category.toStdString(), name.toStdString()),
        [this, weak, name](Result<Snapshot> r) {
            auto s = weak.lock();
            if (!s || !r.ok()) return;
            const std::string stored = r->child("public").text();
            // A stored boolean is expected to read as "True" or "False". A missing field or
            // another text leaves the toggle as it is.
            if (stored != "True" && stored != "False") return;
            s->link.post([this, name, on = stored == "True"] {
                if (!m_detailsOpen || m_detailsTitle != name) return;  // closed or another since
                m_detailsPublic = on;
                Q_EMIT detailsChanged();
            });
        });
}

void Library::openLink(const QString& url) {
    if (url.isEmpty()) return;
    if (ports::Links* links = m_ports.links) links->openWebAddress(url);
}

void Library::saveScriptDescriptionPanel() {
    const std::optional<User> u = currentUser();
    const QString category = m_currentCategory.value_or(QString());
    const QString name = m_scriptDescriptionPublicName;
    // The same condition that makes the panel editable guards the writing. If it fails, nothing is
    // stored, yet the panel still closes and the library is still refreshed.
    if (u && m_globalUserType == QLatin1String("custom") && !category.isEmpty() &&
        !name.isEmpty()) {
        const std::string base = layout::key(layout::script(
            u->uid, layout::Half::SmallData, category.toStdString(), name.toStdString()));
        // Each of the four fields has a path of its own, so the update names just these and leaves
        // the record's others, such as its icon and user, out of it.
        UpdateMap m;
        m.emplace_back(base + "public/", m_detailsPublic);
        m.emplace_back(base + "documentation/", m_detailsDocumentation.toStdString());
        m.emplace_back(base + "video/", m_detailsVideo.toStdString());
        m.emplace_back(base + "description/", m_detailsDescription.toStdString());
        m_services->database().update(m, [](Status) {});
    }
    closeScriptDescriptionPanel();
    refreshCategories();
}

void Library::closeScriptDescriptionPanel() {
    if (m_detailsOpen) {
        m_detailsOpen = false;
        Q_EMIT detailsChanged();
    }
    closePanel(QStringLiteral("scriptMenu"));
}

// ---- Built-in sets and the script count

void Library::updateVelmoraCategory() {
    // Ends the search first, because the maker's set is to take its place. The callback tests
    // m_search again: a search typed while the read was under way owns the list, and the set then
    // stays in the cache without being listed.
    endSearch();
    readPrimeset([this] {
        if (m_search.isEmpty()) listScripts(*m_shared->primesetTable.take(), true);
    });
}

// Reads the maker's set into its cache; `then` runs on the interface thread once it is there.
void Library::readPrimeset(std::function<void()> then) {
    if (!currentUser()) return;
    std::weak_ptr<Session> weak = m_session;
    m_services->database().get(
        layout::primeset(false),
        [weak, shared = m_shared, then = std::move(then)](Result<Snapshot> r) {
            auto s = weak.lock();
            if (!s || !r.ok()) return;
            // Published before `then` is posted, because the callers' functions take the set from
            // this cache. A failed read does neither, so the earlier table stays and `then` is not
            // called.
            shared->primesetTable.publish(tableOf(*r));
            s->link.post(then);
        });
}

void Library::openRestoreDefaultsPanel() {
    setOpenPanel(QStringLiteral("restoreDefaults"));
}

void Library::closeRestoreDefaultsPanel() {
    closePanel(QStringLiteral("restoreDefaults"));
}

void Library::refreshDefaultScripts() {
    closeRestoreDefaultsPanel();
    if (const std::optional<User> u = m_session->user())
        copyDefaultScripts(QString::fromStdString(u->uid));
}

// Both halves of the shared default set are copied into the account; the library is read
// again once both copies are written (or failed).
void Library::copyDefaultScripts(const QString& userToUpdate) {
    AppServices* services = m_services;
    if (!services) return;
    Database* db = &services->database();
    const std::string uid = userToUpdate.toStdString();
    auto pending = std::make_shared<std::atomic<int>>(0);
    auto written = [this, pending, weak = std::weak_ptr<Session>(m_session)] {
        // Lowered once for each half that was started. The half that finds 1 is the last, and it
        // alone asks for the refresh.
        if (pending->fetch_sub(1) != 1) return;
        if (auto s = weak.lock()) s->link.post([this] { refreshCategories(); });
    };
    // `to` is captured as a bare pointer and used when the read arrives, long after this function
    // has returned. It therefore has to be a string literal, as in both calls below.
    auto copyHalf = [db, uid, written](const std::string& from, const char* to) {
        db->get(from, [db, uid, to, written](Result<Snapshot> r) {
            // A failed read, an empty copy and a finished update each call written() once. A way
            // out without it would keep the count above zero, and the refresh would not come.
            if (!r.ok()) return written();
            UpdateMap copy = defaultSetCopy(r.value(), uid, to);
            if (copy.empty()) return written();
            db->update(copy, [written](Status) { written(); });
        });
    };
    Auth* auth = this->auth();
    const bool small = currentUser().has_value();
    const bool large = auth && auth->currentUser();
    // The count has to be complete before the first copy starts, because a read may answer at
    // once. With both halves wanted it is 2, and with one it is 1.
    pending->store(int(small) + int(large));
    if (small) copyHalf(layout::defaultSet(false), "smallDefault");
    if (large) copyHalf(layout::defaultSet(true), "largeDefault");
    // No copy was started, so nothing will call written(); the refresh is asked for here instead.
    if (!small && !large) refreshCategories();
}

void Library::downloadNewTool(const QString& newTool) {
    const std::optional<User> u = currentUser();
    const std::optional<ToolName> tool = parseToolName(newTool.toStdString());
    // A text that names no tool ends here, before the refresh. Without a user nothing is copied,
    // but the refresh is still requested.
    if (!tool) return;
    if (u) {
        Database* db = &m_services->database();
        const std::string uid = u->uid;
        // The small and the large record are fetched and written independently, each when its own
        // read arrives, so one can succeed without the other.
        for (const bool large : {false, true}) {
            const std::string to =
                "/" +
                layout::script(uid, large ? layout::Half::LargeDefault : layout::Half::SmallDefault,
                               tool->category, tool->script);
            db->get(layout::defaultScript(large, tool->category, tool->script),
                    [db, to](Result<Snapshot> r) {
                        // A tool the default set does not hold adds nothing.
                        if (!r.ok() || !r->exists()) return;
                        db->update({{to, r->value()}}, [](Status) {});
                    });
        }
    }
    refreshCategories();
}

void Library::increaseScriptNumber() {
    const std::optional<User> u = currentUser();
    if (!u) return;
    // Adds to the stored numbers instead of setting them: one script and ten points of score for a
    // save. updateUserScriptNumber, by contrast, writes a total.
    incrementCounters(m_services->database(), {{layout::userField(u->uid, "scripts"), 1},
                                                     {layout::userField(u->uid, "score"), 10}});
}

void Library::updateUserScriptNumber() {
    // Counts the scripts afresh from the stored smallData and writes the total as text, replacing
    // what the single increments have built up. It runs after removals, where the number of
    // scripts that went is not tracked.
    const std::optional<User> u = currentUser();
    if (!u) return;
    Database* db = &m_services->database();
    const std::string uid = u->uid;
    db->get(layout::half(uid, layout::Half::SmallData), [db, uid](Result<Snapshot> r) {
        // A cancelled read ends without a log line; another failure is logged. In both cases the
        // stored number is left alone, since a count without data would set it wrongly.
        if (r.status().cancelled()) return;
        if (!r.ok()) {
            qCDebug(lcLibrary) << "faulted";
            return;
        }
        db->update(
            {{layout::key(layout::userField(uid, "scripts")), std::to_string(scriptCount(*r))}},
            [](Status) {});
    });
}

// ---- Public-script menu, its description, the demo-reel player

void Library::openScriptPublicMenuPanel(QObject* instance, const QString& description,
                                        const QString& name, const QString& clicks,
                                        const QString& documentation, const QString& video) {
    m_publicScript = QVariantMap{{QStringLiteral("name"), name},
                                 {QStringLiteral("description"), description},
                                 {QStringLiteral("clicks"), clicks},
                                 {QStringLiteral("documentation"), documentation},
                                 {QStringLiteral("video"), video}};
    m_menuAnchor = qobject_cast<QQuickItem*>(instance);
    // The public menu is shown by this flag and not through m_openPanel, which is why
    // closeScriptOptionsPanel closes it in a separate step.
    m_publicMenuOpen = true;
    Q_EMIT publicChanged();
}

void Library::closeScriptPublicMenu() {
    if (!m_publicMenuOpen) return;
    m_publicMenuOpen = false;
    Q_EMIT publicChanged();
}

void Library::openScriptPublicDescriptionPanel(const QString& description, const QString& name,
                                               const QString& clicks, QObject*) {
    // The menu closes and the details open under the one signal below, so a listener does not see
    // a state in between with neither of them.
    m_publicMenuOpen = false;
    m_publicDetails = QVariantMap{{QStringLiteral("name"), name},
                                  {QStringLiteral("description"), description},
                                  {QStringLiteral("clicks"), clicks}};
    m_publicDetailsOpen = true;
    Q_EMIT publicChanged();
}

void Library::closeScriptPublicDescriptionPanel() {
    if (m_publicDetailsOpen) {
        m_publicDetailsOpen = false;
        Q_EMIT publicChanged();
    }
    closePanel(QStringLiteral("scriptMenu"));
}

void Library::openProfileDemoReelPanel(const QString& video) {
    if (video.isEmpty()) return;
    // The address doubles as the player's open state: empty means closed. An empty address is
    // therefore turned away above.
    m_demoReel = video;
    Q_EMIT demoReelChanged();
}

void Library::closeDemoReelPanel(QObject*) {
    if (m_demoReel.isEmpty()) return;
    m_demoReel.clear();
    Q_EMIT demoReelChanged();
}

// ---- Scripts written in the app

void Library::popup(const QString& title, const QString& message) {
    // Without a port for notices the message is dropped, so a caller must not rely on the user
    // having seen it.
    if (m_ports.notices) m_ports.notices->showPopup(title, message);
}

// A draft of a script written in the app, shown at once (ahead of those from Maya): the code
// and the language can be changed, the categories are the user's own with the listed one
// chosen.
ScriptDraft* Library::openDraft(ScriptDraft::Kind kind, const QString& title, const QString& name,
                                const QString& language, const QString& code) {
    closeScriptOptionsPanel();
    provideIcons();
    auto draft = std::make_unique<ScriptDraft>(kind, title);
    draft->setName(name);
    draft->setSoftware(QStringLiteral("Autodesk Maya"));
    // Only the exact text "mel" is taken as MEL; any other value, including an empty one, becomes
    // "python".
    draft->setLanguage(language == QLatin1String("mel") ? QStringLiteral("mel")
                                                         : QStringLiteral("python"));
    draft->setCommand(code);
    draft->setCategories(scriptCategories(), m_currentCategory.value_or(QString()));
    // Taken before the move below empties the unique_ptr. The queue owns the draft, and it can be
    // cancelled at any time, so a caller that needs it in a later callback holds it in a QPointer,
    // as openCopyPanel and openEditCodePanel do.
    ScriptDraft* shown = draft.get();
    m_drafts.push_front(std::move(draft));
    Q_EMIT draftChanged();
    return shown;
}

void Library::receiveScript(const QString& name, const QString& icon, const QString& language,
                            const QString& command, const QString& software,
                            const QString& description) {
    // Tested with >= because openDraft adds its drafts without a limit, so the queue can already
    // be longer than kMaxDrafts.
    if (int(m_drafts.size()) >= kMaxDrafts) {
        const QString why = tr("“%1” was not kept: %2 scripts wait to be added "
                                           "already. Add or cancel those, then send it again.")
                                .arg(name)
                                .arg(m_drafts.size());
        AppLog::instance().write("Script from Maya", why.toStdString(), LogType::Warning);
        // Only the first refusal in a row opens a popup: exchange returns the old flag, which is
        // false that time and true afterwards. The log gets each refusal, and the next script that
        // is accepted lowers the flag again.
        if (!std::exchange(m_refusingDrafts, true)) popup(tr("Script from Maya"), why);
        return;
    }
    m_refusingDrafts = false;
    auto draft = std::make_unique<ScriptDraft>(ScriptDraft::Kind::FromMaya,
                                               tr("Script from Maya"));
    draft->setName(name);
    // An icon that is not a Base64 PNG leaves the panel's own picture; the script can still
    // be stored.
    const QUrl iconUrl = m_icons->url(icon);
    if (!icon.isEmpty() && iconUrl.isEmpty())
        qCDebug(lcLibrary) << "the icon of the received script is not a Base64 image";
    draft->setIcon(icon, iconUrl);
    draft->setLanguage(language);
    draft->setCommand(command);
    draft->setSoftware(software);
    draft->setDescription(description);
    // Unlike openDraft, this proposes no category. storeScript does not write a draft whose
    // category is empty, so one has to be chosen first.
    draft->setCategories(scriptCategories(), QString());
    provideIcons();  // before the panel asks for the icon
    // Goes to the back of the queue, so a script that arrives does not push aside the draft the
    // user is working on.
    m_drafts.push_back(std::move(draft));
    Q_EMIT draftChanged();
}

void Library::saveDraft() {
    ScriptDraft* d = draft();
    // A draft is not ready while openCopyPanel or openEditCodePanel still waits for the code, or
    // when that read failed. Stopping here keeps an empty text from being saved over a stored
    // script.
    if (!d || !d->ready()) return;
    if (d->kind() == ScriptDraft::Kind::EditCode) return saveEditedScript(d);
    storeScript(d);
}

void Library::cancelDraft() {
    if (ScriptDraft* d = draft()) dropDraft(d);
}

// The draft leaves the queue; it is deleted once the panel no longer shows it.
void Library::dropDraft(ScriptDraft* d) {
    auto it = std::find_if(m_drafts.begin(), m_drafts.end(),
                           [d](const std::unique_ptr<ScriptDraft>& p) { return p.get() == d; });
    // A draft that is no longer in the queue is ignored, so dropping it a second time does
    // nothing.
    if (it == m_drafts.end()) return;
    // Released before the erase, which would otherwise delete the draft on the spot. The panel can
    // still be bound to it until it has handled draftChanged; deleteLater waits for the event
    // loop.
    ScriptDraft* gone = it->release();
    m_drafts.erase(it);
    // The record of the edited script belongs to its draft and must not outlive it.
    if (m_edited && m_edited->draft == gone) m_edited.reset();
    Q_EMIT draftChanged();
    gone->deleteLater();
}

void Library::openNewScriptPanel() {
    if (!currentUser()) return;
    openDraft(ScriptDraft::Kind::New, tr("New script"), QString(),
              QStringLiteral("python"), QString());
}

Result<Library::ScriptFile> Library::readScriptFile(const QString& path) {
    const QFileInfo info(path);
    const QString shown = info.fileName().isEmpty() ? path : info.fileName();
    // Every text names the file as %1; the rest is filled in the same pass, so a name with a
    // % in it stays as it is.
    auto fail = [&shown](const QString& why, const auto&... rest) {
        return Status::InvalidArgument(why.arg(shown, rest...).toStdString());
    };
    auto mb = [](qint64 bytes) { return QString::number(double(bytes) / (1024 * 1024), 'f', 1); };
    const QString most = QString::number(kMaxScriptBytes / (1024 * 1024));
    // The checks that need no reading come first: existence, folder, suffix and size. The suffix
    // is compared in lower case, so "Rig.PY" is accepted.
    if (!info.exists()) return fail(tr("%1 cannot be found."));
    if (info.isDir()) return fail(tr("%1 is a folder, not a script file."));
    const QString suffix = info.suffix().toLower();
    if (suffix != QLatin1String("py") && suffix != QLatin1String("mel"))
        return fail(tr("%1 is not a Maya script: only .py and .mel files can be added."));
    if (info.size() > kMaxScriptBytes)
        return fail(tr("%1 is %2 MB; a script can be at most %3 MB."), mb(info.size()), most);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(tr("%1 cannot be read: %2."), file.errorString());
    // Asks for one byte more than the limit. A file that is too long then shows as kMaxScriptBytes
    // + 1 bytes and is refused, instead of being cut off without notice.
    QByteArray bytes = file.read(kMaxScriptBytes + 1);
    if (bytes.size() > kMaxScriptBytes)  // it grew since it was measured
        return fail(tr("%1 is larger than %2 MB, the most a script can be."), most);
    // The UTF-8 byte order mark is taken off, so that the code does not begin with an invisible
    // character.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    // Stateless, because the whole text is in one piece: a sequence cut off at the end counts as
    // an error and is not kept for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding happens in the conversion to QString, so the type must be written out. With
    // auto, hasError() would be asked before anything was decoded.
    const QString text = utf8(bytes);
    // A zero byte is valid UTF-8 and does not raise a decoding error, so it is looked for
    // separately. This also turns away plain English text saved as UTF-16 without a mark, where
    // every other byte is zero.
    if (utf8.hasError() || bytes.contains('\0'))
        return fail(tr("%1 is not a text file: a script must be UTF-8 text."));
    if (text.trimmed().isEmpty()) return fail(tr("%1 is empty."));
    // Only the last suffix is cut from the name: "rig.tools.py" becomes "rig.tools".
    return ScriptFile{
        info.completeBaseName(),
        suffix == QLatin1String("py") ? QStringLiteral("python") : QStringLiteral("mel"), text};
}

void Library::importScriptFile(const QUrl& file) {
    if (!currentUser()) return;
    const QString path =
        file.isLocalFile() || file.scheme().isEmpty() ? file.toLocalFile() : QString();
    if (path.isEmpty()) {
        popup(tr("Import a script"),
              tr("Only a file on this computer can be added: %1").arg(file.toString()));
        return;
    }
    Result<ScriptFile> read = readScriptFile(path);
    if (!read.ok()) {
        popup(tr("Import a script"), QString::fromStdString(read.status().message()));
        return;
    }
    openDraft(ScriptDraft::Kind::Imported, tr("Imported script"), read->name,
              read->language, read->code);
}

// ---- The quick row

namespace {
// The key contains the user's id, so accounts on the same computer each have a quick row of their
// own.
std::string quickScriptsKey(const QString& uid) {
    return "quickScripts/" + uid.toStdString();
}
}  // namespace

void Library::loadQuickScripts(const std::optional<User>& u) {
    const QString uid = u ? QString::fromStdString(u->uid) : QString();
    // For the same account the row in memory stands, so the frequent calls from updateCategories
    // do not read the preferences again. Signing out gives an empty id, which differs from the
    // last one and clears the row.
    if (uid == m_quickScriptsOf) return;
    m_quickScriptsOf = uid;
    m_quickScripts.clear();
    if (!uid.isEmpty() && m_services) {
        const std::string stored = m_services->preferences().getString(quickScriptsKey(uid), "");
        const QJsonArray rows = QJsonDocument::fromJson(QByteArray::fromStdString(stored)).array();
        // A stored text that is not JSON gives an empty array, and entries that are no objects or
        // have no name are dropped. A damaged preference thus costs the row or some entries, but
        // does not stop the loading.
        for (const QJsonValue& v : rows)
            if (v.isObject() && !v[QLatin1String("name")].toString().isEmpty())
                m_quickScripts.append(v.toObject().toVariantMap());
    }
    Q_EMIT quickScriptsChanged();
}

void Library::storeQuickScripts() {
    if (m_quickScriptsOf.isEmpty() || !m_services) return;
    Preferences& prefs = m_services->preferences();
    // The key comes from the account the row was loaded for, not from whoever is signed in at this
    // moment, so a row is not written under another account. The whole row is stored each time.
    prefs.setString(quickScriptsKey(m_quickScriptsOf),
                    QJsonDocument(QJsonArray::fromVariantList(m_quickScripts))
                        .toJson(QJsonDocument::Compact)
                        .toStdString());
    prefs.save();
    Q_EMIT quickScriptsChanged();
}

void Library::addQuickScript(const QString& scriptName) {
    closeScriptOptionsPanel();
    // Makes sure that the row in memory belongs to the current account before the tests below look
    // at it.
    loadQuickScripts(currentUser());
    const QString category = m_currentCategory.value_or(QString());
    if (m_quickScriptsOf.isEmpty() || category.isEmpty() || scriptName.isEmpty()) return;
    // The owner is looked up among the rows on show and stays empty if the script is not among
    // them. runQuickScript later passes it on as it was stored.
    QString user;
    for (int i = 0; i < m_scriptList.shownCount(); ++i)
        if (const ScriptRow* r = m_scriptList.at(i); r && r->name == scriptName) user = r->user;
    const QVariantMap entry{{QStringLiteral("name"), scriptName},
                            {QStringLiteral("category"), category},
                            {QStringLiteral("user"), user}};
    // The whole entry is compared, so the same name from another category counts as a different
    // script and can be added too. Testing this before the limit means that a script already in a
    // full row brings no popup.
    if (m_quickScripts.contains(entry)) return;
    if (m_quickScripts.size() >= kMaxQuickScripts)
        return popup(tr("Quick row"),
                     tr("The quick row holds %1 scripts at most; take one off first.")
                         .arg(kMaxQuickScripts));
    m_quickScripts.append(entry);
    storeQuickScripts();
}

void Library::removeQuickScript(int index) {
    if (index < 0 || index >= m_quickScripts.size()) return;
    m_quickScripts.removeAt(index);
    storeQuickScripts();
}

void Library::runQuickScript(int index) {
    if (index < 0 || index >= m_quickScripts.size()) return;
    const QVariantMap e = m_quickScripts.at(index).toMap();
    if (ports::ScriptRuns* runs = m_ports.runs)
        runs->runLibraryScript(e.value(QStringLiteral("name")).toString(),
                               e.value(QStringLiteral("category")).toString(),
                               e.value(QStringLiteral("user")).toString());
}

void Library::openImportPanel() {
    setOpenPanel(QStringLiteral("import"));
}

void Library::closeImportPanel() {
    closePanel(QStringLiteral("import"));
}

QString Library::importFolderIn(const QString& home) {
    const QDir h(home);
    // The folders are tried in this order and the first that exists is taken. isDir() is false for
    // a missing path as well as for a plain file, so if none of the three is a folder the home
    // folder itself is the result.
    for (const char* maya : {"maya/scripts", "Documents/maya/scripts",
                             "Library/Preferences/Autodesk/maya/scripts"})
        if (QFileInfo(h.filePath(QLatin1String(maya))).isDir())
            return QDir::cleanPath(h.filePath(QLatin1String(maya)));
    return home;
}

QUrl Library::importFolder() const {
    return QUrl::fromLocalFile(importFolderIn(QDir::homePath()));
}

void Library::importScriptFiles(const QList<QUrl>& files) {
    closeImportPanel();
    if (!currentUser()) return;
    // The files named, a folder standing for its own .py and .mel files (by name).
    QStringList paths, refused;
    // The work is done in two passes: this one turns the addresses into paths, the next reads the
    // files and queues the drafts. Both collect their refusals, so one bad file does not stop the
    // others. The local list `refused` hides the member function of that name here.
    for (const QUrl& url : files) {
        const QString path = url.isLocalFile() || url.scheme().isEmpty() ? url.toLocalFile() : QString();
        if (path.isEmpty()) {
            refused << tr("%1: only a file on this computer can be added").arg(url.toString());
        } else if (QFileInfo(path).isDir()) {
            const QDir folder(path);
            // The search goes one level deep and takes no scripts from subfolders. QDir's name
            // filters ignore case unless told otherwise, which matches the suffix test in
            // readScriptFile.
            const QStringList scripts = folder.entryList({QStringLiteral("*.py"), QStringLiteral("*.mel")},
                                                         QDir::Files | QDir::Readable, QDir::Name);
            if (scripts.isEmpty())
                refused << tr("%1 holds no .py or .mel file").arg(folder.dirName());
            for (const QString& f : scripts) paths << folder.filePath(f);
        } else {
            paths << path;
        }
    }
    QStringList added;
    for (const QString& path : paths) {
        // Tested for each file, because each accepted one makes the queue longer. The loop goes on
        // when the queue is full, so every file left over gets its own line in the summary.
        if (int(m_drafts.size()) >= kMaxDrafts) {
            refused << tr("%1: %2 scripts wait to be added already; add or cancel those first")
                           .arg(QFileInfo(path).fileName())
                           .arg(kMaxDrafts);
            continue;
        }
        Result<ScriptFile> read = readScriptFile(path);
        if (!read.ok()) {
            refused << QString::fromStdString(read.status().message());
            continue;
        }
        // Drafts show first-in first-out: each file waits behind the ones before it.
        auto draft = std::make_unique<ScriptDraft>(ScriptDraft::Kind::Imported,
                                                   tr("Imported script"));
        draft->setName(read->name);
        draft->setSoftware(QStringLiteral("Autodesk Maya"));
        draft->setLanguage(read->language);
        draft->setCommand(read->code);
        draft->setCategories(scriptCategories(), m_currentCategory.value_or(QString()));
        m_drafts.push_back(std::move(draft));
        added << read->name;
    }
    if (!added.isEmpty()) {
        provideIcons();
        // Sent once for the whole batch, after the last draft is in the queue and the icon
        // provider is registered.
        Q_EMIT draftChanged();
    }
    // One file that opened as a draft needs no word; anything else is summed up in one popup.
    if (refused.isEmpty() && added.size() <= 1) return;
    // With three files, one of them empty, the popup has an "Added" line for two scripts, then
    // "Refused (1):" and the reason. With a single bad file it says that no script was added and
    // gives the reason below.
    QStringList lines;
    if (!added.isEmpty())
        lines << tr("Added to review, one after the other (%1): %2.")
                     .arg(added.size())
                     .arg(added.join(QStringLiteral(", ")));
    else
        lines << tr("No script was added.");
    if (!refused.isEmpty())
        lines << tr("Refused (%1):").arg(refused.size()) << refused;
    popup(tr("Import scripts"), lines.join(QLatin1Char('\n')));
}

void Library::openCopyPanel(const QString& scriptName) {
    const std::optional<User> u = currentUser();
    const QString category = m_currentCategory.value_or(QString());
    if (!u || category.isEmpty()) return;
    // A new script of the user's own, which OK saves into the chosen category; the code shows
    // once it has arrived.
    QPointer<ScriptDraft> draft = openDraft(ScriptDraft::Kind::New, tr("Copy a starter script"),
                                            scriptName, QStringLiteral("python"), {});
    const QStringList own = scriptCategories();
    // openDraft has proposed the listed category. It is kept only if the user has a category of
    // that name; one known from the default copy alone leaves the choice open.
    draft->setCategories(own, own.contains(category) ? category : QString());
    draft->setReady(false);
    std::weak_ptr<Session> weak = m_session;
    // The callback captures no pointer to the Library: the weak session and the QPointer are
    // enough to tell whether there is still a draft to fill.
    m_services->database().get(
        layout::script(u->uid, layout::Half::LargeDefault, category.toStdString(),
                       scriptName.toStdString()),
        [weak, draft, scriptName](Result<Snapshot> r) {
            auto s = weak.lock();
            if (!s) return;
            const bool ok = r.ok() && r->child("command").exists();
            const QString code = ok ? QString::fromStdString(r->child("command").text()) : QString();
            const bool mel = ok && r->child("type").text() == "mel";
            s->link.post([draft, ok, code, mel, scriptName] {
                if (!draft) return;  // cancelled meanwhile
                // The draft keeps its not-ready state after a failed read, so saveDraft goes on
                // ignoring it and cancelling is what remains.
                if (!ok)
                    return draft->setError(
                        tr("The code of “%1” cannot be read; try again once the library has "
                           "reloaded.")
                            .arg(scriptName));
                draft->setCommand(code);
                draft->setLanguage(mel ? QStringLiteral("mel") : QStringLiteral("python"));
                // Set last, when code and language are in place, because from here on saveDraft
                // accepts the draft.
                draft->setReady(true);
            });
        });
}

void Library::openEditCodePanel(const QString& scriptName) {
    const std::optional<User> u = currentUser();
    const QString category = m_currentCategory.value_or(QString());
    if (!u || category.isEmpty()) return;
    // Its category is the one it is in (a move changes that); OK saves it there, and saving
    // over its own name needs no confirmation. OK waits until the code has arrived.
    QPointer<ScriptDraft> draft = openDraft(ScriptDraft::Kind::EditCode, tr("Edit script"),
                                            scriptName, QStringLiteral("python"), {});
    draft->setCategories({category}, category);
    draft->setCategoryFixed(true);
    draft->setReady(false);

    // Collects the two reads. A mutex is used instead of an atomic counter, because each answer
    // stores a value along with lowering the count, and both must be seen together.
    struct Loaded {
        std::mutex mutex;
        int pending = 2;      // guarded by mutex
        bool failed = false;  // guarded by mutex
        Value small, large;   // guarded by mutex
    };
    auto loaded = std::make_shared<Loaded>();
    std::weak_ptr<Session> weak = m_session;
    auto done = [this, weak, loaded, draft, category, scriptName] {
        auto s = weak.lock();
        if (!s) return;
        s->link.post([this, loaded, draft, category, scriptName] {
            if (!draft) return;  // cancelled meanwhile
            std::lock_guard lock(loaded->mutex);
            // A failed read, or a record that is not an object, leaves the draft not ready. Saving
            // then stays blocked, and the stored code cannot be overwritten with an empty text.
            if (loaded->failed || !loaded->small.is_object() || !loaded->large.is_object()) {
                draft->setError(tr("The code of “%1” cannot be read; try again "
                                               "once the library has reloaded.")
                                    .arg(scriptName));
                return;
            }
            // A field that is missing or not a string reads as empty. Asking get for a string on
            // another type would throw.
            auto text = [](const Value& v, const char* f) {
                auto it = v.find(f);
                return it != v.end() && it->is_string()
                           ? QString::fromStdString(it->get<std::string>())
                           : QString();
            };
            draft->setCommand(text(loaded->large, "command"));
            draft->setLanguage(text(loaded->large, "type") == QLatin1String("mel")
                                   ? QStringLiteral("mel")
                                   : QStringLiteral("python"));
            draft->setDescription(text(loaded->small, "description"));
            const QString icon = text(loaded->small, "icon");
            draft->setIcon(icon, m_icons->url(icon));
            // Only a stored boolean true counts as public; a missing field or a value of another
            // type does not.
            auto isPublic = loaded->small.find("public");
            draft->setPublic(isPublic != loaded->small.end() && isPublic->is_boolean() &&
                             isPublic->get<bool>());
            // Keeps the old name and the whole small record. saveEditedScript compares the name to
            // detect a renaming and builds the renamed record from this one, so that fields the
            // draft does not carry come along.
            m_edited = EditedScript{category, scriptName, loaded->small, draft};
            draft->setReady(true);
        });
    };
    for (const layout::Half h : {layout::Half::SmallData, layout::Half::LargeData}) {
        m_services->database().get(
            layout::script(u->uid, h, category.toStdString(), scriptName.toStdString()),
            [loaded, h, done](Result<Snapshot> r) {
                bool last;
                {
                    std::lock_guard lock(loaded->mutex);
                    if (!r.ok())
                        loaded->failed = true;
                    else
                        (h == layout::Half::SmallData ? loaded->small : loaded->large) = r->value();
                    // Decided under the lock, so exactly one of the two answers finds the count at
                    // zero.
                    last = --loaded->pending == 0;
                }
                // Called after the lock has been given back. The step that done() posts takes the
                // same mutex, which is not recursive and would block if the step ran on this
                // thread at once.
                if (last) done();
            });
    }
}

// Saves an edited own script: the code and language in place, or, renamed, the whole record
// under the new name and the old one removed, in one update.
void Library::saveEditedScript(ScriptDraft* draft) {
    const std::optional<User> u = currentUser();
    // m_edited is filled in the same step that makes the draft ready. A draft that does not match
    // it has no old name and no old record to work from, so nothing is written.
    if (!u || !m_edited || m_edited->draft != draft) return;
    const AddScriptForm f = readForm(*draft);
    const EditedScript& was = *m_edited;
    if (f.fields.command.empty())
        return draft->setError(tr("The script has no code."));
    if (f.name.isEmpty()) return draft->setError(tr("Give the script a name."));
    if (Status n = checkName(NameKind::Script, f.name.toStdString()); !n.ok())
        return draft->setError(QString::fromStdString(n.message()));
    const std::string cat = was.category.toStdString();
    const std::string name = f.name.toStdString();
    UpdateMap m;
    // With the name unchanged, five single fields are written and the rest of the small record is
    // left out of the update. The language goes into both halves, because each has a "type" of its
    // own.
    if (f.name == was.name) {
        const std::string small =
            layout::key(layout::script(u->uid, layout::Half::SmallData, cat, name));
        const std::string large =
            layout::key(layout::script(u->uid, layout::Half::LargeData, cat, name));
        appendField(m, small, "type", f.fields.type);
        appendField(m, small, "description", f.fields.description);
        appendField(m, small, "public", f.fields.isPublic);
        appendField(m, large, "command", f.fields.command);
        appendField(m, large, "type", f.fields.type);
    } else {
        // A new name must not land on another script of the category. The check uses the cached
        // table and compares with case, like storeScript, but answers with an error on the draft
        // instead of a replace question.
        const auto scripts = categoryScripts(*m_shared->categoryTable.take(), cat);
        if (std::any_of(scripts.begin(), scripts.end(),
                        [&name](const Snapshot& s) { return s.key() == name; }))
            return draft->setError(
                tr("“%1” already has a script named “%2”.").arg(was.category, f.name));
        // Starts from the loaded record and changes three fields, so that icon, documentation and
        // the others survive the renaming. The large record is built afresh from code and language
        // alone.
        Value small = was.small;
        small["type"] = f.fields.type;
        small["description"] = f.fields.description;
        small["public"] = f.fields.isPublic;
        const std::string old = was.name.toStdString();
        m.emplace_back("/" + layout::script(u->uid, layout::Half::SmallData, cat, name), small);
        m.emplace_back("/" + layout::script(u->uid, layout::Half::LargeData, cat, name),
                       Value{{"command", f.fields.command}, {"type", f.fields.type}});
        // A null value removes what is at its path. Renaming "Mirror" to "MirrorJoints" thus makes
        // four entries: two records under the new name and two nulls under the old one.
        m.emplace_back("/" + layout::script(u->uid, layout::Half::SmallData, cat, old), nullptr);
        m.emplace_back("/" + layout::script(u->uid, layout::Half::LargeData, cat, old), nullptr);
    }
    std::weak_ptr<Session> weak = m_session;
    // The draft has left the queue by the time the answer is handled, so a failure is told in a
    // popup and not on the panel. A cancelled update is passed over in silence.
    m_services->database().update(m, [this, weak, name](Status st) {
        auto s = weak.lock();
        if (!s || st.ok() || st.cancelled()) return;
        s->link.post([this, name, st] {
            popup(tr("Edit script"),
                  tr("“%1” was not saved: %2")
                      .arg(QString::fromStdString(name), QString::fromStdString(st.message())));
        });
    });
    // `was` refers into m_edited, which this call resets, so it must not be read after this line.
    // The callback above has its own copy of the name.
    dropDraft(draft);
    refreshCategories();
}

// ---- Searching the library

void Library::filterScripts(const QString& text) {
    // The text is trimmed before it is compared, so typing a blank at the end does not list the
    // hits again. A text of blanks alone ends the search.
    const QString needle = text.trimmed();
    if (needle == m_search) return;
    if (needle.isEmpty()) return endSearch();
    m_search = needle;
    Q_EMIT searchTextChanged();
    listSearchHits();
    // The first hits come from the tables at hand, without waiting. The maker's set is asked for
    // on the first search, and the hits are listed again when it arrives, if a search is still on.
    // Signing out lowers the flag.
    if (!m_primesetAsked) {
        m_primesetAsked = true;
        readPrimeset([this] {
            if (!m_search.isEmpty()) listSearchHits();
        });
    }
}

// Ends the search: what was picked before it is listed again.
void Library::endSearch() {
    if (m_search.isEmpty()) return;
    // Cleared before the lists are set, because emptyText and openScriptMenu take a text in
    // m_search to mean that hits are on show.
    m_search.clear();
    Q_EMIT searchTextChanged();
    // m_listing has kept its value during the search and tells what to bring back. If nothing was
    // listed before, no category is selected, which also clears one that the menu of a hit has
    // set.
    if (m_listing == Listing::Primeset)
        listScripts(*m_shared->primesetTable.take(), true);
    else
        selectCategory(m_listing == Listing::Category ? m_currentCategory : std::nullopt);
}

void Library::listSearchHits() {
    // Hits in the name come before hits in the description. For "mir", "Mirror" goes into the
    // first list, and "Flip" with the description "mirrors a pose" into the second. m_listing is
    // not changed, so endSearch can find its way back.
    std::vector<ScriptRow> byName, byDescription;
    auto consider = [&](const Snapshot& script, const QString& category, bool primeset,
                        const QString& place) {
        const QString name = QString::fromStdString(script.key());
        const bool nameHit = name.contains(m_search, Qt::CaseInsensitive);
        // The description is read only when the name does not match, so a script that matches in
        // both is listed once, among the name hits.
        if (!nameHit && !QString::fromStdString(script.child("description").text())
                             .contains(m_search, Qt::CaseInsensitive))
            return;
        ScriptRow row = makeScriptRow(script, category, primeset);
        row.place = place;
        (nameHit ? byName : byDescription).push_back(std::move(row));
    };
    const auto user = m_shared->categoryTable.take();
    const auto defaults = m_shared->defaultCategoryTable.take();
    for (const std::string& c : quorin::categoryNames(*user, *defaults)) {
        const QString category = QString::fromStdString(c);
        // The two halves come merged, so an own script hides the default one of the same name and
        // category, and the search shows what the category list would show.
        for (const Snapshot& script : scriptsOf(*user, *defaults, c)) {
            if (!listedScript(script)) continue;
            // The owner "locked" marks a script of the default set. It changes only the place
            // shown beside the hit; the row keeps the plain category name that running it needs.
            const bool builtIn = script.child("user").text() == "locked";
            consider(script, category, false,
                     builtIn ? tr("%1 · default set").arg(category) : category);
        }
    }
    for (const Snapshot& script : *m_shared->primesetTable.take())
        consider(script, QString(), true, tr("Maker's set"));
    // The second list is appended after the first, each in the order in which its scripts were
    // found.
    byName.insert(byName.end(), std::make_move_iterator(byDescription.begin()),
                  std::make_move_iterator(byDescription.end()));
    provideIcons();
    m_scriptList.setRows(std::move(byName), true);
    Q_EMIT listingChanged();
}

void Library::moveScriptSelection(int step) {
    m_scriptList.moveSelection(step);
}

void Library::runSelectedScript() {
    runScript(m_scriptList.selectedRow());
}

// The place of an empty list says why it is empty.
QString Library::emptyText() const {
    const QString category = m_currentCategory.value_or(QString());
    // The search is asked about first, because m_listing still names the earlier category or the
    // maker's set while hits are shown, and would give the wrong reason.
    if (!m_search.isEmpty())
        return tr("No script has “%1” in its name or its description.").arg(m_search);
    if (m_listing == Listing::Primeset) return tr("The maker's set has no scripts yet.");
    if (m_listing == Listing::Category && !category.isEmpty())
        return tr(
                   "“%1” has no scripts yet. Add one with + › New script, or send one "
                   "from Maya.")
            .arg(category);
    return tr("Pick a category to list its scripts");
}

// Marks the category whose scripts are listed (the primeset button marks the maker's set).
void Library::markCategories() {
    // For the maker's set, or when nothing is listed, an empty name is passed. m_currentCategory
    // can still hold a category at that time, so m_listing decides.
    m_categoryList.setSelected(m_listing == Listing::Category ? m_currentCategory.value_or(QString())
                                                              : QString());
}

}  // namespace quorin
