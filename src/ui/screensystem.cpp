/*
 * Finds screen elements by objectName and creates, stretches, binds and destroys them. Lookups by
 * name go through object(), which tries the kept objects, then the remembered ones, then the tree
 * under the root, the window's content item and at last the lazy panels. Remembered objects and
 * components sit in QPointers, so a destroyed one reads as null and is searched or made again.
 * setRoot() has to come first: without a root only kept objects are found and no template can be
 * created.
 */
#include "src/ui/screensystem.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>

namespace quorin {

Q_LOGGING_CATEGORY(lcScreen, "quorin.screen")

namespace {

// Compares all direct visual children before descending into any, so a direct child wins over a
// deeper namesake. `node` itself is never compared; object() checks the root's own name for that
// reason.
QObject* findNamed(QObject* node, const QString& name) {
    if (!node) return nullptr;
    // Visual children first: panels created at run time are parented visually only.
    if (auto* item = qobject_cast<QQuickItem*>(node)) {
        for (QQuickItem* c : item->childItems()) {
            if (c->objectName() == name) return c;
        }
        for (QQuickItem* c : item->childItems()) {
            if (QObject* f = findNamed(c, name)) return f;
        }
    }
    for (QObject* c : node->children()) {
        if (qobject_cast<QQuickItem*>(c) && qobject_cast<QQuickItem*>(node)) continue;  // seen
        if (c->objectName() == name) return c;
        if (QObject* f = findNamed(c, name)) return f;
    }
    return nullptr;
}

// Relays a clicked() signal to a C++ handler; a child of the button, so it dies with it.
class ClickRelay : public QObject {
    Q_OBJECT
public:
    // The button is only known as a QObject whose signal is found by name at run time, so the
    // connection needs a real slot; this object supplies it and carries the handler.
    ClickRelay(QObject* button, std::function<void()> handler)
        : QObject(button), m_handler(std::move(handler)) {}
public Q_SLOTS:
    void fire() {
        if (m_handler) m_handler();
    }

private:
    std::function<void()> m_handler;
};

// Makes every lazy panel under `node` that is not made yet (a LazyPanel: a Loader that
// carries `lazyPanel`); answers whether it made any.
bool makeLazyPanels(QQuickItem* node) {
    if (!node) return false;
    bool made = false;
    for (QQuickItem* c : node->childItems()) {
        if (c->property("lazyPanel").toBool() && !c->property("active").toBool()) {
            c->setProperty("active", true);
            made = true;
        }
        // The call stands before `made` because || would otherwise skip the remaining branches
        // once one panel was made. It also runs after the activation, so that lazy panels inside a
        // panel just made are reached too.
        made = makeLazyPanels(c) || made;
    }
    return made;
}

}  // namespace

// Remembered elements belong to the old root and are forgotten; kept objects stay.
void ScreenSystem::setRoot(QQuickItem* root) {
    m_root = root;
    m_found.clear();
}

QObject* ScreenSystem::object(const QString& name) {
    if (auto kept = m_kept.find(name); kept != m_kept.end() && kept.value()) return kept.value();
    auto it = m_found.find(name);
    if (it != m_found.end() && it.value()) return it.value();
    QObject* found = nullptr;
    if (m_root) {
        found = m_root->objectName() == name ? m_root.data() : findNamed(m_root, name);
        // Popups and other items re-parented to the window's overlay live outside the root.
        if (!found && m_root->window()) found = findNamed(m_root->window()->contentItem(), name);
        // Panels the screens have not needed yet are made when a name is not found, so that
        // every name stays reachable; the screens themselves never look up by name.
        if (!found && makeLazyPanels(m_root)) {
            qCDebug(lcScreen).noquote() << "the lazy panels were made for" << name;
            found = findNamed(m_root, name);
        }
    }
    // Only hits are remembered. A miss repeats the whole search next time, so an element created
    // later under that name is still found.
    if (found) m_found.insert(name, found);
    return found;
}

QQuickItem* ScreenSystem::element(const QString& name) {
    return qobject_cast<QQuickItem*>(object(name));
}

QQuickItem* ScreenSystem::child(QObject* parent, const QString& name) {
    return qobject_cast<QQuickItem*>(findNamed(parent, name));
}

bool ScreenSystem::setVisible(const QString& name, bool visible) {
    QObject* o = object(name);
    if (!o) return false;
    return o->setProperty("visible", visible);
}

bool ScreenSystem::isVisible(const QString& name) {
    QObject* o = object(name);
    return o && o->property("visible").toBool();
}

bool ScreenSystem::setProperty(const QString& name, const char* property, const QVariant& value) {
    QObject* o = object(name);
    if (!o) return false;
    // Qt answers false for a property the object does not declare, even though it then stores the
    // value as a dynamic property.
    return o->setProperty(property, value);
}

QVariant ScreenSystem::property(const QString& name, const char* property) {
    QObject* o = object(name);
    return o ? o->property(property) : QVariant();
}

QQmlComponent* ScreenSystem::component(const QString& templateName) {
    auto it = m_components.find(templateName);
    if (it != m_components.end() && it.value()) return it.value();
    QQmlEngine* engine = m_root ? qmlEngine(m_root) : nullptr;
    if (!engine) return nullptr;
    auto* c = new QQmlComponent(engine, QUrl(moduleUrl() + templateName + QStringLiteral(".qml")),
                                QQmlComponent::PreferSynchronous, m_root);
    // A template that fails is not remembered, so the next request loads it again.
    if (c->isError()) {
        qCDebug(lcScreen).noquote()
            << "template" << templateName << "cannot be loaded:" << c->errorString();
        delete c;
        return nullptr;
    }
    m_components.insert(templateName, c);
    return c;
}

QQuickItem* ScreenSystem::create(const QString& templateName, QQuickItem* parent,
                                 const QVariantMap& properties) {
    QQmlComponent* c = component(templateName);
    if (!c || !parent) return nullptr;
    QQmlContext* context = qmlContext(parent);
    // An item made in C++ has no QML context of its own; the root's then serves for the new
    // element.
    if (!context) context = qmlContext(m_root);
    QObject* o = c->createWithInitialProperties(properties, context);
    auto* item = qobject_cast<QQuickItem*>(o);
    if (!item) {
        qCDebug(lcScreen).noquote()
            << "template" << templateName << "made no item:" << c->errorString();
        delete o;
        return nullptr;
    }
    // With C++ ownership the QML engine's garbage collector leaves the item alone. Its lifetime
    // then follows the QObject parent set below, while the visual parent only decides where it is
    // drawn.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParentItem(parent);
    item->setParent(parent);
    return item;
}

// The connections follow the parent of the moment of the call, so the item must already have its
// parent. They end when either of the two is destroyed.
void ScreenSystem::fill(QQuickItem* item) {
    if (!item || !item->parentItem()) return;
    QQuickItem* p = item->parentItem();
    item->setPosition({0, 0});
    item->setScale(1);
    item->setSize(p->size());
    // Keep the stretch when the parent is resized (the window is resizable).
    QObject::connect(p, &QQuickItem::widthChanged, item, [item, p] { item->setWidth(p->width()); });
    QObject::connect(p, &QQuickItem::heightChanged, item,
                     [item, p] { item->setHeight(p->height()); });
}

bool ScreenSystem::onClicked(QObject* button, std::function<void()> handler) {
    if (!button || button->metaObject()->indexOfSignal("clicked()") < 0) return false;
    auto* relay = new ClickRelay(button, std::move(handler));
    return QObject::connect(button, SIGNAL(clicked()), relay, SLOT(fire()));
}

void ScreenSystem::destroy(QObject* element) {
    if (!element) return;
    if (auto* item = qobject_cast<QQuickItem*>(element)) item->setVisible(false);
    // Deletion waits for the event loop, so a button's own click handler may destroy the panel
    // that holds the button; hiding it first makes it vanish at once.
    element->deleteLater();
}

void ScreenSystem::remove(QQuickItem* item) {
    if (!item) return;
    item->setParentItem(nullptr);
    destroy(item);
}

void ScreenSystem::removeChildren(QQuickItem* list) {
    if (!list) return;
    // childItems() returns a list of its own, so taking children out of the parent does not
    // disturb the loop.
    for (QQuickItem* child : list->childItems()) remove(child);
}

}  // namespace quorin

#include "screensystem.moc"
