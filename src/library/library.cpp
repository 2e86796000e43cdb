// The script library: the category and script lists and their refresh steps, saving and
// replacing scripts, categories, deleting and moving, the script menus and details, the
// built-in sets, the public-script menu and the demo-reel player.
#include "src/library/library.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QStringDecoder>
#include <QTimer>
#include <algorithm>
#include <chrono>

#include "client/counter.h"
#include "client/database.h"
#include "src/core/elements.h"
#include "src/core/preferences.h"
#include "src/core/receivedscript.h"
#include "layout/paths.h"
#include "src/library/catalog.h"
#include "src/library/elements.h"
#include "src/library/listlayout.h"
#include "src/library/names.h"
#include "src/library/scripticons.h"
#include "src/ui/themeimage.h"

namespace quorin {

namespace el = library_elements;
namespace core_el = core_elements;

Q_LOGGING_CATEGORY(lcLibrary, "quorin.library")

Library::Library(AppContext& ctx, Popups& popups)
    : m_ctx(ctx), m_popups(popups), m_icons(std::make_shared<ScriptIcons>()) {
    for (CheckFlag* f : {&m_shared->checkPrimesetScripts, &m_shared->checkCategories,
                         &m_shared->checkScripts, &m_shared->checkPublicScript})
        ctx.session()->watch(*f);
}

void Library::start() {
    received::wakeSession(m_ctx.session());
}

void Library::registerSteps(RefreshLoop& loop) {
    loop.add(4, received::checkAddScript(), [this] { return stepAddScript(); });
    loop.add(5, m_shared->checkPrimesetScripts, [this] { return stepPrimesetScripts(); });
    loop.add(7, m_shared->checkCategories, [this] { return stepCategories(); });
    loop.add(17, m_shared->checkScripts, [this] { return stepScripts(); });
    loop.add(19, m_shared->checkPublicScript, [this] { return stepPublicScript(); });
}

// The library's panels live in one layout element on the main screen ("canvas"), made on
// first use, so that the screens over the main screen (settings, sign-in) cover them too.
QQuickItem* Library::panels() {
    if (QQuickItem* p = m_ctx.screen().element(el::LibraryPanels)) return p;
    QQuickItem* canvas = m_ctx.screen().element(core_el::canvas);
    if (!canvas) canvas = m_ctx.screen().element(core_el::MainCanvas);
    if (!canvas) return nullptr;
    if (QQmlEngine* engine = qmlEngine(canvas)) {
        if (!engine->imageProvider(QLatin1String(ScriptIcons::kProviderName)))
            engine->addImageProvider(QLatin1String(ScriptIcons::kProviderName),
                                     new ScriptIconProvider(m_icons));
    }
    QVariantMap props{{QStringLiteral("controller"), QVariant::fromValue<QObject*>(m_ctx.facade())},
                      {QStringLiteral("settings"),
                       QVariant::fromValue(m_ctx.screen().object(core_el::Settings))}};
    QQuickItem* p = m_ctx.screen().create(el::LibraryPanels, canvas, props);
    if (!p) return nullptr;
    ScreenSystem::fill(p);
    p->setZ(5);  // above the main screen's own items
    // The layout's primeset button lists the maker's set.
    if (QObject* primeset = m_ctx.screen().object(el::PrimesetCategoryButton))
        ScreenSystem::onClicked(primeset, [this] { updateVelmoraCategory(); });
    return p;
}

QQuickItem* Library::element(const QString& name) {
    panels();
    return m_ctx.screen().element(name);
}
void Library::show(const QString& name, bool visible) {
    if (QQuickItem* e = element(name)) e->setVisible(visible);
}
QString Library::text(QObject* panel, const QString& child, const char* property) {
    QQuickItem* e = ScreenSystem::child(panel, child);
    return e ? e->property(property).toString() : QString();
}

// The user that the account service reports now, also kept as the session's user.
std::optional<User> Library::currentUser() {
    return m_ctx.currentUser();
}

// Binds `handler` to `button` in place of every binding made here before.
void Library::rebind(QObject* button, std::function<void()> handler) {
    if (!button) return;
    static const QString tag = QStringLiteral("libraryBinding");
    for (QObject* child : button->children())
        if (child->objectName() == tag) delete child;
    const QObjectList before = button->children();
    ScreenSystem::onClicked(button, std::move(handler));
    for (QObject* child : button->children())
        if (!before.contains(child)) child->setObjectName(tag);
}

// One row of the script list or the primeset list.
Status Library::makeScriptRow(QQuickItem* list, const Snapshot& script, bool primeset, double& h) {
    QQuickItem* row = m_ctx.screen().create(el::NewScriptTemplate, list);
    if (!row) return Status::Internal("NewScriptTemplate cannot be made");
    QQuickItem* nameButton = ScreenSystem::child(row, el::NameButton);
    QQuickItem* nameText = nameButton ? ScreenSystem::child(nameButton, el::NameText) : nullptr;
    QQuickItem* iconButton = ScreenSystem::child(row, el::IconButton);
    QQuickItem* optionsButton = ScreenSystem::child(row, el::OptionsButton);
    if (!nameButton || !nameText || !iconButton || !optionsButton)
        return Status::InvalidArgument("NewScriptTemplate lacks one of its buttons");

    // What the handlers need of the record, kept with the row.
    const QString key = QString::fromStdString(script.key());
    auto field = [&script](const char* f) {
        return QString::fromStdString(script.child(f).text());
    };
    const QString user = field("user");
    const QString description = field("description");
    const QString documentation = field("documentation");
    const QString video = field("video");
    if (primeset) {
        const QString clicks = field("clicks");
        ScreenSystem::onClicked(nameButton, [this, key] {
            m_ctx.call("executePrimesetScriptToMaya", Q_ARG(QString, key));
        });
        ScreenSystem::onClicked(
            optionsButton, [this, optionsButton, description, key, clicks, documentation, video] {
                openScriptPublicMenuPanel(optionsButton, description, key, clicks, documentation,
                                          video);
            });
    } else {
        auto run = [this, key, user] {
            m_ctx.call("executeScriptToMaya", Q_ARG(QString, key),
                       Q_ARG(QString, m_currentCategory.value_or(QString())), Q_ARG(QString, user));
        };
        ScreenSystem::onClicked(nameButton, run);
        ScreenSystem::onClicked(iconButton, run);
        ScreenSystem::onClicked(
            optionsButton, [this, row, description, key, documentation, video, user] {
                openScriptMenuPanel(row, description, key, documentation, video, user);
            });
    }
    const QUrl icon = m_icons->url(field("icon"));
    if (!icon.isEmpty()) row->setProperty("icon", icon);
    nameText->setProperty("text", key);
    row->setScale(1);
    h = row->height();
    return Status::Ok();
}

// The script list (or the primeset list) rebuilt from `scripts`.
Status Library::listScripts(const Table& scripts, bool primeset) {
    clearScriptButtons();
    QQuickItem* list = element(el::scriptScrollView);
    // A layout without the list has nothing to show an empty table in.
    if (!list)
        return scripts.empty() ? Status::Ok()
                               : Status::InvalidArgument("scriptScrollView is missing");
    double h = listlayout::kRowHeight;
    int n = 0;
    Status result;
    for (const Snapshot& script : scripts) {
        if (!primeset && !listedScript(script)) continue;
        result = makeScriptRow(list, script, primeset, h);
        if (!result.ok()) break;
        ++n;
    }
    list->setHeight(listlayout::scriptContainerHeight(n, h));
    m_listing = primeset ? Listing::Primeset : Listing::Category;
    m_selectedRow = nullptr;
    applyFilter();
    markCategories();
    return result;
}

// The script list shows `cat`; none clears it and asks for nothing.
void Library::selectCategory(std::optional<QString> cat) {
    m_currentCategory = cat;
    if (!cat) {
        m_listing = Listing::None;
        clearScriptButtons();
        markCategories();
        return;
    }
    Shared& caches = *m_shared;
    if (cat->isEmpty()) {
        clearScriptButtons();
        caches.scriptsDict.reset();
    } else {
        caches.scriptsDict.publish(scriptsOf(*caches.categoriesDict.take(),
                                             *caches.defaultCategoriesDict.take(),
                                             cat->toStdString()));
    }
    m_shared->checkScripts.raise();
}

// Shows a refused name's message on the panel's "NameErrorText" when it has one, and in
// the popup otherwise.
void Library::refuseName(QObject* panel, const char* title, const Status& why) {
    const QString message = QString::fromStdString(why.message());
    if (QQuickItem* label = ScreenSystem::child(panel, el::NameErrorText)) {
        label->setProperty("text", message);
        label->setVisible(true);
    } else {
        m_popups.ShowPopup(QString::fromLatin1(title), message);
        // Above the panel whose name it refuses.
        if (QQuickItem* popup = m_ctx.screen().element(core_el::PanelPopup)) popup->setZ(1001);
    }
}

Library::AddScriptForm Library::readForm(QObject* panel) {
    AddScriptForm f;
    f.name = text(panel, core_el::nameText);
    f.category = text(panel, core_el::Dropdown, "currentText");
    f.fields.type = text(panel, core_el::LanguageValue).toStdString();
    f.fields.description = text(panel, core_el::descriptionText).toStdString();
    f.fields.icon = text(panel, core_el::IconByteLabel).toStdString();
    f.fields.documentation = text(panel, core_el::websiteText).toStdString();
    f.fields.video = text(panel, core_el::scriptVideoText).toStdString();
    f.fields.software = text(panel, core_el::SoftwareValue).toStdString();
    QQuickItem* toggle = ScreenSystem::child(panel, core_el::ScriptPublicToggle);
    f.fields.isPublic = toggle && toggle->property("checked").toBool();
    f.fields.command = text(panel, core_el::ScriptValue).toStdString();
    return f;
}
// A form without a name, a script text or a category writes nothing, silently.
bool Library::incomplete(const AddScriptForm& f) {
    return f.name.isEmpty() || f.fields.command.empty() || f.category.isEmpty();
}
// A name the store cannot take as one key is refused with a message; nothing is written.
bool Library::refused(QObject* panel, const AddScriptForm& f) {
    const Status s = checkName(NameKind::Script, f.name.toStdString());
    if (!s.ok()) refuseName(panel, "Script name", s);
    return !s.ok();
}
// After a save or replace: the panels close and the count and score rise.
void Library::finishSave(QQuickItem* panel) {
    show(el::addCategoryPanel, false);
    ScreenSystem::destroy(panel);
    received::newScriptInstance() = nullptr;
    increaseScriptNumber();
}

// Removes paths one after the other; `done` runs after the last completion. An error is
// written to the debug output and the next removal still runs.
void Library::removeAll(Database& db, std::vector<std::string> paths, std::function<void()> done) {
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
    if (!u || category.isEmpty() || name.isEmpty()) return;
    std::weak_ptr<Session> weak = m_ctx.session();
    removeAll(m_ctx.services()->database(),
              scriptRemovals(u->uid, category.toStdString(), name.toStdString()), [this, weak] {
                  if (auto s = weak.lock()) s->link.post([this] { updateUserScriptNumber(); });
              });
    updateCategories();
    refreshCategories();
}

// Moves an image-bearing menu so that its corner sits at `anchor`, inside the screen.
void Library::placeAt(QQuickItem* menu, QObject* anchor) {
    auto* at = qobject_cast<QQuickItem*>(anchor);
    QQuickItem* parent = menu->parentItem();
    if (!at || !parent) return;
    QPointF p = at->mapToItem(parent, QPointF(0, at->height()));
    p.setX(std::clamp(p.x(), 0.0, std::max(0.0, parent->width() - menu->width())));
    p.setY(std::clamp(p.y(), 0.0, std::max(0.0, parent->height() - menu->height())));
    menu->setPosition(p);
}

// ---- The browser

QStringList Library::scriptCategories() const {
    QStringList names;
    for (const Snapshot& c : *m_shared->categoriesDict.take())
        names.append(QString::fromStdString(c.key()));
    return names;
}

void Library::updateCategories() {
    panels();
    const std::optional<User> u = currentUser();
    // While this user's halves are followed live their tables are current: emptying them here
    // would let a change that arrives before the reads draw a library with a half missing.
    if (!u || u->uid != m_live.uid || m_live.lost->load()) {
        m_shared->categoriesDict.reset();
        m_shared->defaultCategoriesDict.reset();
    }
    if (u) {
        Database& db = m_ctx.services()->database();
        // A failed or late read leaves the empty table; the draw does not wait for it.
        const unsigned own = m_shared->ownChanges, defaults = m_shared->defaultChanges;
        db.get(layout::half(u->uid, layout::Half::SmallData),
               [shared = m_shared, own](Result<Snapshot> r) {
                   if (r.ok() && shared->ownChanges == own)
                       shared->categoriesDict.publish(tableOf(*r));
               });
        db.get(layout::half(u->uid, layout::Half::SmallDefault),
               [shared = m_shared, defaults](Result<Snapshot> r) {
                   if (r.ok() && shared->defaultChanges == defaults)
                       shared->defaultCategoriesDict.publish(tableOf(*r));
               });
    }
    followLive(m_ctx.session()->user());
    m_ctx.callLater("delayCategoryCheck", 2000);
}

void Library::delayCategoryCheck() {
    m_ctx.screen().hide(el::LoadingPanel);
    m_shared->checkCategories.raise();
}

void Library::refreshCategories() {
    if (QQuickItem* cover = m_ctx.screen().element(el::LoadingPanel)) {
        cover->setVisible(true);
        cover->setZ(1000);
    }
    m_ctx.session()->checkLogUpdate.raise();
}

void Library::getScripts(const QString& cat) {
    selectCategory(cat.isNull() ? std::nullopt : std::optional<QString>(cat));
}

void Library::clearScriptButtons() {
    if (QQuickItem* list = m_ctx.screen().element(el::scriptScrollView))
        ScreenSystem::removeChildren(list);
    updateEmptyNote(0, 0);
}

void Library::clearCategoryButtons() {
    if (QQuickItem* list = m_ctx.screen().element(core_el::categoryScrollView))
        for (QQuickItem* button : list->childItems())
            if (button->objectName() != el::PrimesetCategoryButton) ScreenSystem::remove(button);
}

void Library::adjustCellSize() {
    const int n = qRound(m_ctx.screen().property(core_el::CellSize, "value").toDouble());
    m_ctx.screen().setProperty(el::scriptScrollView, "columns", n);
    Preferences& prefs = m_ctx.services()->preferences();
    prefs.setInt(PrefKey::columns, n);
    prefs.save();
    qCDebug(lcLibrary) << "columns" << prefs.getInt(PrefKey::columns);
}

Status Library::stepPrimesetScripts() {  // 5
    const auto table = m_shared->primesetDict.take();
    const Status s = listScripts(*table, true);
    m_shared->checkPrimesetScripts.clear();
    return s;
}

Status Library::stepCategories() {  // 7
    clearCategoryButtons();
    const auto user = m_shared->categoriesDict.take();
    const auto defaults = m_shared->defaultCategoriesDict.take();
    const std::vector<std::string> names = categoryNames(*user, *defaults);
    QQuickItem* list = element(core_el::categoryScrollView);
    if (!list) return Status::InvalidArgument("categoryScrollView is missing");

    const QString theme =
        QString::fromStdString(m_ctx.services()->preferences().getString(PrefKey::currentTheme));
    const QUrl picture = themeButtonImage(theme, QStringLiteral("rectangle"));
    double h = listlayout::kRowHeight;
    QStringList options;
    for (const std::string& n : names) {
        const QString name = QString::fromStdString(n);
        QQuickItem* button = m_ctx.screen().create(el::NewCategoryTemplate, list);
        if (!button) return Status::Internal("NewCategoryTemplate cannot be made");
        QQuickItem* label = ScreenSystem::child(button, el::Text);
        if (!label) return Status::InvalidArgument("NewCategoryTemplate lacks its Text");
        button->setProperty("image", picture);
        label->setProperty("text", name);
        ScreenSystem::onClicked(button, [this, name] { getScripts(name); });
        button->setScale(1);
        h = button->height();
        options.append(name);
    }
    list->setHeight(listlayout::categoryContainerHeight(static_cast<int>(names.size()), h));
    m_shared->checkCategories.clear();
    // The two dropdowns list the same names in the same order, each with its own options.
    m_ctx.screen().setProperty(el::deleteCategoryName, "model", options);
    m_ctx.screen().setProperty(el::moveScriptDropdown, "model", QStringList(options));
    selectCategory(m_currentCategory);
    return Status::Ok();
}

Status Library::stepScripts() {  // 17
    const auto table = m_shared->scriptsDict.take();
    const Status s = listScripts(*table, false);
    m_shared->checkScripts.clear();
    return s;
}

// ---- Saving scripts from the add-script panel

Status Library::stepAddScript() {  // 4
    addScriptToDB();
    received::checkAddScript().clear();
    return Status::Ok();
}

void Library::addScriptToDB() {
    QQuickItem* panel = received::newScriptInstance();
    const std::optional<User> u = currentUser();
    if (!panel || !u) return;
    const AddScriptForm f = readForm(panel);
    if (incomplete(f)) {
        // The panel stays open; it says what is missing where it can.
        showPanelError(panel, f.name.isEmpty() ? QStringLiteral("Give the script a name.")
                              : f.fields.command.empty()
                                  ? QStringLiteral("The script has no code.")
                                  : QStringLiteral("Choose a category for the script "
                                                   "(+ › New category makes one)."));
        return refreshCategories();
    }
    if (refused(panel, f)) return;  // the panel stays open to rename
    const auto scripts =
        categoryScripts(*m_shared->categoriesDict.take(), f.category.toStdString());
    const bool taken = std::any_of(scripts.begin(), scripts.end(), [&f](const Snapshot& s) {
        return s.key() == f.name.toStdString();
    });
    if (taken) {
        openReplacePanel();
    } else {
        m_ctx.services()->database().update(
            addScriptUpdate(u->uid, f.category.toStdString(), f.name.toStdString(), f.fields),
            [](Status) {});
        finishSave(panel);
    }
    refreshCategories();
}

void Library::openReplacePanel() {
    QQuickItem* canvas = m_ctx.screen().element(core_el::MainCanvas);
    QQuickItem* panel = m_ctx.screen().create(el::ReplacePanel, canvas);
    if (!panel) return;
    ScreenSystem::fill(panel);
    panel->setZ(950);  // above the add-script panel it asks about
    ScreenSystem::onClicked(ScreenSystem::child(panel, el::CancelConnectButton),
                            [this, panel] { closeReplacePanel(panel); });
    ScreenSystem::onClicked(ScreenSystem::child(panel, el::OkConnectButton),
                            [this, panel] { replaceScriptToDB(panel); });
    panel->setVisible(true);
}

void Library::replaceScriptToDB(QObject* confirmation) {
    ScreenSystem::destroy(confirmation);
    QQuickItem* panel = received::newScriptInstance();
    const std::optional<User> u = currentUser();
    if (!u) return;
    if (panel) {
        const AddScriptForm f = readForm(panel);
        if (incomplete(f)) return refreshCategories();
        if (refused(panel, f)) return;
        m_ctx.services()->database().update(
            replaceScriptUpdate(u->uid, f.category.toStdString(), f.name.toStdString(), f.fields),
            [](Status) {});
        finishSave(panel);
    }
    refreshCategories();
}

void Library::closeReplacePanel(QObject* panel) {
    ScreenSystem::destroy(panel);
}

void Library::closeAddScriptPanel() {
    m_ctx.screen().hide(core_el::AddScriptPanel);
}

// ---- Categories

void Library::openAddCategoryPanel() {
    show(el::addCategoryPanel, true);
    m_ctx.screen().hide(el::NameErrorText);
}

void Library::closeAddCategoryPanel() {
    show(el::addCategoryPanel, false);
}

void Library::addCategory() {
    const std::optional<User> u = currentUser();
    if (!u) return;
    QQuickItem* panel = element(el::addCategoryPanel);
    const std::string name = m_ctx.screen().text(el::categoryName).toStdString();
    if (name.empty() || name == kMakerCategory ||
        hasCategory(*m_shared->categoriesDict.take(), name))
        return;
    if (Status s = checkName(NameKind::Category, name); !s.ok()) {
        refuseName(panel, "Category name", s);
        return;
    }
    Database& db = m_ctx.services()->database();
    db.update(newCategoryUpdate(u->uid, name), [](Status) {});
    closeAddCategoryPanel();
    m_ctx.session()->checkLogUpdate.raise();
    m_ctx.call("increaseClicks");
    m_ctx.call("increaseScore", Q_ARG(int, 10));
}

void Library::openDeleteCategoryPanel() {
    show(el::deleteCategoryPanel, true);
}

void Library::closeDeleteCategoryPanel() {
    show(el::deleteCategoryPanel, false);
}

void Library::deleteCategory() {
    const QString category =
        m_ctx.screen().property(el::deleteCategoryName, "currentText").toString();
    const std::optional<User> u = currentUser();
    if (!u || category.isEmpty()) return;
    std::weak_ptr<Session> weak = m_ctx.session();
    removeAll(m_ctx.services()->database(), categoryRemovals(u->uid, category.toStdString()),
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
    closeScriptOptionsPanel();
    m_ctx.screen().setText(el::ScriptDeleteTitle, QStringLiteral("Delete “%1”?").arg(scriptName));
    m_ctx.screen().setText(
        el::ScriptDeleteNote,
        QStringLiteral("The script “%1” is removed from the category “%2” for good.")
            .arg(scriptName, m_currentCategory.value_or(QString())));
    show(el::ScriptDeletePanel, true);
    rebind(element(el::OkDeleteScriptButton), [this, scriptName] { deleteScript(scriptName); });
}

void Library::deleteScript(const QString& scriptName) {
    if (!currentUser()) return;
    removeScript(m_currentCategory.value_or(QString()), scriptName);
    closeScriptOptionsPanel();
    show(el::ScriptDeletePanel, false);
}

void Library::closeConfirmDeleteScriptPanel() {
    show(el::ScriptDeletePanel, false);
    closeScriptOptionsPanel();
}

void Library::showMoveScriptPanel(const QString& scriptName) {
    closeScriptOptionsPanel();
    show(el::ScriptMovePanel, true);
    rebind(element(el::OkMoveCategoryButton), [this, scriptName] { moveScript(scriptName); });
}

void Library::moveScript(const QString& scriptName) {
    const QString target =
        m_ctx.screen().property(el::moveScriptDropdown, "currentText").toString();
    const QString source = m_currentCategory.value_or(QString());
    qCDebug(lcLibrary).noquote() << "move from" << source << "to" << target;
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
        std::weak_ptr<Session> weak = m_ctx.session();
        Database* db = &m_ctx.services()->database();
        const std::string uid = u->uid;
        auto finished = [this, move, weak, source, scriptName](bool ok) {
            if (!ok) move->failed = true;
            if (move->pending.fetch_sub(1) != 1 || move->failed) return;
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - move->confirmed);
            const int rest = std::max<int>(0, 1000 - static_cast<int>(waited.count()));
            if (auto s = weak.lock()) {
                s->link.post([this, source, scriptName, rest] {
                    QTimer::singleShot(rest, m_ctx.facade(), [this, source, scriptName] {
                        m_currentScript = scriptName;
                        m_moveSourceCategory = source;
                        delayDeleteScript();
                    });
                });
            }
        };
        for (const layout::Half h : {layout::Half::SmallData, layout::Half::LargeData}) {
            const std::string from =
                layout::script(uid, h, source.toStdString(), scriptName.toStdString());
            const std::string_view half = layout::halfName(h);
            db->get(from, [db, uid, half, target, finished](Result<Snapshot> r) {
                // A failed read, or a source that is gone, copies nothing and removes nothing.
                if (!r.ok() || !r->exists()) return finished(false);
                db->update(moveCopyUpdate(uid, half, target.toStdString(), *r),
                           [finished](Status s) { finished(s.ok()); });
            });
        }
    }
    m_currentScript = scriptName;
    closeMoveCategoryPanel();
    m_ctx.callLater("refreshCategories", 2000);
}

void Library::closeMoveCategoryPanel() {
    show(el::ScriptMovePanel, false);
}

void Library::delayDeleteScript() {
    removeScript(m_moveSourceCategory, m_currentScript);
}

// ---- Script menus and details

void Library::closeScriptOptionsPanel() {
    show(el::ScriptOptionsPanel, false);
    m_ctx.screen().hide(el::ScriptPublicOptionsPanel);
    show(el::CloseMenuButton, false);
}

void Library::openScriptMenuPanel(QObject* instance, const QString& description,
                                  const QString& name, const QString& documentation,
                                  const QString& demo, const QString& userType) {
    rebind(element(el::ScriptDescriptionButton),
           [this, description, name, documentation, demo, userType] {
               openScriptDescriptionPanel(description, name, documentation, demo, userType);
           });
    rebind(element(el::ScriptDeleteButton), [this, name] { showScriptDeletePanel(name); });
    if (QQuickItem* edit = element(el::ScriptEditCodeButton)) {
        rebind(edit, [this, name] { openEditCodePanel(name); });
        edit->setEnabled(userType == QLatin1String("custom"));  // built-in code stays as it is
    }
    QQuickItem* move = element(el::ScriptMoveButton);
    rebind(move, [this, name] { showMoveScriptPanel(name); });
    if (move && userType == QLatin1String("custom")) move->setEnabled(true);
    if (move && userType == QLatin1String("locked")) move->setEnabled(false);
    if (QQuickItem* del = element(el::ScriptDeleteButton)) del->setEnabled(true);
    show(el::CloseMenuButton, true);
    if (QQuickItem* menu = element(el::ScriptOptionsPanel)) {
        menu->setVisible(true);
        placeAt(menu, instance);
    }
}

void Library::openScriptDescriptionPanel(const QString& description, const QString& name,
                                         const QString& documentation, const QString& demo,
                                         const QString& userType) {
    QQuickItem* docButton = element(el::ScriptViewDocumentationButton);
    QQuickItem* demoButton = element(el::ScriptWatchDemoButton);
    QQuickItem* toggle = element(el::ScriptDescriptionToggle);
    const bool editable = userType == QLatin1String("custom");
    if (editable) {
        if (docButton) docButton->setVisible(false);
        if (demoButton) demoButton->setVisible(false);
        show(el::ScriptDocumentationText, true);
        show(el::ScriptDemoLinkText, true);
        if (toggle) toggle->setEnabled(true);
        const std::optional<User> u = currentUser();
        const QString category = m_currentCategory.value_or(QString());
        if (u && !category.isEmpty()) {
            std::weak_ptr<Session> weak = m_ctx.session();
            m_ctx.services()->database().get(
                layout::script(u->uid, layout::Half::SmallData, category.toStdString(),
                               name.toStdString()),
                [weak, shared = m_shared](Result<Snapshot> r) {
                    auto s = weak.lock();
                    if (!s || !r.ok()) return;
                    shared->setPublicFlag(r->child("public").text());
                    shared->checkPublicScript.raise();
                });
        }
    } else {
        // Earlier bindings go first; a button with an empty link cannot be pressed.
        rebind(docButton, [this, documentation] { m_popups.openWebBrowser(documentation); });
        rebind(demoButton, [this, demo] { openProfileDemoReelPanel(demo); });
        if (docButton) {
            docButton->setVisible(true);
            docButton->setEnabled(!documentation.isEmpty());
        }
        if (demoButton) {
            demoButton->setVisible(true);
            demoButton->setEnabled(!demo.isEmpty());
        }
        show(el::ScriptDocumentationText, false);
        show(el::ScriptDemoLinkText, false);
        if (toggle) toggle->setEnabled(false);
    }
    m_ctx.screen().setText(el::ScriptDescriptionText, description);
    m_ctx.screen().setText(el::ScriptDemoLinkText, demo);
    m_ctx.screen().setText(el::ScriptDocumentationText, documentation);
    m_ctx.screen().setText(el::ScriptDescriptionTitle, name);
    m_globalUserType = userType;
    m_scriptDescriptionPublicName = name;
    currentUser();
    show(el::ScriptDescriptionPanel, true);
    show(el::CloseMenuButton, false);
    show(el::ScriptOptionsPanel, false);
}

Status Library::stepPublicScript() {  // 19
    const std::string stored = m_shared->publicFlag();
    if (stored == "True" || stored == "False")
        m_ctx.screen().setProperty(el::ScriptDescriptionToggle, "checked", stored == "True");
    m_shared->checkPublicScript.clear();
    return Status::Ok();
}

void Library::saveScriptDescriptionPanel() {
    const std::optional<User> u = currentUser();
    const QString category = m_currentCategory.value_or(QString());
    const QString name = m_scriptDescriptionPublicName;
    if (u && m_globalUserType == QLatin1String("custom") && !category.isEmpty() &&
        !name.isEmpty()) {
        const std::string base = layout::key(layout::script(
            u->uid, layout::Half::SmallData, category.toStdString(), name.toStdString()));
        auto text = [this](const QString& n) { return m_ctx.screen().text(n).toStdString(); };
        UpdateMap m;
        m.emplace_back(base + "public/",
                       m_ctx.screen().property(el::ScriptDescriptionToggle, "checked").toBool());
        m.emplace_back(base + "documentation/", text(el::ScriptDocumentationText));
        m.emplace_back(base + "video/", text(el::ScriptDemoLinkText));
        m.emplace_back(base + "description/", text(el::ScriptDescriptionText));
        m_ctx.services()->database().update(m, [](Status) {});
    }
    closeScriptDescriptionPanel();
    refreshCategories();
}

void Library::closeScriptDescriptionPanel() {
    show(el::ScriptDescriptionPanel, false);
    show(el::CloseMenuButton, false);
}

// ---- Built-in sets and the script count

void Library::updateVelmoraCategory() {
    if (!currentUser()) return;
    std::weak_ptr<Session> weak = m_ctx.session();
    m_ctx.services()->database().get(layout::primeset(false),
                                     [weak, shared = m_shared](Result<Snapshot> r) {
                                         auto s = weak.lock();
                                         if (!s || !r.ok()) return;
                                         shared->primesetDict.publish(tableOf(*r));
                                         shared->checkPrimesetScripts.raise();
                                     });
}

void Library::refreshDefaultScripts() {
    if (const std::optional<User> u = m_ctx.session()->user())
        m_ctx.call("copyDefaultScripts", Q_ARG(QString, QString::fromStdString(u->uid)));
}

void Library::downloadNewTool(const QString& newTool) {
    const std::optional<User> u = currentUser();
    const std::optional<ToolName> tool = parseToolName(newTool.toStdString());
    if (!tool) return;
    if (u) {
        Database* db = &m_ctx.services()->database();
        const std::string uid = u->uid;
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
    incrementCounters(m_ctx.services()->database(), {{layout::userField(u->uid, "scripts"), 1},
                                                     {layout::userField(u->uid, "score"), 10}});
}

void Library::updateUserScriptNumber() {
    const std::optional<User> u = currentUser();
    if (!u) return;
    Database* db = &m_ctx.services()->database();
    const std::string uid = u->uid;
    db->get(layout::half(uid, layout::Half::SmallData), [db, uid](Result<Snapshot> r) {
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
    QQuickItem* canvas = m_ctx.screen().element(core_el::MainCanvas);
    QQuickItem* menu = m_ctx.screen().create(el::ScriptPublicOptionsPanel, canvas);
    if (!menu) return;
    menu->setZ(10);
    QPointer<QQuickItem> guard(menu);
    if (!documentation.isEmpty())
        ScreenSystem::onClicked(ScreenSystem::child(menu, el::VelmoraDocumentationButton),
                                [this, documentation] { m_popups.openWebBrowser(documentation); });
    if (!video.isEmpty())
        ScreenSystem::onClicked(ScreenSystem::child(menu, el::VelmoraScriptVideoButton),
                                [this, video] { openProfileDemoReelPanel(video); });
    ScreenSystem::onClicked(ScreenSystem::child(menu, el::VelmoraDescriptionButton),
                            [this, description, name, clicks, guard] {
                                openScriptPublicDescriptionPanel(description, name, clicks, guard);
                            });
    ScreenSystem::onClicked(ScreenSystem::child(menu, el::CloseButton),
                            [guard] { ScreenSystem::destroy(guard); });
    menu->setVisible(true);
    placeAt(menu, instance);
}

void Library::openScriptPublicDescriptionPanel(const QString& description, const QString& name,
                                               const QString& clicks, QObject* submenu) {
    ScreenSystem::destroy(submenu);
    QQuickItem* canvas = m_ctx.screen().element(core_el::MainCanvas);
    QQuickItem* panel = m_ctx.screen().create(el::ScriptPublicDescriptionPanel, canvas);
    if (!panel) return;
    ScreenSystem::fill(panel);
    panel->setZ(10);
    auto set = [panel](const QString& child, const QString& text) {
        if (QQuickItem* e = ScreenSystem::child(panel, child)) e->setProperty("text", text);
    };
    set(el::ScriptDescriptionPublicClicksText, clicks);
    if (QQuickItem* title = ScreenSystem::child(panel, el::AddCategoryTitle))
        if (QQuickItem* t = ScreenSystem::child(title, el::Text)) t->setProperty("text", name);
    set(el::DescriptionPublicText, description);
    for (const QString& close : {el::OkScriptDescriptionButton, el::CloseButton})
        ScreenSystem::onClicked(ScreenSystem::child(panel, close),
                                [panel] { ScreenSystem::destroy(panel); });
    panel->setVisible(true);
}

void Library::closeScriptPublicDescriptionPanel() {
    m_ctx.screen().hide(el::ScriptPublicDescriptionPanel);
    show(el::CloseMenuButton, false);
}

void Library::openProfileDemoReelPanel(const QString& video) {
    if (video.isEmpty()) return;
    QQuickItem* backdrop = element(el::VideoDemoPanel);
    if (!backdrop) return;
    backdrop->setVisible(true);
    backdrop->setZ(100);
    m_ctx.screen().hide(el::dummyAvatar);
    QQuickItem* player = m_ctx.screen().create(el::VideoPlayerTemplate, backdrop);
    if (!player) return;
    ScreenSystem::fill(player);
    ScreenSystem::onClicked(ScreenSystem::child(player, el::CloseDemoButton),
                            [this, player] { closeDemoReelPanel(player); });
    ScreenSystem::onClicked(ScreenSystem::child(player, el::OpenDemoButton),
                            [this, video] { m_popups.openWebBrowser(video); });
    player->setProperty("address", video);
    QMetaObject::invokeMethod(player, "play");
}

void Library::closeDemoReelPanel(QObject* instance) {
    ScreenSystem::destroy(instance);
    m_ctx.screen().show(el::dummyAvatar);
    show(el::VideoDemoPanel, false);
}

// ---- Scripts written in the app

void Library::popup(const QString& title, const QString& message) {
    m_popups.ShowPopup(title, message);
    if (QQuickItem* p = m_ctx.screen().element(core_el::PanelPopup)) p->setZ(1001);
}

void Library::showPanelError(QObject* panel, const QString& message) {
    if (QQuickItem* label = ScreenSystem::child(panel, el::ScriptErrorText)) {
        label->setProperty("text", message);
        label->setVisible(!message.isEmpty());
    }
}

// The add-script panel in its editing form, over everything but the popup: the code and the
// language can be changed, the categories are the user's own with the listed one chosen.
QQuickItem* Library::openScriptPanel(const QString& title, const QString& name,
                                     const QString& language, const QString& code) {
    closeScriptOptionsPanel();
    QQuickItem* canvas = m_ctx.screen().element(core_el::MainCanvas);
    QQuickItem* panel = canvas ? m_ctx.screen().create(core_el::AddScriptPanel, canvas) : nullptr;
    if (!panel) return nullptr;
    ScreenSystem::fill(panel);
    panel->setZ(900);
    panel->setProperty("editing", true);
    panel->setProperty("title", title);
    auto set = [panel](const QString& child, const char* property, const QVariant& value) {
        if (QQuickItem* e = ScreenSystem::child(panel, child)) e->setProperty(property, value);
    };
    set(core_el::nameText, "text", name);
    set(core_el::SoftwareValue, "text", QStringLiteral("Autodesk Maya"));
    set(el::LanguageChoice, "currentIndex", language == QLatin1String("mel") ? 1 : 0);
    set(el::ScriptCodeText, "text", code);
    const QStringList categories = scriptCategories();
    set(core_el::Dropdown, "model", categories);
    const int listed = categories.indexOf(m_currentCategory.value_or(QString()));
    set(core_el::Dropdown, "currentIndex", listed >= 0 ? listed : (categories.isEmpty() ? -1 : 0));
    QPointer<QQuickItem> guard(panel);
    ScreenSystem::onClicked(ScreenSystem::child(panel, core_el::CancelScriptButton), [guard] {
        if (guard) ScreenSystem::destroy(guard);
    });
    panel->setVisible(true);
    if (QQuickItem* field = ScreenSystem::child(panel, core_el::nameText))
        field->forceActiveFocus();
    return panel;
}

// From here on the panel is the one whose OK stores its script, as a script from Maya is.
void Library::handOver(QQuickItem* panel) {
    if (!panel) return;
    received::newScriptInstance() = panel;
    ScreenSystem::onClicked(ScreenSystem::child(panel, core_el::OkScriptButton),
                            [] { received::checkAddScript().raise(); });
}

void Library::openNewScriptPanel() {
    if (!currentUser()) return;
    handOver(openScriptPanel(QStringLiteral("New script"), QString(), QStringLiteral("python"),
                             QString()));
}

Result<Library::ScriptFile> Library::readScriptFile(const QString& path) {
    const QFileInfo info(path);
    const QString shown = info.fileName().isEmpty() ? path : info.fileName();
    auto fail = [&shown](const QString& why) {
        return Status::InvalidArgument((shown + why).toStdString());
    };
    if (!info.exists()) return fail(QStringLiteral(" cannot be found."));
    if (info.isDir()) return fail(QStringLiteral(" is a folder, not a script file."));
    const QString suffix = info.suffix().toLower();
    if (suffix != QLatin1String("py") && suffix != QLatin1String("mel"))
        return fail(QStringLiteral(" is not a Maya script: only .py and .mel files can be added."));
    if (info.size() > kMaxScriptBytes)
        return fail(QStringLiteral(" is %1 MB; a script can be at most %2 MB.")
                        .arg(double(info.size()) / (1024 * 1024), 0, 'f', 1)
                        .arg(kMaxScriptBytes / (1024 * 1024)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral(" cannot be read: %1.").arg(file.errorString()));
    QByteArray bytes = file.read(kMaxScriptBytes + 1);
    if (bytes.size() > kMaxScriptBytes)  // it grew since it was measured
        return fail(QStringLiteral(" is larger than %1 MB, the most a script can be.")
                        .arg(kMaxScriptBytes / (1024 * 1024)));
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (utf8.hasError() || bytes.contains('\0'))
        return fail(QStringLiteral(" is not a text file: a script must be UTF-8 text."));
    if (text.trimmed().isEmpty()) return fail(QStringLiteral(" is empty."));
    return ScriptFile{
        info.completeBaseName(),
        suffix == QLatin1String("py") ? QStringLiteral("python") : QStringLiteral("mel"), text};
}

void Library::importScriptFile(const QUrl& file) {
    if (!currentUser()) return;
    const QString path =
        file.isLocalFile() || file.scheme().isEmpty() ? file.toLocalFile() : QString();
    if (path.isEmpty()) {
        popup(QStringLiteral("Import a script"),
              QStringLiteral("Only a file on this computer can be added: %1").arg(file.toString()));
        return;
    }
    Result<ScriptFile> read = readScriptFile(path);
    if (!read.ok()) {
        popup(QStringLiteral("Import a script"), QString::fromStdString(read.status().message()));
        return;
    }
    handOver(
        openScriptPanel(QStringLiteral("Imported script"), read->name, read->language, read->code));
}

void Library::openEditCodePanel(const QString& scriptName) {
    const std::optional<User> u = currentUser();
    const QString category = m_currentCategory.value_or(QString());
    if (!u || category.isEmpty()) return;
    QQuickItem* panel =
        openScriptPanel(QStringLiteral("Edit script"), scriptName, QStringLiteral("python"), {});
    if (!panel) return;
    // Its category is the one it is in (a move changes that); OK saves it here, not through
    // the hand-over, since saving over its own name needs no confirmation.
    if (QQuickItem* dropdown = ScreenSystem::child(panel, core_el::Dropdown)) {
        dropdown->setProperty("model", QStringList{category});
        dropdown->setProperty("currentIndex", 0);
        dropdown->setEnabled(false);
    }
    QPointer<QQuickItem> guard(panel);
    QQuickItem* ok = ScreenSystem::child(panel, core_el::OkScriptButton);
    if (ok) {
        ok->setProperty("text", QStringLiteral("Save"));
        ok->setEnabled(false);  // until the code has arrived
        ScreenSystem::onClicked(ok, [this, guard] {
            if (guard) saveEditedScript(guard);
        });
    }
    m_edited.reset();

    struct Loaded {
        std::mutex mutex;
        int pending = 2;      // guarded by mutex
        bool failed = false;  // guarded by mutex
        Value small, large;   // guarded by mutex
    };
    auto loaded = std::make_shared<Loaded>();
    std::weak_ptr<Session> weak = m_ctx.session();
    auto done = [this, weak, loaded, guard, category, scriptName] {
        auto s = weak.lock();
        if (!s) return;
        s->link.post([this, loaded, guard, category, scriptName] {
            if (!guard) return;
            std::lock_guard lock(loaded->mutex);
            if (loaded->failed || !loaded->small.is_object() || !loaded->large.is_object()) {
                showPanelError(guard, QStringLiteral("The code of “%1” cannot be read; try again "
                                                     "once the library has reloaded.")
                                          .arg(scriptName));
                return;
            }
            auto text = [](const Value& v, const char* f) {
                auto it = v.find(f);
                return it != v.end() && it->is_string()
                           ? QString::fromStdString(it->get<std::string>())
                           : QString();
            };
            auto set = [&](const QString& child, const char* property, const QVariant& value) {
                if (QQuickItem* e = ScreenSystem::child(guard, child))
                    e->setProperty(property, value);
            };
            set(el::ScriptCodeText, "text", text(loaded->large, "command"));
            set(el::LanguageChoice, "currentIndex",
                text(loaded->large, "type") == QLatin1String("mel") ? 1 : 0);
            set(core_el::descriptionText, "text", text(loaded->small, "description"));
            set(core_el::IconByteLabel, "text", text(loaded->small, "icon"));
            auto isPublic = loaded->small.find("public");
            set(core_el::ScriptPublicToggle, "checked",
                isPublic != loaded->small.end() && isPublic->is_boolean() && isPublic->get<bool>());
            if (const QUrl icon = m_icons->url(text(loaded->small, "icon")); !icon.isEmpty())
                set(core_el::ScriptIcon, "source", icon);
            m_edited = EditedScript{category, scriptName, loaded->small};
            if (QQuickItem* ok = ScreenSystem::child(guard, core_el::OkScriptButton))
                ok->setEnabled(true);
        });
    };
    for (const layout::Half h : {layout::Half::SmallData, layout::Half::LargeData}) {
        m_ctx.services()->database().get(
            layout::script(u->uid, h, category.toStdString(), scriptName.toStdString()),
            [loaded, h, done](Result<Snapshot> r) {
                bool last;
                {
                    std::lock_guard lock(loaded->mutex);
                    if (!r.ok())
                        loaded->failed = true;
                    else
                        (h == layout::Half::SmallData ? loaded->small : loaded->large) = r->value();
                    last = --loaded->pending == 0;
                }
                if (last) done();
            });
    }
}

// Saves an edited own script: the code and language in place, or, renamed, the whole record
// under the new name and the old one removed, in one update.
void Library::saveEditedScript(QQuickItem* panel) {
    const std::optional<User> u = currentUser();
    if (!u || !m_edited) return;
    const AddScriptForm f = readForm(panel);
    const EditedScript& was = *m_edited;
    if (f.fields.command.empty())
        return showPanelError(panel, QStringLiteral("The script has no code."));
    if (f.name.isEmpty()) return showPanelError(panel, QStringLiteral("Give the script a name."));
    if (Status n = checkName(NameKind::Script, f.name.toStdString()); !n.ok())
        return showPanelError(panel, QString::fromStdString(n.message()));
    const std::string cat = was.category.toStdString();
    const std::string name = f.name.toStdString();
    UpdateMap m;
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
        const auto scripts = categoryScripts(*m_shared->categoriesDict.take(), cat);
        if (std::any_of(scripts.begin(), scripts.end(),
                        [&name](const Snapshot& s) { return s.key() == name; }))
            return showPanelError(
                panel,
                QStringLiteral("“%1” already has a script named “%2”.").arg(was.category, f.name));
        Value small = was.small;
        small["type"] = f.fields.type;
        small["description"] = f.fields.description;
        small["public"] = f.fields.isPublic;
        const std::string old = was.name.toStdString();
        m.emplace_back("/" + layout::script(u->uid, layout::Half::SmallData, cat, name), small);
        m.emplace_back("/" + layout::script(u->uid, layout::Half::LargeData, cat, name),
                       Value{{"command", f.fields.command}, {"type", f.fields.type}});
        m.emplace_back("/" + layout::script(u->uid, layout::Half::SmallData, cat, old), nullptr);
        m.emplace_back("/" + layout::script(u->uid, layout::Half::LargeData, cat, old), nullptr);
    }
    std::weak_ptr<Session> weak = m_ctx.session();
    m_ctx.services()->database().update(m, [this, weak, name](Status st) {
        auto s = weak.lock();
        if (!s || st.ok() || st.cancelled()) return;
        s->link.post([this, name, st] {
            popup(QStringLiteral("Edit script"),
                  QStringLiteral("“%1” was not saved: %2")
                      .arg(QString::fromStdString(name), QString::fromStdString(st.message())));
        });
    });
    m_edited.reset();
    ScreenSystem::destroy(panel);
    refreshCategories();
}

// ---- Searching the list

QList<QQuickItem*> Library::visibleRows() {
    QList<QQuickItem*> rows;
    if (QQuickItem* list = m_ctx.screen().element(el::scriptScrollView))
        for (QQuickItem* row : list->childItems())
            if (row->isVisible()) rows.append(row);
    return rows;
}

void Library::filterScripts(const QString& text) {
    m_filter = text;
    m_selectedRow = nullptr;
    applyFilter();
}

// Shows the rows whose name holds the search text (in any letter case); while a search is
// typed the first match is selected, so that Return runs it.
void Library::applyFilter() {
    QQuickItem* list = m_ctx.screen().element(el::scriptScrollView);
    if (!list) return;
    const QString needle = m_filter.trimmed();
    const QList<QQuickItem*> rows = list->childItems();
    int shown = 0;
    double h = listlayout::kRowHeight;
    QQuickItem* first = nullptr;
    for (QQuickItem* row : rows) {
        QQuickItem* button = ScreenSystem::child(row, el::NameButton);
        QQuickItem* label = button ? ScreenSystem::child(button, el::NameText) : nullptr;
        const QString name = label ? label->property("text").toString() : QString();
        const bool match = needle.isEmpty() || name.contains(needle, Qt::CaseInsensitive);
        row->setVisible(match);
        if (!match) continue;
        ++shown;
        h = row->height();
        if (!first) first = row;
    }
    if (m_selectedRow && !m_selectedRow->isVisible()) m_selectedRow = nullptr;
    select(m_selectedRow ? m_selectedRow.data() : (needle.isEmpty() ? nullptr : first));
    list->setHeight(listlayout::scriptContainerHeight(shown, h));
    updateEmptyNote(shown, static_cast<int>(rows.size()));
}

// Marks `row` as the selected one (none for null) and scrolls the list to show it.
void Library::select(QQuickItem* row) {
    if (QQuickItem* list = m_ctx.screen().element(el::scriptScrollView))
        for (QQuickItem* r : list->childItems()) r->setProperty("selected", r == row);
    m_selectedRow = row;
    if (!row) return;
    // The list sits in the content of a Flickable: its parent's parent.
    QQuickItem* content = row->parentItem() ? row->parentItem()->parentItem() : nullptr;
    QQuickItem* flick = content ? content->parentItem() : nullptr;
    if (!flick || !flick->property("contentY").isValid()) return;
    const double top = row->mapToItem(content, QPointF(0, 0)).y();
    const double y = flick->property("contentY").toDouble();
    if (top < y)
        flick->setProperty("contentY", top);
    else if (top + row->height() > y + flick->height())
        flick->setProperty("contentY", top + row->height() - flick->height());
}

void Library::moveScriptSelection(int step) {
    const QList<QQuickItem*> rows = visibleRows();
    if (rows.isEmpty() || step == 0) return;
    const int at = rows.indexOf(m_selectedRow.data());
    const int next = at < 0 ? (step > 0 ? 0 : int(rows.size()) - 1)
                            : std::clamp(at + step, 0, int(rows.size()) - 1);
    select(rows[next]);
}

void Library::runSelectedScript() {
    if (!m_selectedRow || !m_selectedRow->isVisible()) return;
    if (QQuickItem* button = ScreenSystem::child(m_selectedRow, el::NameButton))
        QMetaObject::invokeMethod(button, "clicked");
}

// The note in place of an empty list says why it is empty.
void Library::updateEmptyNote(int shown, int total) {
    QQuickItem* note = m_ctx.screen().element(el::ScriptListEmptyNote);
    if (!note) return;
    note->setVisible(shown == 0);
    QString text;
    const QString category = m_currentCategory.value_or(QString());
    if (total > 0)
        text = QStringLiteral("No script here has “%1” in its name.").arg(m_filter.trimmed());
    else if (m_listing == Listing::Primeset)
        text = QStringLiteral("The maker's set has no scripts yet.");
    else if (m_listing == Listing::Category && !category.isEmpty())
        text = QStringLiteral(
                   "“%1” has no scripts yet. Add one with + › New script, or send one "
                   "from Maya.")
                   .arg(category);
    else
        text = QStringLiteral("Pick a category to list its scripts");
    m_ctx.screen().setText(el::ScriptListEmptyText, text);
}

// Marks the category button whose scripts are listed (the primeset button for the maker's set).
void Library::markCategories() {
    QQuickItem* list = m_ctx.screen().element(core_el::categoryScrollView);
    if (!list) return;
    const QString category = m_currentCategory.value_or(QString());
    for (QQuickItem* button : list->childItems()) {
        bool selected;
        if (button->objectName() == el::PrimesetCategoryButton) {
            selected = m_listing == Listing::Primeset;
        } else {
            QQuickItem* label = ScreenSystem::child(button, el::Text);
            selected = m_listing == Listing::Category && label &&
                       label->property("text").toString() == category;
        }
        button->setProperty("selected", selected);
    }
}

}  // namespace quorin
