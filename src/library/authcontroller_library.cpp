// The script library's part of the controller: the category and script lists and their
// refresh steps, saving and replacing scripts, categories, deleting and moving, the script
// menus and details, the built-in sets, the public-script menu and the demo-reel player.
//
// Everything here runs on the interface thread except the completions, which capture the
// Session and the Database (never the controller) and reach the screen only through flags
// and Session::link.
#include <QDebug>
#include <QQmlEngine>
#include <QTimer>
#include <algorithm>
#include <chrono>

#include "client/counter.h"
#include "client/database.h"
#include "shell/authcontroller.h"
#include "core/preferences.h"
#include "layout/records.h"
#include "library/catalog.h"
#include "library/listlayout.h"
#include "library/names.h"
#include "library/scripticons.h"
#include "settings/settings.h"

namespace quorin {

// Kept apart from the controller and made on demand by LibraryOps::state. The icons sit behind a
// shared_ptr because the image provider registered in panels is given the same object, so the URLs
// set on the rows and the provider that serves them work from one store.
struct AuthController::LibraryState {
    std::shared_ptr<ScriptIcons> icons = std::make_shared<ScriptIcons>();
    // The script whose details are open, and the category a move takes its script from.
    QString scriptDescriptionPublicName;
    // Filled by the posted part of moveScript just before delayDeleteScript reads it, so the
    // removal uses the category the script was moved from even if another one has been selected in
    // the meantime.
    QString moveSourceCategory;
};

// Helpers of the library operations; a friend of the controller.
class LibraryOps {
public:
    using C = AuthController;

    // Creating the state on first access means no caller has to set it up first; panels and
    // makeScriptRow both rely on that when they reach for the icons.
    static C::LibraryState& state(C& c) {
        if (!c.m_library) c.m_library = std::make_shared<C::LibraryState>();
        return *c.m_library;
    }

    // The library's panels live in one layout element on the main screen ("canvas"), made on
    // first use, so that the screens over the main screen (settings, sign-in) cover them too.
    static QQuickItem* panels(C& c) {
        // The element is looked up by name on each call, so a second call returns here and nothing
        // below is repeated.
        if (QQuickItem* p = c.m_screen.element(QStringLiteral("LibraryPanels"))) return p;
        QQuickItem* canvas = c.m_screen.element(QStringLiteral("canvas"));
        // A layout that does not name a "canvas" still works through "MainCanvas"; with neither,
        // the callers get null and have to cope with it.
        if (!canvas) canvas = c.m_screen.element(QStringLiteral("MainCanvas"));
        if (!canvas) return nullptr;
        // qmlEngine() gives null for an item that no QML engine made; the panels are then still
        // created, just without the icon provider. The engine takes ownership of a provider it is
        // given, so the new object needs no delete here, and the check avoids registering another
        // one under the same name.
        if (QQmlEngine* engine = qmlEngine(canvas)) {
            if (!engine->imageProvider(QLatin1String(ScriptIcons::kProviderName)))
                engine->addImageProvider(QLatin1String(ScriptIcons::kProviderName),
                                         new ScriptIconProvider(state(c).icons));
        }
        // The controller and the Settings object are handed over as initial properties, so the
        // panels get them as part of being created.
        QVariantMap props{{QStringLiteral("controller"), QVariant::fromValue<QObject*>(&c)},
                          {QStringLiteral("settings"),
                           QVariant::fromValue(c.m_screen.object(QStringLiteral("Settings")))}};
        // What follows runs only when the element has just been made. That matters for the
        // primeset button further down: binding it on each call would make one press fetch the set
        // several times.
        QQuickItem* p = c.m_screen.create(QStringLiteral("LibraryPanels"), canvas, props);
        if (!p) return nullptr;
        ScreenSystem::fill(p);
        p->setZ(5);  // above the main screen's own items
        // The layout's primeset button lists the maker's set.
        if (QObject* primeset = c.m_screen.object(QStringLiteral("PrimesetCategoryButton")))
            ScreenSystem::onClicked(primeset, [&c] { c.updateVelmoraCategory(); });
        return p;
    }

    // Makes the panels before the lookup, because many of the names asked for exist only inside
    // LibraryPanels. The result is still null when the layout has no such element, so callers test
    // it.
    static QQuickItem* element(C& c, const char* name) {
        panels(c);
        return c.m_screen.element(QString::fromLatin1(name));
    }
    // An element the layout lacks is skipped silently. Even a call that hides something goes
    // through element() and may therefore create the panels.
    static void show(C& c, const char* name, bool visible) {
        if (QQuickItem* e = element(c, name)) e->setVisible(visible);
    }
    // A missing child and a missing property both read as an empty string, since an invalid
    // QVariant converts to one. The property defaults to "text"; the category dropdown is read
    // through "currentText".
    static QString text(QObject* panel, const char* child, const char* property = "text") {
        QQuickItem* e = ScreenSystem::child(panel, QString::fromLatin1(child));
        return e ? e->property(property).toString() : QString();
    }

    // The user that the account service reports now, also kept as the session's user.
    static std::optional<User> currentUser(C& c) {
        // Without an account service the result is nullopt, and that is stored too, so a user who
        // has signed out does not linger in the session. The operations call this first and then
        // use the returned copy's uid for their paths.
        std::optional<User> u = c.m_auth ? c.m_auth->currentUser() : std::nullopt;
        c.m_session->setUser(u);
        return u;
    }

    // Binds `handler` to `button` in place of every binding made here before.
    static void rebind(QObject* button, std::function<void()> handler) {
        // A null button is accepted, so the result of element() can be passed in directly.
        if (!button) return;
        static const QString tag = QStringLiteral("libraryBinding");
        for (QObject* child : button->children())
            if (child->objectName() == tag) delete child;
        // The children that onClicked adds are found by comparing with this copy of the list. They
        // get the tag as their object name, which lets the next rebind tell them from the children
        // the button had of its own.
        const QObjectList before = button->children();
        ScreenSystem::onClicked(button, std::move(handler));
        for (QObject* child : button->children())
            if (!before.contains(child)) child->setObjectName(tag);
    }

    // Removes a row from its list at once (layouts and counts see it gone) and destroys it.
    static void removeRow(QQuickItem* row) {
        // Clearing the parent item takes the row out of childItems() immediately, whenever the
        // destruction itself takes place. Without it a list refilled straight away could still
        // contain the old rows.
        row->setParentItem(nullptr);
        ScreenSystem::destroy(row);
    }

    // One row of the script list or the primeset list.
    static Status makeScriptRow(C& c, QQuickItem* list, const Snapshot& script, bool primeset,
                                double& h) {
        // The template has to provide four named parts, with NameText looked up inside NameButton.
        // They are checked before the first handler is bound, and h is changed only by a row that
        // was completed.
        QQuickItem* row = c.m_screen.create(QStringLiteral("NewScriptTemplate"), list);
        if (!row) return Status::Internal("NewScriptTemplate cannot be made");
        QQuickItem* nameButton = ScreenSystem::child(row, QStringLiteral("NameButton"));
        QQuickItem* nameText =
            nameButton ? ScreenSystem::child(nameButton, QStringLiteral("NameText")) : nullptr;
        QQuickItem* iconButton = ScreenSystem::child(row, QStringLiteral("IconButton"));
        QQuickItem* optionsButton = ScreenSystem::child(row, QStringLiteral("OptionsButton"));
        if (!nameButton || !nameText || !iconButton || !optionsButton)
            return Status::InvalidArgument("NewScriptTemplate lacks one of its buttons");

        // What the handlers need of the record, kept with the row.
        const QString key = QString::fromStdString(script.key());
        // This lambda refers to the record and is used only while the row is being built. The
        // click handlers capture the extracted QStrings by value instead, because they outlive the
        // table the record came from.
        auto field = [&script](const char* f) {
            return QString::fromStdString(script.child(f).text());
        };
        const QString user = field("user");
        const QString description = field("description");
        const QString documentation = field("documentation");
        const QString video = field("video");
        // A primeset row runs through executePrimesetScriptToMaya, binds no handler to its icon,
        // and opens the public menu, which also needs the click count. A row of the user's list
        // runs from both name and icon and opens the menu with delete and move.
        if (primeset) {
            const QString clicks = field("clicks");
            ScreenSystem::onClicked(nameButton, [&c, key] { c.executePrimesetScriptToMaya(key); });
            ScreenSystem::onClicked(
                optionsButton, [&c, optionsButton, description, key, clicks, documentation, video] {
                    c.openScriptPublicMenuPanel(optionsButton, description, key, clicks,
                                                documentation, video);
                });
        } else {
            // The category is read at the moment of the click, while key and user were fixed when
            // the row was made. With no category selected, an empty string is passed on.
            auto run = [&c, key, user] {
                c.executeScriptToMaya(key, c.m_currentCategory.value_or(QString()), user);
            };
            ScreenSystem::onClicked(nameButton, run);
            ScreenSystem::onClicked(iconButton, run);
            ScreenSystem::onClicked(
                optionsButton, [&c, row, description, key, documentation, video, user] {
                    c.openScriptMenuPanel(row, description, key, documentation, video, user);
                });
        }
        // When the icon store returns an empty URL the property is left alone, so the template's
        // own picture stays.
        const QUrl icon = state(c).icons->url(field("icon"));
        if (!icon.isEmpty()) row->setProperty("icon", icon);
        nameText->setProperty("text", key);
        row->setScale(1);
        // The height is handed back so that the caller can size the container from a real row
        // instead of the preset value.
        h = row->height();
        return Status::Ok();
    }

    // The script list (or the primeset list) rebuilt from `scripts`.
    static Status listScripts(C& c, const Table& scripts, bool primeset) {
        // The old rows go before anything can fail, so an error never leaves the previous list on
        // screen. The rows then follow the table's order, and the first failing row ends the loop
        // with its status.
        c.clearScriptButtons();
        QQuickItem* list = element(c, "scriptScrollView");
        // A layout without the list has nothing to show an empty table in.
        if (!list)
            return scripts.empty() ? Status::Ok()
                                   : Status::InvalidArgument("scriptScrollView is missing");
        // The preset row height counts only while no row has been completed, for example with an
        // empty table; after that h holds the height of the latest row.
        double h = listlayout::kRowHeight;
        int n = 0;
        Status result;
        for (const Snapshot& script : scripts) {
            // Only the user's own list is filtered through listedScript; the primeset shows each
            // record of its table. A skipped record does not count towards n, so it leaves no gap
            // in the container's height.
            if (!primeset && !listedScript(script)) continue;
            result = makeScriptRow(c, list, script, primeset, h);
            if (!result.ok()) break;
            ++n;
        }
        // Runs after an early break as well, with n being the rows completed up to then.
        list->setHeight(listlayout::scriptContainerHeight(n, h));
        return result;
    }

    // The script list shows `cat`; none clears it and asks for nothing.
    static void selectCategory(C& c, std::optional<QString> cat) {
        // Three cases follow. No value clears the rows and raises nothing; an empty name also
        // drops the published table; a real name publishes that category's scripts. In the last
        // two cases the drawing is left to stepScripts.
        c.m_currentCategory = cat;
        if (!cat) {
            c.clearScriptButtons();
            return;
        }
        auto& caches = C::caches();
        if (cat->isEmpty()) {
            c.clearScriptButtons();
            caches.scriptsDict.reset();
        } else {
            // The table is put together from both cached tables, the user's own scripts and the
            // default ones, so selecting a category needs no read from the database.
            caches.scriptsDict.publish(scriptsOf(*caches.categoriesDict.take(),
                                                 *caches.defaultCategoriesDict.take(),
                                                 cat->toStdString()));
        }
        // Raised after the table is in place, because stepScripts draws whatever scriptsDict holds
        // when it runs.
        c.m_session->checkScripts.raise();
    }

    // Shows a refused name's message on the panel's "NameErrorText" when it has one, and in
    // the popup otherwise.
    static void refuseName(C& c, QObject* panel, const char* title, const Status& why) {
        // The message text comes from the failed check itself, so the caller supplies only the
        // popup's title, and that title is used only when the panel has no label of its own.
        const QString message = QString::fromStdString(why.message());
        if (QQuickItem* label = ScreenSystem::child(panel, QStringLiteral("NameErrorText"))) {
            label->setProperty("text", message);
            label->setVisible(true);
        } else {
            c.ShowPopup(QString::fromLatin1(title), message);
            // Above the panel whose name it refuses.
            if (QQuickItem* popup = c.m_screen.element(QStringLiteral("PanelPopup")))
                popup->setZ(1001);
        }
    }

    // What the add-script panel holds.
    struct AddScriptForm {
        // The name and category stay QStrings because they are used on the screen and as path
        // parts; the remaining values go into the record as they are.
        QString name;
        QString category;
        ScriptFields fields;
    };
    static AddScriptForm readForm(QObject* panel) {
        AddScriptForm f;
        // Reads the widgets as they stand at the moment of the call and keeps nothing, so two
        // calls can give different forms if the panel was edited in between.
        f.name = text(panel, "nameText");
        f.category = text(panel, "Dropdown", "currentText");
        f.fields.type = text(panel, "LanguageValue").toStdString();
        f.fields.description = text(panel, "descriptionText").toStdString();
        f.fields.icon = text(panel, "IconByteLabel").toStdString();
        f.fields.documentation = text(panel, "websiteText").toStdString();
        f.fields.video = text(panel, "scriptVideoText").toStdString();
        f.fields.software = text(panel, "SoftwareValue").toStdString();
        QQuickItem* toggle = ScreenSystem::child(panel, QStringLiteral("ScriptPublicToggle"));
        // A panel without the toggle gives a script that is not public.
        f.fields.isPublic = toggle && toggle->property("checked").toBool();
        f.fields.command = text(panel, "ScriptValue").toStdString();
        return f;
    }
    // A form without a name, a script text or a category writes nothing, silently.
    static bool incomplete(const AddScriptForm& f) {
        // Description, icon, documentation, video and software may be empty; only the name, the
        // command and the category are required.
        return f.name.isEmpty() || f.fields.command.empty() || f.category.isEmpty();
    }
    // A name the store cannot take as one key is refused with a message; nothing is written.
    static bool refused(C& c, QObject* panel, const AddScriptForm& f) {
        // Returns true when the caller has to stop. The message has been shown by then, so callers
        // simply return.
        const Status s = checkName(NameKind::Script, f.name.toStdString());
        if (!s.ok()) refuseName(c, panel, "Script name", s);
        return !s.ok();
    }
    // After a save or replace: the panels close and the count and score rise.
    static void finishSave(C& c, QQuickItem* panel) {
        // The static pointer is set to null right after the panel is destroyed. Both addScriptToDB
        // and replaceScriptToDB start from that pointer and test it, so a later request finds no
        // panel instead of a destroyed one.
        show(c, "addCategoryPanel", false);
        ScreenSystem::destroy(panel);
        C::newScriptInstance() = nullptr;
        c.increaseScriptNumber();
    }

    // Removes paths one after the other; `done` runs after the last completion. An error is
    // written to the debug output and the next removal still runs.
    static void removeAll(Database& db, std::vector<std::string> paths,
                          std::function<void()> done) {
        // The counter is shared by the completions and is atomic because they need not run on the
        // interface thread. With an empty list of paths no completion exists, so `done` is not
        // called.
        auto remaining = std::make_shared<std::atomic<int>>(static_cast<int>(paths.size()));
        for (const std::string& p : paths) {
            db.remove(p, [remaining, p, done](Status s) {
                if (!s.ok())
                    qDebug().noquote() << "removing" << QString::fromStdString(p)
                                       << "failed:" << QString::fromStdString(s.toString());
                // fetch_sub returns the value before the subtraction. With four paths the
                // completions see 4, 3, 2 and 1, and the one that sees 1 is the last and calls
                // `done`. Failed removals count down too, so one error does not hold it back.
                if (remaining->fetch_sub(1) == 1 && done) done();
            });
        }
    }

    // Deletes a script of `category` from all four halves, then reloads and recounts.
    static void removeScript(C& c, const QString& category, const QString& name) {
        // Returns without touching the database when nobody is signed in or when a name is empty,
        // since the paths are built from all three parts.
        const std::optional<User> u = currentUser(c);
        if (!u || category.isEmpty() || name.isEmpty()) return;
        std::weak_ptr<C::Session> weak = c.m_session;
        // The recount waits for the last removal, so that it counts what is left. It goes through
        // the session's link because the completion may not touch the controller, and the weak
        // pointer lets it do nothing if the session is gone.
        removeAll(c.m_services->database(),
                  scriptRemovals(u->uid, category.toStdString(), name.toStdString()), [weak] {
                      if (auto s = weak.lock())
                          s->link.post([](C& ctl) { ctl.updateUserScriptNumber(); });
                  });
        c.updateCategories();
        c.refreshCategories();
    }

    // Moves an image-bearing menu so that its corner sits at `anchor`, inside the screen.
    static void placeAt(QQuickItem* menu, QObject* anchor) {
        // An anchor that is not an item, or a menu without a parent, leaves the menu where it is.
        auto* at = qobject_cast<QQuickItem*>(anchor);
        QQuickItem* parent = menu->parentItem();
        if (!at || !parent) return;
        // The point is the anchor's lower left corner, expressed in the coordinates of the menu's
        // parent, so the menu opens just beneath the anchor.
        QPointF p = at->mapToItem(parent, QPointF(0, at->height()));
        // In a parent 800 wide, a menu 200 wide may start at 600 at most, so an anchor at 700
        // gives 600. The inner max keeps the upper bound from falling below zero, which std::clamp
        // requires: a menu 900 wide ends up at 0.
        p.setX(std::clamp(p.x(), 0.0, std::max(0.0, parent->width() - menu->width())));
        p.setY(std::clamp(p.y(), 0.0, std::max(0.0, parent->height() - menu->height())));
        menu->setPosition(p);
    }
};

// ---- The browser

void AuthController::updateCategories() {
    // Empties both cached tables and reads them again for the current user. Emptying comes first,
    // so that after a sign-out the next draw has no categories of the previous user.
    LibraryOps::panels(*this);
    auto& c = caches();
    c.categoriesDict.reset();
    c.defaultCategoriesDict.reset();
    if (const std::optional<User> u = LibraryOps::currentUser(*this)) {
        Database& db = m_services->database();
        const std::string base = "scripts/" + u->uid + "/";
        // A failed or late read leaves the empty table; the draw does not wait for it.
        db.get(base + "smallData", [](Result<Snapshot> r) {
            // The caches are reached through a static function, so this completion captures
            // nothing and cannot outlive anything it uses.
            if (r.ok()) caches().categoriesDict.publish(tableOf(*r));
        });
        db.get(base + "smallDefault", [](Result<Snapshot> r) {
            if (r.ok()) caches().defaultCategoriesDict.publish(tableOf(*r));
        });
    }
    // Scheduled with or without a user, because delayCategoryCheck also takes the loading cover
    // away. The slot is given by name as a string, so renaming the method means changing this text
    // too.
    FrameDriver::callLater(this, "delayCategoryCheck", 2000);
}

// The delayed half of updateCategories: the cover goes and the raised flag lets stepCategories
// draw from whatever tables have arrived by now.
void AuthController::delayCategoryCheck() {
    m_screen.hide(QStringLiteral("LoadingPanel"));
    m_session->checkCategories.raise();
}

// Reads nothing itself; it covers the screen and raises checkLogUpdate. The cover's height of 1000
// puts it over the library's panels and the replace question at 950.
void AuthController::refreshCategories() {
    if (QQuickItem* cover = m_screen.element(QStringLiteral("LoadingPanel"))) {
        cover->setVisible(true);
        cover->setZ(1000);
    }
    m_session->checkLogUpdate.raise();
}

// A null QString and an empty one are different here: QString() means that no category is
// selected, while "" is passed on as a category with an empty name.
void AuthController::getScripts(const QString& cat) {
    LibraryOps::selectCategory(*this, cat.isNull() ? std::nullopt : std::optional<QString>(cat));
}

// childItems() returns its list by value, so taking rows out of the parent inside the loop does
// not disturb the iteration.
void AuthController::clearScriptButtons() {
    if (QQuickItem* list = m_screen.element(QStringLiteral("scriptScrollView")))
        for (QQuickItem* row : list->childItems()) LibraryOps::removeRow(row);
}

// The primeset button is spared because it belongs to the layout and carries the click binding
// made once in panels; stepCategories creates only the named category buttons again.
void AuthController::clearCategoryButtons() {
    if (QQuickItem* list = m_screen.element(QStringLiteral("categoryScrollView")))
        for (QQuickItem* button : list->childItems())
            if (button->objectName() != QLatin1String("PrimesetCategoryButton"))
                LibraryOps::removeRow(button);
}

// The control's value is rounded to whole columns, so 3.6 becomes 4. The same number goes to the
// view and to the preferences, and save() writes it out at once.
void AuthController::adjustCellSize() {
    const int n = qRound(m_screen.property(QStringLiteral("CellSize"), "value").toDouble());
    m_screen.setProperty(QStringLiteral("scriptScrollView"), "columns", n);
    Preferences& prefs = m_services->preferences();
    prefs.setInt(PrefKey::columns, n);
    prefs.save();
    qDebug() << "columns" << prefs.getInt(PrefKey::columns);
}

// Draws the table that updateVelmoraCategory published. The flag is cleared whether or not the
// drawing succeeded, so a template that cannot be used is reported once for each request.
Status AuthController::stepPrimesetScripts() {  // 5
    const auto table = caches().primesetDict.take();
    const Status s = LibraryOps::listScripts(*this, *table, true);
    m_session->checkPrimesetScripts.clear();
    return s;
}

// Rebuilds the category buttons and the two dropdowns from the user's and the default table, then
// sets off the redraw of the script list.
Status AuthController::stepCategories() {  // 7
    clearCategoryButtons();
    const auto user = caches().categoriesDict.take();
    const auto defaults = caches().defaultCategoriesDict.take();
    const std::vector<std::string> names = categoryNames(*user, *defaults);
    QQuickItem* list = LibraryOps::element(*this, "categoryScrollView");
    if (!list) return Status::InvalidArgument("categoryScrollView is missing");

    // Read from the preferences on each rebuild, so a theme changed since the last one shows on
    // the new buttons.
    currentTheme =
        QString::fromStdString(m_services->preferences().getString(PrefKey::currentTheme));
    const QUrl picture = Settings::buttonImage(currentTheme, QStringLiteral("rectangle"));
    double h = listlayout::kRowHeight;
    QStringList options;
    for (const std::string& n : names) {
        const QString name = QString::fromStdString(n);
        QQuickItem* button = m_screen.create(QStringLiteral("NewCategoryTemplate"), list);
        if (!button) return Status::Internal("NewCategoryTemplate cannot be made");
        QQuickItem* label = ScreenSystem::child(button, QStringLiteral("Text"));
        if (!label) return Status::InvalidArgument("NewCategoryTemplate lacks its Text");
        button->setProperty("image", picture);
        label->setProperty("text", name);
        // The handler keeps its own copy of the name, as the loop variable is gone by the time the
        // button is pressed.
        ScreenSystem::onClicked(button, [this, name] { getScripts(name); });
        button->setScale(1);
        h = button->height();
        options.append(name);
    }
    list->setHeight(listlayout::categoryContainerHeight(static_cast<int>(names.size()), h));
    m_session->checkCategories.clear();
    // The two dropdowns list the same names in the same order, each with its own options.
    m_screen.setProperty(QStringLiteral("deleteCategoryName"), "model", options);
    m_screen.setProperty(QStringLiteral("moveScriptDropdown"), "model", QStringList(options));
    // Comes last so that the open category stays selected across a reload while its scripts are
    // taken from the new tables. With nothing selected this just clears the script list.
    LibraryOps::selectCategory(*this, m_currentCategory);
    return Status::Ok();
}

// Draws what selectCategory put into scriptsDict. As with the primeset, the flag is cleared on
// failure too, and the status goes to the caller.
Status AuthController::stepScripts() {  // 17
    const auto table = caches().scriptsDict.take();
    const Status s = LibraryOps::listScripts(*this, *table, false);
    m_session->checkScripts.clear();
    return s;
}

// ---- Saving scripts from the add-script panel

Status AuthController::stepAddScript() {  // 4
    // The save runs on the interface thread, where the panel may be read. The flag is cleared
    // after each outcome, including the early returns for a missing user or an incomplete form, so
    // one request gives one attempt.
    addScriptToDB();
    checkAddScript().clear();
    return Status::Ok();
}

// Saves the open form as a new script, or asks first when the category already has a script of
// that name. Nothing is written in that second case until replaceScriptToDB runs.
void AuthController::addScriptToDB() {
    QQuickItem* panel = newScriptInstance();
    const std::optional<User> u = LibraryOps::currentUser(*this);
    if (!panel || !u) return;
    const LibraryOps::AddScriptForm f = LibraryOps::readForm(panel);
    if (LibraryOps::incomplete(f)) return refreshCategories();
    if (LibraryOps::refused(*this, panel, f)) return;  // the panel stays open to rename
    // Compared with the cached table of the user's own scripts; the default scripts are not
    // consulted. The comparison is exact, so "Blink" and "blink" count as two names.
    const auto scripts = categoryScripts(*caches().categoriesDict.take(), f.category.toStdString());
    const bool taken = std::any_of(scripts.begin(), scripts.end(), [&f](const Snapshot& s) {
        return s.key() == f.name.toStdString();
    });
    // The add-script panel stays alive behind the question, because replaceScriptToDB reads the
    // form from it again.
    if (taken) {
        openReplacePanel();
    } else {
        m_services->database().update(
            addScriptUpdate(u->uid, f.category.toStdString(), f.name.toStdString(), f.fields),
            [](Status) {});
        LibraryOps::finishSave(*this, panel);
    }
    refreshCategories();
}

// A new panel is created each time and destroyed by either button, so its handlers can hold the
// pointer and need no rebinding.
void AuthController::openReplacePanel() {
    QQuickItem* canvas = m_screen.element(QStringLiteral("MainCanvas"));
    QQuickItem* panel = m_screen.create(QStringLiteral("ReplacePanel"), canvas);
    if (!panel) return;
    ScreenSystem::fill(panel);
    panel->setZ(950);  // above the add-script panel it asks about
    ScreenSystem::onClicked(ScreenSystem::child(panel, QStringLiteral("CancelConnectButton")),
                            [this, panel] { closeReplacePanel(panel); });
    ScreenSystem::onClicked(ScreenSystem::child(panel, QStringLiteral("OkConnectButton")),
                            [this, panel] { replaceScriptToDB(panel); });
    panel->setVisible(true);
}

void AuthController::replaceScriptToDB(QObject* confirmation) {
    // The question goes first, so it disappears on each path below, including those that write
    // nothing.
    ScreenSystem::destroy(confirmation);
    QQuickItem* panel = newScriptInstance();
    const std::optional<User> u = LibraryOps::currentUser(*this);
    if (!u) return;
    // The add-script panel may be gone by the time the replacement is confirmed; then only the
    // reload happens.
    if (panel) {
        // The form is read afresh instead of being carried over from addScriptToDB, which is why
        // both checks are repeated here before anything is written.
        const LibraryOps::AddScriptForm f = LibraryOps::readForm(panel);
        if (LibraryOps::incomplete(f)) return refreshCategories();
        if (LibraryOps::refused(*this, panel, f)) return;
        m_services->database().update(
            replaceScriptUpdate(u->uid, f.category.toStdString(), f.name.toStdString(), f.fields),
            [](Status) {});
        LibraryOps::finishSave(*this, panel);
    }
    refreshCategories();
}

void AuthController::closeReplacePanel(QObject* panel) {
    ScreenSystem::destroy(panel);
}

void AuthController::closeAddScriptPanel() {
    m_screen.hide(QStringLiteral("AddScriptPanel"));
}

// ---- Categories

void AuthController::openAddCategoryPanel() {
    // Showing comes first because it may have to create the panels. The error label is hidden
    // afterwards, so a refusal from an earlier attempt does not greet the user again.
    LibraryOps::show(*this, "addCategoryPanel", true);
    m_screen.hide(QStringLiteral("NameErrorText"));
}

void AuthController::closeAddCategoryPanel() {
    LibraryOps::show(*this, "addCategoryPanel", false);
}

void AuthController::addCategory() {
    const std::optional<User> u = LibraryOps::currentUser(*this);
    if (!u) return;
    // Fetched before the name is read, since this call makes the panels that the "categoryName"
    // field may live in.
    QQuickItem* panel = LibraryOps::element(*this, "addCategoryPanel");
    const std::string name = m_screen.text(QStringLiteral("categoryName")).toStdString();
    // An empty name, the maker's reserved category and a name already in the user's table are
    // turned away silently, with the panel left open. Only a name that breaks the key rules gets a
    // message, from the check below.
    if (name.empty() || name == kMakerCategory ||
        hasCategory(*caches().categoriesDict.take(), name))
        return;
    if (Status s = checkName(NameKind::Category, name); !s.ok()) {
        LibraryOps::refuseName(*this, panel, "Category name", s);
        return;
    }
    Database& db = m_services->database();
    db.update(newCategoryUpdate(u->uid, name), [](Status) {});
    closeAddCategoryPanel();
    // Raises the reload flag directly, without the loading cover that refreshCategories would
    // show.
    m_session->checkLogUpdate.raise();
    increaseClicks();
    increaseScore(10);
}

void AuthController::openDeleteCategoryPanel() {
    LibraryOps::show(*this, "deleteCategoryPanel", true);
}

void AuthController::closeDeleteCategoryPanel() {
    LibraryOps::show(*this, "deleteCategoryPanel", false);
}

void AuthController::deleteCategory() {
    // The category to delete is the one chosen in the dropdown that stepCategories fills, which
    // need not be the one whose scripts are listed.
    const QString category =
        m_screen.property(QStringLiteral("deleteCategoryName"), "currentText").toString();
    const std::optional<User> u = LibraryOps::currentUser(*this);
    if (!u || category.isEmpty()) return;
    std::weak_ptr<Session> weak = m_session;
    // The recount is posted by the last completion, so the number of scripts is taken after the
    // removals have been answered.
    LibraryOps::removeAll(
        m_services->database(), categoryRemovals(u->uid, category.toStdString()), [weak] {
            if (auto s = weak.lock())
                s->link.post([](AuthController& c) { c.updateUserScriptNumber(); });
        });
    // The rows go immediately, before the reload has brought new tables.
    clearScriptButtons();
    updateCategories();
    closeDeleteCategoryPanel();
    refreshCategories();
}

// ---- Deleting and moving scripts

void AuthController::showScriptDeletePanel(const QString& scriptName) {
    closeScriptOptionsPanel();
    LibraryOps::show(*this, "ScriptDeletePanel", true);
    // One confirm button serves all scripts, so its handler is replaced on each opening. If the
    // panel is opened for A, cancelled and opened for B, pressing OK deletes only B.
    LibraryOps::rebind(LibraryOps::element(*this, "OkDeleteScriptButton"),
                       [this, scriptName] { deleteScript(scriptName); });
}

// The category is the one selected when the deletion is confirmed. Without a user the method
// returns early and the panel stays open.
void AuthController::deleteScript(const QString& scriptName) {
    if (!LibraryOps::currentUser(*this)) return;
    LibraryOps::removeScript(*this, m_currentCategory.value_or(QString()), scriptName);
    closeScriptOptionsPanel();
    LibraryOps::show(*this, "ScriptDeletePanel", false);
}

void AuthController::closeConfirmDeleteScriptPanel() {
    LibraryOps::show(*this, "ScriptDeletePanel", false);
    closeScriptOptionsPanel();
}

void AuthController::showMoveScriptPanel(const QString& scriptName) {
    closeScriptOptionsPanel();
    LibraryOps::show(*this, "ScriptMovePanel", true);
    // As with deletion, rebinding makes the shared button act only on the script it was last
    // opened for.
    LibraryOps::rebind(LibraryOps::element(*this, "OkMoveCategoryButton"),
                       [this, scriptName] { moveScript(scriptName); });
}

// Copies both halves of a script to the target category and removes the source later, through
// delayDeleteScript. The work is spread over completions, so this method returns before the
// outcome is known.
void AuthController::moveScript(const QString& scriptName) {
    const QString target =
        m_screen.property(QStringLiteral("moveScriptDropdown"), "currentText").toString();
    const QString source = m_currentCategory.value_or(QString());
    qDebug().noquote() << "move from" << source << "to" << target;
    if (target == source || target.isEmpty() || source.isEmpty()) return;
    if (const std::optional<User> u = LibraryOps::currentUser(*this)) {
        // Both halves are copied; the source goes only when both copies are written, and no
        // sooner than a second after the move was confirmed.
        struct Move {
            // One count for each of the two halves copied below; changing the number of halves in
            // that loop means changing this start value.
            std::atomic<int> pending{2};
            std::atomic<bool> failed{false};
            std::chrono::steady_clock::time_point confirmed = std::chrono::steady_clock::now();
        };
        // Shared by both chains of completions, and so freed when the last of them is done.
        auto move = std::make_shared<Move>();
        std::weak_ptr<Session> weak = m_session;
        Database* db = &m_services->database();
        const std::string uid = u->uid;
        // Called once for each half. The failure is recorded before the count goes down, so
        // whichever half finishes last sees it: if the small half fails and the large one succeeds
        // afterwards, the large one reads count 1 but finds `failed` set and removes nothing.
        auto finished = [move, weak, source, scriptName](bool ok) {
            if (!ok) move->failed = true;
            if (move->pending.fetch_sub(1) != 1 || move->failed) return;
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - move->confirmed);
            // The rest of the one second wait: copies finished after 300 ms leave 700 ms, and
            // copies that took 1400 ms leave 0, because a negative interval is cut off by the max.
            const int rest = std::max<int>(0, 1000 - static_cast<int>(waited.count()));
            if (auto s = weak.lock()) {
                // Posted so that the timer is started on the interface thread, not in a
                // completion. The controller is the timer's context object, so if it is destroyed
                // during the wait the inner handler does not run and its reference to the
                // controller is not used.
                s->link.post([source, scriptName, rest](AuthController& c) {
                    QTimer::singleShot(rest, &c, [&c, source, scriptName] {
                        // Both values are set again at the last moment, since another move or
                        // another selection may have changed them during the wait.
                        c.m_currentScript = scriptName;
                        LibraryOps::state(c).moveSourceCategory = source;
                        c.delayDeleteScript();
                    });
                });
            }
        };
        // Each half is read and written on its own. A script that is missing from either half
        // therefore ends as a failed move, and its source stays where it is.
        for (const char* half : {"smallData", "largeData"}) {
            const std::string from = "scripts/" + uid + "/" + half + "/" + source.toStdString() +
                                     "/" + scriptName.toStdString();
            db->get(from, [db, uid, half, target, finished](Result<Snapshot> r) {
                // A failed read, or a source that is gone, copies nothing and removes nothing.
                if (!r.ok() || !r->exists()) return finished(false);
                // The record that was just read is written under the target category; the answer
                // to this write, not the read, is what counts as success for this half.
                db->update(moveCopyUpdate(uid, half, target.toStdString(), *r),
                           [finished](Status s) { finished(s.ok()); });
            });
        }
    }
    m_currentScript = scriptName;
    closeMoveCategoryPanel();
    // This reload does not depend on how the copies turn out. When the source is removed later,
    // removeScript reloads the lists once more.
    FrameDriver::callLater(this, "refreshCategories", 2000);
}

void AuthController::closeMoveCategoryPanel() {
    LibraryOps::show(*this, "ScriptMovePanel", false);
}

// Uses the remembered source category and not m_currentCategory, since the user may have opened
// another category while the copies were under way.
void AuthController::delayDeleteScript() {
    LibraryOps::removeScript(*this, LibraryOps::state(*this).moveSourceCategory, m_currentScript);
}

// ---- Script menus and details

void AuthController::closeScriptOptionsPanel() {
    // Closes the menu of the user's scripts and the public one together, so callers need not know
    // which of them was open.
    LibraryOps::show(*this, "ScriptOptionsPanel", false);
    m_screen.hide(QStringLiteral("ScriptPublicOptionsPanel"));
    LibraryOps::show(*this, "CloseMenuButton", false);
}

void AuthController::openScriptMenuPanel(QObject* instance, const QString& description,
                                         const QString& name, const QString& documentation,
                                         const QString& demo, const QString& userType) {
    // The same menu serves each row of the user's list, so its buttons are bound anew at each
    // opening. Plain onClicked calls would add up, and one press would then act on the scripts of
    // earlier rows as well.
    LibraryOps::rebind(LibraryOps::element(*this, "ScriptDescriptionButton"),
                       [this, description, name, documentation, demo, userType] {
                           openScriptDescriptionPanel(description, name, documentation, demo,
                                                      userType);
                       });
    LibraryOps::rebind(LibraryOps::element(*this, "ScriptDeleteButton"),
                       [this, name] { showScriptDeletePanel(name); });
    QQuickItem* move = LibraryOps::element(*this, "ScriptMoveButton");
    LibraryOps::rebind(move, [this, name] { showMoveScriptPanel(name); });
    // A "custom" script can be moved and a "locked" one cannot; deleting is enabled for both.
    if (move && userType == QLatin1String("custom")) move->setEnabled(true);
    if (move && userType == QLatin1String("locked")) move->setEnabled(false);
    if (QQuickItem* del = LibraryOps::element(*this, "ScriptDeleteButton")) del->setEnabled(true);
    LibraryOps::show(*this, "CloseMenuButton", true);
    if (QQuickItem* menu = LibraryOps::element(*this, "ScriptOptionsPanel")) {
        menu->setVisible(true);
        LibraryOps::placeAt(menu, instance);
    }
}

void AuthController::openScriptDescriptionPanel(const QString& description, const QString& name,
                                                const QString& documentation, const QString& demo,
                                                const QString& userType) {
    QQuickItem* docButton = LibraryOps::element(*this, "ScriptViewDocumentationButton");
    QQuickItem* demoButton = LibraryOps::element(*this, "ScriptWatchDemoButton");
    QQuickItem* toggle = LibraryOps::element(*this, "ScriptDescriptionToggle");
    // Only a "custom" script can be edited. It gets text fields for the two links and a working
    // public toggle, while other scripts get buttons that open the links and a toggle that is
    // disabled.
    const bool editable = userType == QLatin1String("custom");
    if (editable) {
        if (docButton) docButton->setVisible(false);
        if (demoButton) demoButton->setVisible(false);
        LibraryOps::show(*this, "ScriptDocumentationText", true);
        LibraryOps::show(*this, "ScriptDemoLinkText", true);
        if (toggle) toggle->setEnabled(true);
        const std::optional<User> u = LibraryOps::currentUser(*this);
        const QString category = m_currentCategory.value_or(QString());
        if (u && !category.isEmpty()) {
            std::weak_ptr<Session> weak = m_session;
            // The row does not carry the public setting, so it is read from the store. The panel
            // opens without waiting for it, and stepPublicScript sets the toggle once the answer
            // has come.
            m_services->database().get("scripts/" + u->uid + "/smallData/" +
                                           category.toStdString() + "/" + name.toStdString(),
                                       [weak](Result<Snapshot> r) {
                                           auto s = weak.lock();
                                           if (!s || !r.ok()) return;
                                           const std::string stored = r->child("public").text();
                                           // The completion may not touch the toggle, so it leaves
                                           // the text in the session's fields and raises the flag
                                           // afterwards; the step then finds the value in place.
                                           s->withFields([&stored](Session::Fields& f) {
                                               f.getUserPublicScript = stored;
                                           });
                                           s->checkPublicScript.raise();
                                       });
        }
    } else {
        // Earlier bindings go first; a button with an empty link cannot be pressed.
        LibraryOps::rebind(docButton, [this, documentation] { openWebBrowser(documentation); });
        LibraryOps::rebind(demoButton, [this, demo] { openProfileDemoReelPanel(demo); });
        if (docButton) {
            docButton->setVisible(true);
            docButton->setEnabled(!documentation.isEmpty());
        }
        if (demoButton) {
            demoButton->setVisible(true);
            demoButton->setEnabled(!demo.isEmpty());
        }
        LibraryOps::show(*this, "ScriptDocumentationText", false);
        LibraryOps::show(*this, "ScriptDemoLinkText", false);
        if (toggle) toggle->setEnabled(false);
    }
    // Filled in both modes, the hidden link fields included, so no text of a previously opened
    // script remains in them.
    m_screen.setText(QStringLiteral("ScriptDescriptionText"), description);
    m_screen.setText(QStringLiteral("ScriptDemoLinkText"), demo);
    m_screen.setText(QStringLiteral("ScriptDocumentationText"), documentation);
    m_screen.setText(QStringLiteral("ScriptDescriptionTitle"), name);
    // This and the name on the next line are what saveScriptDescriptionPanel goes by when it
    // decides whether, and under which script, to write.
    m_globalUserType = userType;
    LibraryOps::state(*this).scriptDescriptionPublicName = name;
    LibraryOps::currentUser(*this);
    LibraryOps::show(*this, "ScriptDescriptionPanel", true);
    LibraryOps::show(*this, "CloseMenuButton", false);
    LibraryOps::show(*this, "ScriptOptionsPanel", false);
}

// The setting is compared as the text "True" or "False". Other text, such as an empty one from a
// record without the field, leaves the toggle as it is.
Status AuthController::stepPublicScript() {  // 19
    const std::string stored =
        m_session->withFields([](Session::Fields& f) { return f.getUserPublicScript; });
    if (stored == "True" || stored == "False")
        m_screen.setProperty(QStringLiteral("ScriptDescriptionToggle"), "checked",
                             stored == "True");
    m_session->checkPublicScript.clear();
    return Status::Ok();
}

// Writes only for a signed-in user with a "custom" script, an open category and a known name. The
// panel closes and the lists reload in each case.
void AuthController::saveScriptDescriptionPanel() {
    const std::optional<User> u = LibraryOps::currentUser(*this);
    const QString category = m_currentCategory.value_or(QString());
    const QString name = LibraryOps::state(*this).scriptDescriptionPublicName;
    if (u && m_globalUserType == QLatin1String("custom") && !category.isEmpty() &&
        !name.isEmpty()) {
        // For user u1, category Rigging and script Blink the first path becomes
        // /scripts/u1/smallData/Rigging/Blink/public/. The four entries name single fields and go
        // out in one update, so the command and the icon are not among the values written.
        const std::string base = "/scripts/" + u->uid + "/smallData/" + category.toStdString() +
                                 "/" + name.toStdString() + "/";
        auto text = [this](const char* n) {
            return m_screen.text(QString::fromLatin1(n)).toStdString();
        };
        UpdateMap m;
        m.emplace_back(
            base + "public/",
            m_screen.property(QStringLiteral("ScriptDescriptionToggle"), "checked").toBool());
        m.emplace_back(base + "documentation/", text("ScriptDocumentationText"));
        m.emplace_back(base + "video/", text("ScriptDemoLinkText"));
        m.emplace_back(base + "description/", text("ScriptDescriptionText"));
        m_services->database().update(m, [](Status) {});
    }
    closeScriptDescriptionPanel();
    refreshCategories();
}

void AuthController::closeScriptDescriptionPanel() {
    LibraryOps::show(*this, "ScriptDescriptionPanel", false);
    LibraryOps::show(*this, "CloseMenuButton", false);
}

// ---- Built-in sets and the script count

void AuthController::updateVelmoraCategory() {
    // The set is the same for each user, but it is fetched only when somebody is signed in. A
    // failed read changes neither the cached set nor the list on screen.
    if (!LibraryOps::currentUser(*this)) return;
    std::weak_ptr<Session> weak = m_session;
    m_services->database().get("primeset/smallData", [weak](Result<Snapshot> r) {
        auto s = weak.lock();
        if (!s || !r.ok()) return;
        // Published before the flag is raised, because stepPrimesetScripts draws the table it
        // finds.
        caches().primesetDict.publish(tableOf(*r));
        s->checkPrimesetScripts.raise();
    });
}

void AuthController::refreshDefaultScripts() {
    // Takes the user kept in the session instead of asking the account service again; currentUser
    // is what keeps that value up to date.
    if (const std::optional<User> u = m_session->user())
        copyDefaultScripts(QString::fromStdString(u->uid));
}

void AuthController::downloadNewTool(const QString& newTool) {
    const std::optional<User> u = LibraryOps::currentUser(*this);
    // A name that does not parse ends the call without a reload, whereas a valid name without a
    // signed-in user still reloads the lists.
    const std::optional<ToolName> tool = parseToolName(newTool.toStdString());
    if (!tool) return;
    if (u) {
        Database* db = &m_services->database();
        const std::string uid = u->uid;
        using Halves = std::pair<const char*, const char*>;
        // The two halves of the default set go to the user's default halves, not to the user's own
        // scripts: smallData becomes smallDefault and largeData becomes largeDefault.
        for (const auto& [from, to] :
             {Halves{"smallData", "smallDefault"}, Halves{"largeData", "largeDefault"}}) {
            // For category Rigging and script Blink the small half is read from
            // defaultScripts/smallData/Rigging/Blink and, for user u1, written to
            // /scripts/u1/smallDefault/Rigging/Blink.
            const std::string at = tool->category + "/" + tool->script;
            // Copied into a named string because C++17 does not let a lambda capture a structured
            // binding.
            const std::string toHalf = to;
            db->get(std::string("defaultScripts/") + from + "/" + at,
                    [db, toHalf, uid, at](Result<Snapshot> r) {
                        // A tool the default set does not hold adds nothing.
                        if (!r.ok() || !r->exists()) return;
                        db->update({{"/scripts/" + uid + "/" + toHalf + "/" + at, r->value()}},
                                   [](Status) {});
                    });
        }
    }
    refreshCategories();
}

void AuthController::increaseScriptNumber() {
    const std::optional<User> u = LibraryOps::currentUser(*this);
    if (!u) return;
    // Both counters go up in one call: one script and ten points for each save or replacement.
    incrementCounters(m_services->database(),
                      {{"users/" + u->uid + "/scripts", 1}, {"users/" + u->uid + "/score", 10}});
}

// Counts the stored scripts afresh instead of subtracting, so it gives the right number whether
// one script or a whole category was removed. The default scripts live under another key and are
// not counted.
void AuthController::updateUserScriptNumber() {
    const std::optional<User> u = LibraryOps::currentUser(*this);
    if (!u) return;
    Database* db = &m_services->database();
    const std::string uid = u->uid;
    db->get("scripts/" + uid + "/smallData", [db, uid](Result<Snapshot> r) {
        // A cancelled read is expected and stays quiet; other errors are noted, and in both cases
        // the stored number is left untouched.
        if (r.status().cancelled()) return;
        if (!r.ok()) {
            qDebug() << "faulted";
            return;
        }
        db->update({{"/users/" + uid + "/scripts/", std::to_string(scriptCount(*r))}},
                   [](Status) {});
    });
}

// ---- Public-script menu, its description, the demo-reel player

void AuthController::openScriptPublicMenuPanel(QObject* instance, const QString& description,
                                               const QString& name, const QString& clicks,
                                               const QString& documentation, const QString& video) {
    // Unlike the menu for the user's own scripts, this one is created for each opening, so its
    // buttons start without handlers and plain onClicked is enough.
    QQuickItem* canvas = m_screen.element(QStringLiteral("MainCanvas"));
    QQuickItem* menu = m_screen.create(QStringLiteral("ScriptPublicOptionsPanel"), canvas);
    if (!menu) return;
    menu->setZ(10);
    // A QPointer turns null when the menu is destroyed, so the handlers never hold a dangling
    // pointer to it.
    QPointer<QQuickItem> guard(menu);
    // Without a link the button gets no handler, and pressing it does nothing; the video button is
    // treated the same way.
    if (!documentation.isEmpty())
        ScreenSystem::onClicked(
            ScreenSystem::child(menu, QStringLiteral("VelmoraDocumentationButton")),
            [this, documentation] { openWebBrowser(documentation); });
    if (!video.isEmpty())
        ScreenSystem::onClicked(
            ScreenSystem::child(menu, QStringLiteral("VelmoraScriptVideoButton")),
            [this, video] { openProfileDemoReelPanel(video); });
    ScreenSystem::onClicked(ScreenSystem::child(menu, QStringLiteral("VelmoraDescriptionButton")),
                            [this, description, name, clicks, guard] {
                                openScriptPublicDescriptionPanel(description, name, clicks, guard);
                            });
    ScreenSystem::onClicked(ScreenSystem::child(menu, QStringLiteral("CloseButton")),
                            [guard] { ScreenSystem::destroy(guard); });
    menu->setVisible(true);
    LibraryOps::placeAt(menu, instance);
}

void AuthController::openScriptPublicDescriptionPanel(const QString& description,
                                                      const QString& name, const QString& clicks,
                                                      QObject* submenu) {
    // The menu is removed before the panel is made, so it is gone even if the panel cannot be
    // created.
    ScreenSystem::destroy(submenu);
    QQuickItem* canvas = m_screen.element(QStringLiteral("MainCanvas"));
    QQuickItem* panel = m_screen.create(QStringLiteral("ScriptPublicDescriptionPanel"), canvas);
    if (!panel) return;
    ScreenSystem::fill(panel);
    panel->setZ(10);
    // Fills a text child if the template has it; a missing one is skipped and the rest of the
    // panel still opens.
    auto set = [panel](const char* child, const QString& text) {
        if (QQuickItem* e = ScreenSystem::child(panel, QString::fromLatin1(child)))
            e->setProperty("text", text);
    };
    set("ScriptDescriptionPublicClicksText", clicks);
    if (QQuickItem* title = ScreenSystem::child(panel, QStringLiteral("AddCategoryTitle")))
        if (QQuickItem* t = ScreenSystem::child(title, QStringLiteral("Text")))
            t->setProperty("text", name);
    set("DescriptionPublicText", description);
    // Both buttons just destroy the panel, since it only displays text and has nothing to save.
    for (const char* close : {"OkScriptDescriptionButton", "CloseButton"})
        ScreenSystem::onClicked(ScreenSystem::child(panel, QString::fromLatin1(close)),
                                [panel] { ScreenSystem::destroy(panel); });
    panel->setVisible(true);
}

void AuthController::closeScriptPublicDescriptionPanel() {
    m_screen.hide(QStringLiteral("ScriptPublicDescriptionPanel"));
    LibraryOps::show(*this, "CloseMenuButton", false);
}

void AuthController::openProfileDemoReelPanel(const QString& video) {
    if (video.isEmpty()) return;
    // The backdrop belongs to the library's panels and is reused, while the player inside it is
    // made for each showing and destroyed by closeDemoReelPanel.
    QQuickItem* backdrop = LibraryOps::element(*this, "VideoDemoPanel");
    if (!backdrop) return;
    backdrop->setVisible(true);
    backdrop->setZ(100);
    m_screen.hide(QStringLiteral("dummyAvatar"));
    QQuickItem* player = m_screen.create(QStringLiteral("VideoPlayerTemplate"), backdrop);
    if (!player) return;
    ScreenSystem::fill(player);
    ScreenSystem::onClicked(ScreenSystem::child(player, QStringLiteral("CloseDemoButton")),
                            [this, player] { closeDemoReelPanel(player); });
    ScreenSystem::onClicked(ScreenSystem::child(player, QStringLiteral("OpenDemoButton")),
                            [this, video] { openWebBrowser(video); });
    // The address has to be set before "play" is invoked. The method is called by name because it
    // is defined in the template, so renaming it there means changing this string as well.
    player->setProperty("address", video);
    QMetaObject::invokeMethod(player, "play");
}

// Undoes openProfileDemoReelPanel: the player is destroyed, the hidden "dummyAvatar" comes back
// and the backdrop is put away for the next showing.
void AuthController::closeDemoReelPanel(QObject* instance) {
    ScreenSystem::destroy(instance);
    m_screen.show(QStringLiteral("dummyAvatar"));
    LibraryOps::show(*this, "VideoDemoPanel", false);
}

}  // namespace quorin
