#pragma once
// The screen system's helpers for components written in C++: find screen elements by the
// name they carry as objectName, read and write their properties, create elements from
// templates (QML files of the Quorin module) and bind click handlers to buttons. Interface
// thread only.
//
// Names are a contract between the screen layout and the code: a lookup of a name that the
// layout does not carry answers null, and callers treat that as malformed layout.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariant>
#include <functional>

class QQmlComponent;
class QQmlEngine;

namespace quorin {

class ScreenSystem {
public:
    // `root` is the item under which every named element lives (the window's content item).
    ScreenSystem() = default;
    void setRoot(QQuickItem* root);
    QQuickItem* root() const { return m_root; }

    // The element named `name` under the root, searched through visual children and QObject
    // children alike. Found elements are remembered; a destroyed one is searched again. A
    // name not found makes the panels not made yet (LazyPanel) and is searched once more.
    QQuickItem* element(const QString& name);
    QObject* object(const QString& name);
    // Answers `object` for `name` from now on, also across a new root: an object that lives
    // outside the screens (a controller) that code still on names looks up.
    void keep(const QString& name, QObject* object) { m_kept.insert(name, object); }
    // A named descendant of `parent` (rows and panels find their parts this way).
    static QQuickItem* child(QObject* parent, const QString& name);

    // Shown or hidden: sets `visible`. Missing elements are ignored and answer false.
    bool show(const QString& name) { return setVisible(name, true); }
    bool hide(const QString& name) { return setVisible(name, false); }
    bool setVisible(const QString& name, bool visible);
    bool isVisible(const QString& name);
    bool setProperty(const QString& name, const char* property, const QVariant& value);
    QVariant property(const QString& name, const char* property);
    QString text(const QString& name) { return property(name, "text").toString(); }
    bool setText(const QString& name, const QString& text) {
        return setProperty(name, "text", text);
    }

    // Creates an element from the module's template `templateName` (its QML file name without
    // ".qml") as a visual child of `parent`. Answers null (and writes the component's errors
    // to the debug output) when the template cannot be loaded.
    QQuickItem* create(const QString& templateName, QQuickItem* parent,
                       const QVariantMap& properties = {});
    // Stretches `item` over its parent (both corner offsets 0).
    static void fill(QQuickItem* item);
    // Calls `handler` whenever `button` emits clicked(). The binding lives as long as the
    // button. Answers false when `button` has no clicked() signal.
    static bool onClicked(QObject* button, std::function<void()> handler);
    // Destroys a screen element created by code or by the layout.
    static void destroy(QObject* element);
    // Takes `item` out of its parent at once (layouts and counts see it gone) and destroys it.
    static void remove(QQuickItem* item);
    // Removes every child of `list`, as remove() does.
    static void removeChildren(QQuickItem* list);

    static QString moduleUrl() { return QStringLiteral("qrc:/qt/qml/Quorin/"); }

private:
    QQmlComponent* component(const QString& templateName);

    QPointer<QQuickItem> m_root;
    QHash<QString, QPointer<QObject>> m_found;
    QHash<QString, QPointer<QObject>> m_kept;
    QHash<QString, QPointer<QQmlComponent>> m_components;
};

}  // namespace quorin
