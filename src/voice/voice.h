#pragma once
// Voice: the search that runs a spoken or typed phrase as scripts, and the voice screen's
// panel. A phrase runs the first script of each category whose name contains it (both without
// plain spaces, in lower case), the artist's categories before the default ones; the shared
// command text then says what happened. Interface thread only.

#include <QLoggingCategory>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>

#include "src/core/appcontext.h"
#include "src/core/sharedcache.h"

namespace quorin {

class Voice : public Feature {
public:
    // `own` and `defaults` are the library's category caches (a table of categories, each a
    // table of script records by name).
    Voice(AppContext& ctx, const Published<Table>& own, const Published<Table>& defaults);

    void registerSteps(RefreshLoop&) override {}
    void teardown() override;

    // The phrase in the shared command text, searched.
    void filterVoiceCommand();
    void filterVoiceScripts(const QString& keyword);
    void noResultFound();
    // The prompt back, the figure hidden.
    void hidePelliva();
    // The voice screen over the main screen, made the first time.
    void openVoiceScreen();
    void closeVoiceScreen();
    // Every script name of both caches, the artist's first, without repeats: what the
    // recogniser listens for. Changes whenever the library publishes new tables.
    QStringList scriptNames() const;

private:
    AppContext& m_ctx;
    const Published<Table>& m_own;
    const Published<Table>& m_defaults;
    QPointer<QQuickItem> m_panel;
};

}  // namespace quorin
