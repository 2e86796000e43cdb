#include "layout/records.h"

#include "layout/paths.h"

namespace quorin {

namespace {

enum class Counters { Written, Kept };

// One script's two halves under `small` and `large` (both ending in "/").
void scriptFields(UpdateMap& m, const std::string& small, const std::string& large,
                  const std::string& user, const ScriptFields& f, Counters counters) {
    auto field = [&m](const std::string& base, const char* name, Value v) {
        m.emplace_back(base + name + "/", std::move(v));
    };
    field(small, "type", f.type);
    field(small, "user", user);
    field(small, "description", f.description);
    field(small, "icon", f.icon);
    field(small, "documentation", f.documentation);
    field(small, "video", f.video);
    field(small, "software", f.software);
    field(small, "public", f.isPublic);
    if (counters == Counters::Written) {
        field(small, "clicks", 0);
        field(small, "publicClicks", 0);
        field(small, "tags", "");
        field(small, "keywords", "");
    }
    field(large, "command", f.command);
    field(large, "type", f.type);
}

using layout::Half;

// The update key prefix of a half: "/scripts/<uid>/<half>/".
std::string half(const std::string& uid, Half which) {
    return layout::key(layout::half(uid, which));
}

Half halfNamed(std::string_view name) {
    for (Half h : {Half::SmallData, Half::LargeData, Half::SmallDefault, Half::LargeDefault})
        if (layout::halfName(h) == name) return h;
    return Half::SmallData;
}

UpdateMap ownScript(const std::string& uid, const std::string& category, const std::string& name,
                    const ScriptFields& f, Counters counters) {
    UpdateMap m;
    scriptFields(m, half(uid, Half::SmallData) + category + "/" + name + "/",
                 half(uid, Half::LargeData) + category + "/" + name + "/", "custom", f, counters);
    return m;
}

}  // namespace

UpdateMap addScriptUpdate(const std::string& uid, const std::string& category,
                          const std::string& name, const ScriptFields& f) {
    return ownScript(uid, category, name, f, Counters::Written);
}

UpdateMap replaceScriptUpdate(const std::string& uid, const std::string& category,
                              const std::string& name, const ScriptFields& f) {
    return ownScript(uid, category, name, f, Counters::Kept);
}

void appendPlaceholderScript(UpdateMap& m, const std::string& uid, const std::string& category) {
    const std::string script(kPlaceholderScript);
    const std::string small = half(uid, Half::SmallData) + category + "/" + script + "/";
    const std::string large = half(uid, Half::LargeData) + category + "/" + script + "/";
    auto field = [&m](const std::string& base, const char* name, Value v) {
        m.emplace_back(base + name + "/", std::move(v));
    };
    field(small, "type", "python");
    field(small, "user", "locked");
    field(small, "description", "This is the default script!");
    field(small, "icon", "image.png");
    field(small, "documentation", "");
    field(small, "video", "");
    field(small, "clicks", 0);
    field(small, "publicClicks", 0);
    field(small, "software", "");
    field(small, "tags", "");
    field(small, "keywords", "");
    field(small, "public", false);
    field(large, "command", "import maya.cmds as cmds; cmds.ls(selection=True);");
    field(large, "type", "python");
}

UpdateMap newCategoryUpdate(const std::string& uid, const std::string& category) {
    UpdateMap m;
    appendPlaceholderScript(m, uid, category);
    return m;
}

UpdateMap moveCopyUpdate(const std::string& uid, std::string_view which, const std::string& target,
                         const Snapshot& source) {
    return {{half(uid, halfNamed(which)) + target + "/" + source.key(), source.value()}};
}

std::vector<std::string> categoryRemovals(const std::string& uid, const std::string& category) {
    return {half(uid, Half::SmallData) + category, half(uid, Half::LargeData) + category,
            half(uid, Half::LargeDefault) + category, half(uid, Half::SmallDefault) + category};
}

std::vector<std::string> scriptRemovals(const std::string& uid, const std::string& category,
                                        const std::string& name) {
    const std::string at = category + "/" + name;
    return {half(uid, Half::SmallData) + at, half(uid, Half::LargeData) + at,
            half(uid, Half::SmallDefault) + at, half(uid, Half::LargeDefault) + at};
}

UpdateMap defaultSetCopy(const Snapshot& defaultHalf, const std::string& uid,
                         std::string_view which) {
    UpdateMap m;
    const std::string base = half(uid, halfNamed(which));
    for (const Snapshot& category : defaultHalf.children())
        for (const Snapshot& script : category.children())
            m.emplace_back(base + category.key() + "/" + script.key(), script.value());
    return m;
}

UpdateMap defaultScriptUpdate(const std::string& category, const std::string& name,
                              const ScriptFields& f) {
    UpdateMap m;
    scriptFields(m, layout::key(layout::defaultScript(false, category, name)),
                 layout::key(layout::defaultScript(true, category, name)), "locked", f,
                 Counters::Written);
    return m;
}

UpdateMap primesetScriptUpdate(const std::string& name, const ScriptFields& f) {
    UpdateMap m;
    scriptFields(m, layout::key(layout::primesetScript(false, name)),
                 layout::key(layout::primesetScript(true, name)), "custom", f, Counters::Written);
    return m;
}

ScriptFields samplePrimesetScript() {
    ScriptFields f;
    f.description = "Add random noise to your animation curves.";
    f.command = "import Jolter; Jolter.run();";
    return f;
}

}  // namespace quorin
