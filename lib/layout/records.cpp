/*
 * Turns library operations into ordered update maps and removal lists. Adding and replacing go
 * through ownScript to scriptFields, which spreads one ScriptFields over a small and a large
 * record; the default set and the maker's set use scriptFields with their own prefixes. Moves and
 * default set copies instead write whole nodes taken from snapshots. Nothing is read or written
 * here: the caller applies the result.
 */
#include "layout/records.h"

#include "layout/paths.h"

namespace quorin {

// The base must already end in "/": "/users/u1/" and "score" give "/users/u1/score/". Entries are
// only appended, so a repeated field would appear twice.
void appendField(UpdateMap& m, const std::string& base, const char* name, Value value) {
    m.emplace_back(base + name + "/", std::move(value));
}

namespace {

// Kept leaves the entries out altogether; writing 0 or "" instead would wipe the stored values.
enum class Counters { Written, Kept };

// One script's two halves under `small` and `large` (both ending in "/").
void scriptFields(UpdateMap& m, const std::string& small, const std::string& large,
                  const std::string& user, const ScriptFields& f, Counters counters) {
    appendField(m, small, "type", f.type);
    appendField(m, small, "user", user);
    appendField(m, small, "description", f.description);
    appendField(m, small, "icon", f.icon);
    appendField(m, small, "documentation", f.documentation);
    appendField(m, small, "video", f.video);
    appendField(m, small, "software", f.software);
    appendField(m, small, "public", f.isPublic);
    // Covers tags and keywords as well as the two click counts.
    if (counters == Counters::Written) {
        appendField(m, small, "clicks", 0);
        appendField(m, small, "publicClicks", 0);
        appendField(m, small, "tags", "");
        appendField(m, small, "keywords", "");
    }
    appendField(m, large, "command", f.command);
    // The type stands in both records, so a change of language has to write both halves.
    appendField(m, large, "type", f.type);
}

using layout::Half;

// The update key prefix of a half: "/scripts/<uid>/<half>/".
std::string half(const std::string& uid, Half which) {
    // Call this with a std::string uid. Argument-dependent lookup also finds layout::half, which a
    // string_view uid would select, giving a path without the outer slashes.
    return layout::key(layout::half(uid, which));
}

// The inverse of halfName, matching the exact spelling. Any other text ends up as SmallData, so
// callers must pass one of the four names.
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

// Meant for a script that already exists: under a new name the record would come out without
// clicks, publicClicks, tags and keywords.
UpdateMap replaceScriptUpdate(const std::string& uid, const std::string& category,
                              const std::string& name, const ScriptFields& f) {
    return ownScript(uid, category, name, f, Counters::Kept);
}

void appendPlaceholderScript(UpdateMap& m, const std::string& uid, const std::string& category) {
    const std::string script(kPlaceholderScript);
    const std::string small = half(uid, Half::SmallData) + category + "/" + script + "/";
    const std::string large = half(uid, Half::LargeData) + category + "/" + script + "/";
    // The fields are spelled out because they differ from scriptFields in order, with "public"
    // last in the small half, and in having an empty software.
    appendField(m, small, "type", "python");
    appendField(m, small, "user", "locked");
    appendField(m, small, "description", "This is the default script!");
    appendField(m, small, "icon", "image.png");
    appendField(m, small, "documentation", "");
    appendField(m, small, "video", "");
    appendField(m, small, "clicks", 0);
    appendField(m, small, "publicClicks", 0);
    appendField(m, small, "software", "");
    appendField(m, small, "tags", "");
    appendField(m, small, "keywords", "");
    appendField(m, small, "public", false);
    appendField(m, large, "command", "import maya.cmds as cmds; cmds.ls(selection=True);");
    appendField(m, large, "type", "python");
}

UpdateMap newCategoryUpdate(const std::string& uid, const std::string& category) {
    UpdateMap m;
    appendPlaceholderScript(m, uid, category);
    return m;
}

UpdateMap moveCopyUpdate(const std::string& uid, std::string_view which, const std::string& target,
                         const Snapshot& source) {
    // The script keeps its own key, so a move cannot rename it: "Bake" moved to "Rig" in smallData
    // goes to "/scripts/u1/smallData/Rig/Bake". The value is the whole node, counters included.
    // Each half needs its own call, and removing the source is a separate step.
    return {{half(uid, halfNamed(which)) + target + "/" + source.key(), source.value()}};
}

std::vector<std::string> categoryRemovals(const std::string& uid, const std::string& category) {
    // The two Default halves come in the opposite order to scriptRemovals, so the lists cannot
    // share one sequence of halves without changing the order.
    return {half(uid, Half::SmallData) + category, half(uid, Half::LargeData) + category,
            half(uid, Half::LargeDefault) + category, half(uid, Half::SmallDefault) + category};
}

std::vector<std::string> scriptRemovals(const std::string& uid, const std::string& category,
                                        const std::string& name) {
    const std::string at = category + "/" + name;
    return {half(uid, Half::SmallData) + at, half(uid, Half::LargeData) + at,
            half(uid, Half::SmallDefault) + at, half(uid, Half::LargeDefault) + at};
}

// The argument which names the target half in the account, such as "smallDefault", and must suit
// the half that was read.
UpdateMap defaultSetCopy(const Snapshot& defaultHalf, const std::string& uid,
                         std::string_view which) {
    UpdateMap m;
    const std::string base = half(uid, halfNamed(which));
    // One entry per script, not per category, so the update names no category node as a whole. A
    // category with two scripts gives two entries, and an empty one gives none.
    for (const Snapshot& category : defaultHalf.children())
        for (const Snapshot& script : category.children())
            m.emplace_back(base + category.key() + "/" + script.key(), script.value());
    return m;
}

UpdateMap defaultScriptUpdate(const std::string& category, const std::string& name,
                              const ScriptFields& f) {
    UpdateMap m;
    // false selects the small half and true the large one, in the order scriptFields expects.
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
    // The other members keep their defaults: python, "Autodesk Maya" and not public. The name is
    // not part of the fields; kSamplePrimesetName holds it.
    ScriptFields f;
    f.description = "Add random noise to your animation curves.";
    f.command = "import Jolter; Jolter.run();";
    return f;
}

}  // namespace quorin
