#pragma once
// VoiceCommands is the controller of the voice screen: the search that runs a spoken or typed
// phrase as scripts, and what the screen shows while it listens and searches. A phrase runs
// the first script of each category whose name contains it (both without plain spaces, in
// lower case), the artist's categories before the default ones; `text` then says what
// happened, and the prompt comes back after a moment. It reads the library's scripts through
// the LibraryAccess port and runs them through ScriptRuns; its delays go through the
// Scheduler. Interface thread only.

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QStringList>

#include "src/core/ports/library.h"
#include "src/core/ports/scriptruns.h"
#include "src/core/scheduler.h"

namespace quorin {

class VoiceCommands : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the App makes the voice commands")
    /// @brief The voice screen's line: prompts, the phrase heard or typed, what the search found.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    /// @brief Whether the listening figure shows.
    Q_PROPERTY(bool figureVisible READ figureVisible WRITE setFigureVisible NOTIFY
                   figureVisibleChanged)
    /// @brief The phrase of the last search as it was heard or typed, and the scripts it
    /// matched ("Make Cube in Tools"), kept until the next search.
    Q_PROPERTY(QString heard READ heard NOTIFY searched)
    Q_PROPERTY(QStringList matched READ matched NOTIFY searched)
    /// @brief Whether the voice screen is shown over the main screen.
    Q_PROPERTY(bool screenOpen READ screenOpen NOTIFY screenOpenChanged)

public:
    // The ports and the scheduler outlive the controller.
    VoiceCommands(ports::ScriptRuns& runs, const ports::LibraryAccess& library,
                  Scheduler& scheduler, QObject* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    bool figureVisible() const { return m_figure; }
    void setFigureVisible(bool visible);
    bool screenOpen() const { return m_open; }
    QString heard() const { return m_heard; }
    QStringList matched() const { return m_matched; }

    /// @brief Runs the first script per category whose name contains `keyword`.
    Q_INVOKABLE void search(const QString& keyword);
    /// @brief Searches the phrase the screen shows now.
    Q_INVOKABLE void searchText();
    /// @brief Shows a typed (or heard) phrase and searches it.
    Q_INVOKABLE void searchPhrase(const QString& phrase);
    /// @brief Says that nothing was found, then brings the prompt back after a second.
    Q_INVOKABLE void noResultFound();
    /// @brief Puts the prompt back and hides the listening figure.
    Q_INVOKABLE void showPrompt();
    /// @brief Empties the line and hides the listening figure (speech ended).
    Q_INVOKABLE void clear();
    /// @brief Empties the line (a message went to Maya, or could not).
    Q_INVOKABLE void clearText();
    /// @brief Shows a recogniser error, and a second later empties the line and hides the figure.
    Q_INVOKABLE void showError(const QString& error);
    /// @brief Opens the voice screen.
    Q_INVOKABLE void openScreen();
    /// @brief Closes the voice screen.
    Q_INVOKABLE void closeScreen();
    /// @brief Every script name of the library, the artist's first, without repeats: what the
    /// recogniser listens for.
    Q_INVOKABLE QStringList scriptNames() const;

Q_SIGNALS:
    void textChanged();
    void figureVisibleChanged();
    void screenOpenChanged();
    void searched();

private:
    ports::ScriptRuns& m_runs;
    const ports::LibraryAccess& m_library;
    Scheduler& m_scheduler;
    QString m_text;
    bool m_figure = false;
    bool m_open = false;
    QString m_heard;
    QStringList m_matched;
};

}  // namespace quorin
