/*
 * Runs the scripts that a phrase matches and keeps the state the voice screen shows. Phrases enter
 * through search, searchText or searchPhrase; search reads both script lists, publishes what
 * matched, runs it and schedules the return of the prompt. The setters signal only a real change,
 * so the delayed steps can repeat a text or hide a hidden figure without any effect on the screen.
 */
#include "src/voice/voicecommands.h"

#include <QLoggingCategory>
#include <QSet>

#include "src/voice/speechrecognizer.h"
#include "voice/matching.h"

namespace quorin {

using namespace std::chrono_literals;

namespace {

// The script's owner fills the matcher's user field, the value that search passes on as the third
// argument of runLibraryScript.
std::vector<voice::Category> categoriesOf(const std::vector<ports::ScriptShelf>& shelves) {
    std::vector<voice::Category> out;
    out.reserve(shelves.size());
    for (const ports::ScriptShelf& shelf : shelves) {
        voice::Category c{shelf.category, {}};
        c.scripts.reserve(shelf.scripts.size());
        for (const auto& script : shelf.scripts) c.scripts.push_back({script.name, script.owner});
        out.push_back(std::move(c));
    }
    return out;
}

}  // namespace

VoiceCommands::VoiceCommands(ports::ScriptRuns& runs, const ports::LibraryAccess& library,
                             Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_runs(runs), m_library(library), m_scheduler(scheduler) {}

void VoiceCommands::setText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    Q_EMIT textChanged();
}

void VoiceCommands::setFigureVisible(bool visible) {
    if (visible == m_figure) return;
    m_figure = visible;
    Q_EMIT figureVisibleChanged();
}

void VoiceCommands::searchText() {
    // Passes m_text itself by reference, so inside search the keyword changes as soon as setText
    // is called there.
    search(m_text);
}

void VoiceCommands::searchPhrase(const QString& phrase) {
    setText(phrase);
    search(phrase);
}

void VoiceCommands::search(const QString& keyword) {
    if (keyword.isEmpty()) return;
    // The library as it is now; a newer list does not change this search.
    const std::vector<ports::ScriptShelf> own = m_library.ownScripts();
    const std::vector<ports::ScriptShelf> defaults = m_library.defaultScripts();
    // Leaves heard and matched from the search before, and searched() is not emitted.
    if (own.empty() && defaults.empty()) return;  // the library is not loaded yet
    const voice::MatchResult found =
        voice::findMatches(keyword.toStdString(), categoriesOf(own), categoriesOf(defaults));
    // The last use of keyword, which may refer to m_text, so it must stay ahead of the setText
    // below. Both results are filled before searched() because that one signal announces them
    // together, and before any script runs.
    m_heard = keyword;
    m_matched.clear();
    // The two-argument arg() replaces both places in one pass, so a script name that itself
    // contains "%2" is left as it is.
    for (const voice::Match& m : found.matches)
        m_matched << tr("%1 in %2").arg(QString::fromStdString(m.script),
                                        QString::fromStdString(m.category));
    Q_EMIT searched();
    for (const voice::Match& m : found.matches) {
        qCDebug(lcVoice).noquote()
            << "runs" << QString::fromStdString(m.script) << "of"
            << QString::fromStdString(m.category) << "(" << QString::fromStdString(m.user) << ")";
        m_runs.runLibraryScript(QString::fromStdString(m.script),
                                QString::fromStdString(m.category),
                                QString::fromStdString(m.user));
        // One call is scheduled for each match; with three matches the later two normally find the
        // prompt already there and change nothing.
        m_scheduler.after(500ms, [this] { showPrompt(); }, this);
    }
    if (found.incomplete)
        qCDebug(lcVoice) << "a matching script has no user member; the search ended there";
    // An incomplete search without matches shows no message, because a script did fit the phrase.
    if (found.matches.empty() && !found.incomplete) {
        setText(tr("Nothing found! Try again..."));
        // noResultFound sets the same text again, which emits nothing, and starts the 1000 ms wait
        // before the prompt returns.
        m_scheduler.after(0ms, [this] { noResultFound(); }, this);
    }
}

void VoiceCommands::noResultFound() {
    setText(tr("Nothing found! Try again..."));
    m_scheduler.after(1000ms, [this] { showPrompt(); }, this);
}

void VoiceCommands::showPrompt() {
    setText(tr("Say something :-)"));
    setFigureVisible(false);
}

void VoiceCommands::clear() {
    setText(QString());
    setFigureVisible(false);
}

void VoiceCommands::clearText() {
    setText(QString());
}

void VoiceCommands::showError(const QString& error) {
    qCWarning(lcVoice).noquote() << error;
    setText(tr("No results... Try again! \n [%1]").arg(error));
    // Ends in clear, not showPrompt, so after an error the line is left empty.
    m_scheduler.after(1000ms, [this] { clear(); }, this);
}

void VoiceCommands::openScreen() {
    if (m_open) return;
    m_open = true;
    Q_EMIT screenOpenChanged();
}

void VoiceCommands::closeScreen() {
    if (!m_open) return;
    m_open = false;
    Q_EMIT screenOpenChanged();
}

QStringList VoiceCommands::scriptNames() const {
    QStringList names;
    QSet<QString> seen;
    for (const auto& shelves : {m_library.ownScripts(), m_library.defaultScripts()})
        for (const ports::ScriptShelf& shelf : shelves)
            for (const auto& script : shelf.scripts) {
                const QString name = QString::fromStdString(script.name);
                // Own names come first and a repeat keeps its first place: A, B followed by B, C
                // gives A, B, C.
                if (!seen.contains(name)) {
                    seen.insert(name);
                    names << name;
                }
            }
    return names;
}

}  // namespace quorin
