/*
 * Turns a phrase into script runs over the library's two category tables, and shows or hides the
 * voice screen's panel. A search takes both tables, reduces them to plain categories for
 * voice::findMatches, calls executeScriptToMaya for each match and writes the outcome to the
 * shared result text. The follow-up steps noResultFound and hidePelliva are scheduled by name
 * through callLater, so renaming either method means changing those strings too.
 */
#include "src/voice/voice.h"

#include <QSet>

#include "src/core/elements.h"
#include "src/voice/elements.h"
#include "voice/matching.h"
#include "src/voice/pocketsphinxrecognizer.h"

namespace quorin {

namespace el = voice_elements;

namespace {

// A script without a "user" child gets nullopt rather than an empty text, which keeps a missing
// user apart from a blank one.
std::vector<voice::Category> categoriesOf(const Table& table) {
    std::vector<voice::Category> out;
    out.reserve(table.size());
    for (const Snapshot& category : table) {
        voice::Category c{category.key(), {}};
        for (const Snapshot& script : category.children()) {
            const Snapshot user = script.child("user");
            c.scripts.push_back(
                {script.key(), user.exists() ? std::optional(user.text()) : std::nullopt});
        }
        out.push_back(std::move(c));
    }
    return out;
}

}  // namespace

// Only references are kept, so the context and both caches must outlive this object.
Voice::Voice(AppContext& ctx, const Published<Table>& own, const Published<Table>& defaults)
    : m_ctx(ctx), m_own(own), m_defaults(defaults) {}

void Voice::teardown() {
    if (m_panel) ScreenSystem::destroy(m_panel);
    m_panel = nullptr;
}

void Voice::filterVoiceCommand() {
    filterVoiceScripts(m_ctx.screen().text(el::resultText));
}

// An empty phrase or an unloaded library ends the search without touching the result text.
void Voice::filterVoiceScripts(const QString& keyword) {
    if (keyword.isEmpty()) return;
    // The tables as they are now; a newer publication does not change this search.
    const auto own = m_own.take();
    const auto defaults = m_defaults.take();
    if (own->empty() && defaults->empty()) return;  // the library is not loaded yet
    const voice::MatchResult found =
        voice::findMatches(keyword.toStdString(), categoriesOf(*own), categoriesOf(*defaults));
    for (const voice::Match& m : found.matches) {
        qCDebug(lcVoice).noquote()
            << "runs" << QString::fromStdString(m.script) << "of"
            << QString::fromStdString(m.category) << "(" << QString::fromStdString(m.user) << ")";
        m_ctx.call("executeScriptToMaya", Q_ARG(QString, QString::fromStdString(m.script)),
                   Q_ARG(QString, QString::fromStdString(m.category)),
                   Q_ARG(QString, QString::fromStdString(m.user)));
        m_ctx.callLater("hidePelliva", 500);
    }
    if (found.incomplete)
        qCDebug(lcVoice) << "a matching script has no user member; the search ended there";
    // Matches found before an incomplete script have already run above. When the search ended on
    // such a script with no match, the text stays as it was, since something did fit the phrase.
    if (found.matches.empty() && !found.incomplete) {
        m_ctx.screen().setText(el::resultText, QStringLiteral("Nothing found! Try again..."));
        m_ctx.callLater("noResultFound", 0);
    }
}

void Voice::noResultFound() {
    m_ctx.screen().setText(el::resultText, QStringLiteral("Nothing found! Try again..."));
    m_ctx.callLater("hidePelliva", 1000);
}

void Voice::hidePelliva() {
    m_ctx.screen().setText(el::resultText, QStringLiteral("Say something :-)"));
    m_ctx.screen().hide(el::resultImage);
}

void Voice::openVoiceScreen() {
    // m_panel is a QPointer, so it reads null after teardown and also if the panel was deleted
    // elsewhere; either way a new one is made. Without a main canvas nothing happens, and the next
    // call tries again.
    if (!m_panel) {
        QQuickItem* canvas = m_ctx.screen().element(core_elements::MainCanvas);
        if (!canvas) return;
        m_panel = m_ctx.screen().create(
            el::VoiceScreen, canvas,
            {{QStringLiteral("controller"), QVariant::fromValue(m_ctx.facade())}});
        if (!m_panel) return;
        ScreenSystem::fill(m_panel);
    }
    m_panel->setVisible(true);
}

void Voice::closeVoiceScreen() {
    // Hidden, not destroyed, so the next opening shows the same panel.
    if (m_panel) m_panel->setVisible(false);
}

QStringList Voice::scriptNames() const {
    QStringList names;
    QSet<QString> seen;
    for (const auto& table : {m_own.take(), m_defaults.take()})
        for (const Snapshot& category : *table)
            for (const Snapshot& script : category.children()) {
                const QString name = QString::fromStdString(script.key());
                // The first place of a name counts: own names A, B and default names B, C give A,
                // B, C. The comparison is exact, so names that differ only in case both stay.
                if (!seen.contains(name)) {
                    seen.insert(name);
                    names << name;
                }
            }
    return names;
}

}  // namespace quorin
