// The starter sets read from the files the build embeds: the manifests default.json and
// maker.json name each script's file, icon and description.
#include "src/library/startersets.h"

#include <algorithm>

#include "layout/paths.h"
#include "src/library/names.h"
#include "src/library/startersets_internal.h"

namespace quorin {

namespace {

// Paths are compared whole and by case, and the first match wins. The pointer goes into the table
// itself, so nothing is copied; null means that no file has this path.
const starter::EmbeddedFile* findFile(std::string_view path) {
    const auto& files = starter::embeddedFiles();
    auto it = std::find_if(files.begin(), files.end(),
                           [path](const starter::EmbeddedFile& f) { return f.path == path; });
    return it == files.end() ? nullptr : &*it;
}

bool endsWith(std::string_view s, std::string_view end) {
    // The size test must come first: for a shorter s the unsigned subtraction would wrap to a huge
    // offset and substr would throw.
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// A member of a manifest entry that must be a non-empty string.
Result<std::string> member(const Value& entry, const char* name, const std::string& where) {
    // The caller has already checked that entry is an object. `where` only opens the error text,
    // as in "maker.json entry 2 has no "icon"".
    auto it = entry.find(name);
    // The type is tested before get, which throws on a value that is no string.
    if (it == entry.end() || !it->is_string() || it->get<std::string>().empty())
        return Status::InvalidArgument(where + " has no \"" + name + "\"");
    return it->get<std::string>();
}

}  // namespace

std::string base64(std::string_view bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters for every three bytes begun: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap for inputs of 0 or 1 byte.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts keep a byte of 128 or more from being sign-extended where char is signed,
        // which would overwrite the bits of its neighbours. "Man" gives 0x4D616E, cut into 19, 22,
        // 5, 46, which is "TWFu".
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        for (int shift : {18, 12, 6, 0}) out.push_back(kAlphabet[(v >> shift) & 63]);
    }
    // One or two bytes are left over, with zero bits filling the last group: "M" becomes "TQ=="
    // and "Ma" becomes "TWE=". An empty input skips both parts and gives an empty string.
    if (const std::size_t rest = bytes.size() - i; rest > 0) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

// The first bad entry ends the reading with its error, so a caller gets the complete set or none
// of it.
Result<std::vector<StarterScript>> starterScripts(StarterSet set) {
    const std::string manifest = set == StarterSet::Default ? "default.json" : "maker.json";
    const starter::EmbeddedFile* file = findFile(manifest);
    if (!file) return Status::NotFound("the starter set's manifest " + manifest + " is missing");
    // The last argument turns exceptions off: text that is no JSON comes back as a discarded
    // value, which the next test catches before it looks for "scripts".
    const Value json = Value::parse(file->bytes, nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("scripts") ||
        !json["scripts"].is_array())
        return Status::InvalidArgument(manifest + " is not a manifest with a \"scripts\" list");

    std::vector<StarterScript> scripts;
    for (const Value& entry : json["scripts"]) {
        // Each pass either returns or adds one script, so the size plus one is the entry's
        // position counted from 1.
        const std::string where = manifest + " entry " + std::to_string(scripts.size() + 1);
        if (!entry.is_object()) return Status::InvalidArgument(where + " is not an object");
        StarterScript s;
        auto name = member(entry, "name", where);
        if (!name.ok()) return name.status();
        s.name = std::move(name).value();
        if (Status n = checkName(NameKind::Script, s.name); !n.ok()) return n;
        // Entries of the maker's set are not asked for a category; one written there is ignored
        // and the field stays empty.
        if (set == StarterSet::Default) {
            auto category = member(entry, "category", where);
            if (!category.ok()) return category.status();
            s.category = std::move(category).value();
            if (Status n = checkName(NameKind::Category, s.category); !n.ok()) return n;
        }
        auto path = member(entry, "file", where);
        if (!path.ok()) return path.status();
        // The manifest gives the path as the table has it, folder included, whereas an icon is
        // given by its bare name.
        const starter::EmbeddedFile* code = findFile(*path);
        if (!code) return Status::NotFound(where + ": the file " + *path + " is missing");
        // The language depends on the extension alone, in lower case: "a.PY" is refused.
        if (endsWith(*path, ".py"))
            s.fields.type = "python";
        else if (endsWith(*path, ".mel"))
            s.fields.type = "mel";
        else
            return Status::InvalidArgument(where + ": " + *path + " is neither .py nor .mel");
        s.fields.command = std::string(code->bytes);
        auto icon = member(entry, "icon", where);
        if (!icon.ok()) return icon.status();
        // An icon "cube" is looked up as "icons/cube.png".
        const std::string iconPath = "icons/" + *icon + ".png";
        const starter::EmbeddedFile* png = findFile(iconPath);
        if (!png) return Status::NotFound(where + ": the icon " + iconPath + " is missing");
        s.fields.icon = base64(png->bytes);
        auto description = member(entry, "description", where);
        if (!description.ok()) return description.status();
        s.fields.description = std::move(description).value();
        scripts.push_back(std::move(s));
    }
    return scripts;
}

std::string starterScriptPath(StarterSet set, const StarterScript& script) {
    // The category counts only for the default set, so the set passed here must be the one the
    // script was read from.
    return set == StarterSet::Default ? layout::defaultScript(false, script.category, script.name)
                                      : layout::primesetScript(false, script.name);
}

UpdateMap starterScriptUpdate(StarterSet set, const StarterScript& script) {
    return set == StarterSet::Default
               ? defaultScriptUpdate(script.category, script.name, script.fields)
               : primesetScriptUpdate(script.name, script.fields);
}

// An error in either set discards what was gathered so far, so a store is never handed one set
// without the other.
Result<UpdateMap> starterSetsUpdate() {
    UpdateMap all;
    for (StarterSet set : {StarterSet::Default, StarterSet::Maker}) {
        auto scripts = starterScripts(set);
        if (!scripts.ok()) return scripts.status();
        for (const StarterScript& s : *scripts) {
            UpdateMap one = starterScriptUpdate(set, s);
            // The entries are moved, since `one` is dropped right after; they are appended in
            // order, the default set's before the maker's.
            all.insert(all.end(), std::make_move_iterator(one.begin()),
                       std::make_move_iterator(one.end()));
        }
    }
    return all;
}

}  // namespace quorin
