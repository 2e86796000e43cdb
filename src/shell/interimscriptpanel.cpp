/*
 * Builds the add-script panel for a script received from Maya and fills its fields from that
 * script's data. The panel is created under the screen root, its two buttons are wired, and it is
 * recorded in the shared received-script state before its named children are looked up. Storing
 * the script is not done here: OK only raises a flag in that shared state. The built signal goes
 * out once a panel exists, whether or not its fields could be filled.
 */
#include "src/shell/interimscriptpanel.h"

#include <QImage>
#include <QLoggingCategory>

#include "src/core/elements.h"
#include "src/core/receivedscript.h"
#include "src/maya/mayalink.h"

namespace quorin {

namespace core_el = core_elements;

void InterimScriptPanel::show(const ScriptFromMaya& sd) {
    QQuickItem* canvas = m_screen.root();
    // Without a screen root nothing is created, so both failures end in the same early return,
    // before any shared state changes.
    QQuickItem* panel = canvas ? m_screen.create(core_el::AddScriptPanel, canvas) : nullptr;
    if (!panel) {
        qCDebug(lcMaya) << "the add-script panel cannot be created";
        return;
    }
    panel->setPosition({0, 0});
    panel->setScale(1);
    // The guard turns null if the panel is destroyed some other way first, so a late click on
    // Cancel does nothing.
    QPointer<QQuickItem> guard(panel);
    ScreenSystem::onClicked(ScreenSystem::child(panel, core_el::CancelScriptButton), [guard] {
        if (guard) ScreenSystem::destroy(guard);
    });
    received::newScriptInstance() = panel;
    ScreenSystem::onClicked(ScreenSystem::child(panel, core_el::OkScriptButton),
                            [] { received::checkAddScript().raise(); });
    panel->setVisible(true);
    panel->setZ(900);

    auto part = [panel](const QString& name) { return ScreenSystem::child(panel, name); };
    QQuickItem* dropdown = part(core_el::Dropdown);
    QQuickItem* name = part(core_el::nameText);
    QQuickItem* iconBytes = part(core_el::IconByteLabel);
    QQuickItem* language = part(core_el::LanguageValue);
    QQuickItem* description = part(core_el::descriptionText);
    QQuickItem* software = part(core_el::SoftwareValue);
    QQuickItem* script = part(core_el::ScriptValue);
    QQuickItem* icon = part(core_el::ScriptIcon);
    // All eight children are checked before the first write, so a panel lacking one stays visible
    // with none of the script's data in it.
    for (QQuickItem* found :
         {dropdown, name, iconBytes, language, description, software, script, icon}) {
        if (!found) {
            qCDebug(lcMaya) << "the add-script panel lacks one of its named children";
            ScreenSystem::fill(panel);
            Q_EMIT built(panel);
            return;
        }
    }

    // One option per category, in the list's order; the first is selected.
    const QStringList categories = m_library.categories();
    dropdown->setProperty("model", categories);
    // With no categories the index is -1, meaning no selection.
    dropdown->setProperty("currentIndex", categories.isEmpty() ? -1 : 0);

    name->setProperty("text", sd.name());
    iconBytes->setProperty("text", sd.icon());
    language->setProperty("text", sd.language());
    description->setProperty("text", sd.description());
    software->setProperty("text", sd.software());
    // The hidden element still carries the command text.
    script->setVisible(false);
    script->setProperty("text", sd.command());

    // The icon: Base64 of a PNG. Text that is not Base64 or not an image leaves the panel's
    // default picture; the script can still be stored.
    const auto decoded = QByteArray::fromBase64Encoding(sd.icon().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    QImage image;
    // "QUJD" is valid Base64 but decodes to "ABC", which loadFromData rejects.
    if (!sd.icon().isEmpty() && decoded && image.loadFromData(decoded.decoded)) {
        icon->setProperty("source", QUrl(QStringLiteral("data:image/png;base64,") +
                                         QString::fromLatin1(decoded.decoded.toBase64())));
    } else if (!sd.icon().isEmpty()) {
        qCDebug(lcMaya) << "the icon of the received script is not a Base64 image";
    }

    ScreenSystem::fill(panel);
    Q_EMIT built(panel);
}

}  // namespace quorin
