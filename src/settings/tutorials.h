#pragma once
// Tutorials is the feature of the basic tutorial overlay shown after the first sign-in and of
// the sign-up terms. Interface thread only.

#include <QLoggingCategory>
#include <QObject>

#include "src/core/appcontext.h"
#include "src/core/popups.h"

namespace quorin {

Q_DECLARE_LOGGING_CATEGORY(lcSettings)  // this feature's debug lines

class Tutorials : public Feature {
public:
    Tutorials(AppContext& ctx, Popups& popups) : m_ctx(ctx), m_popups(popups) {}

    void registerSteps(RefreshLoop&) override {}  // opened from the signed-in refresh

    // The basic tutorial overlay under MainCanvas, once per device: after the first sign-in.
    Status openBasicTutorialOnce();
    void nextBasicTutorial(QObject* tutorial);
    void agreeTerms();
    void openTermsAndConditions();

private:
    Status openBasicTutorial();

    AppContext& m_ctx;
    Popups& m_popups;
};

// SettingsTabs is the feature of the settings screen's panel: opening and closing it (the
// tabs' rows are their features' models). The tabs themselves are the Settings component's.
class SettingsTabs : public Feature {
public:
    explicit SettingsTabs(AppContext& ctx) : m_ctx(ctx) {}

    void registerSteps(RefreshLoop&) override {}

    void openSettings();
    void closeSettings();

private:
    AppContext& m_ctx;
};

}  // namespace quorin
