// Content hashes, the Python warnings and the device's trust in other players' scripts.
#include "src/community/scripttrust.h"

#include <sodium.h>

#include <array>
#include <cstdio>
#include <regex>

#include "tree/value.h"

namespace quorin::scripts {

namespace {

// The modules whose import lets a script reach the system, files and the network.
constexpr std::array<std::string_view, 4> kRiskyModules{"os", "subprocess", "socket", "shutil"};

// Both lists are JSON arrays under their key: owners as [id, name], runs as
// [player, category, name, hash], oldest first. Anything else reads as empty.
Value listAt(const Preferences& prefs, std::string_view key) {
    // With exceptions off, damaged or empty text parses to a discarded value, which is no array
    // and so falls through to the empty list.
    Value v = Value::parse(prefs.getString(key), nullptr, /*allow_exceptions=*/false);
    return v.is_array() ? v : Value::array();
}

// Must hold before an entry's parts are indexed or read as strings: the exact length and the
// string type of each part are what the callers rely on.
bool entryIs(const Value& e, std::size_t size) {
    if (!e.is_array() || e.size() != size) return false;
    for (const Value& part : e)
        if (!part.is_string()) return false;
    return true;
}

}  // namespace

// These hashes are stored in the preferences. Changing the input or its order would make each
// remembered script look changed and bring its preview back.
std::string contentHash(std::string_view kind, std::string_view command) {
    // The kind cannot hold a NUL, so (kind, command) pairs never run together.
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(kind.data()),
                              kind.size());
    // The separator keeps the boundary in the hash: without it the pairs ("ab", "c") and ("a",
    // "bc") would both hash as "abc".
    const unsigned char nul = 0;
    crypto_hash_sha256_update(&state, &nul, 1);
    crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(command.data()),
                              command.size());
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256_final(&state, digest.data());
    // sodium_bin2hex also writes a closing NUL, so 32 bytes need 65 characters; pop_back then
    // leaves the 64 digits.
    std::string hex(digest.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    hex.pop_back();
    return hex;
}

// A text search, not a parse: a match inside a multi-line string or a comment can earn a warning
// too.
std::vector<std::string> pythonWarnings(std::string_view code) {
    const std::string text(code);
    std::vector<std::string> found;
    for (std::string_view module : kRiskyModules) {
        // The name goes into the pattern unescaped, which suits plain words; a dot in a new entry
        // would match any character. The closing word boundary lets "import os.path" match but not
        // "import osmium".
        const std::string m(module);
        // "import os", "import sys, os.path", "from os import path", "__import__('os')",
        // "importlib.import_module('os')".
        const std::regex re("(^|\\n)[ \\t]*(import[ \\t]+([\\w.]+[ \\t]*,[ \\t]*)*|from[ \\t]+)" + m +
                                "\\b|(__import__|import_module)[ \\t]*\\([ \\t]*['\"]" + m +
                                "\\b",
                            std::regex::ECMAScript);
        if (std::regex_search(text, re)) found.push_back("imports " + m);
    }
    for (const char* call : {"eval", "exec"}) {
        // The character before the name may be neither a word character nor a dot, so "eval (x)"
        // is found while "my_eval(x)" and "model.eval(x)" are not.
        const std::regex re(std::string("(^|[^\\w.])") + call + "[ \\t]*\\(");
        if (std::regex_search(text, re)) found.push_back(std::string("calls ") + call);
    }
    return found;
}

// Units step by 1024 with one decimal: 1023 gives "1023 bytes", 1536 gives "1.5 KB" and 1572864
// gives "1.5 MB".
std::string sizeText(std::size_t bytes) {
    char out[32];
    if (bytes == 1) return "1 byte";
    if (bytes < 1024) return std::to_string(bytes) + " bytes";
    if (bytes < 1024 * 1024)
        std::snprintf(out, sizeof out, "%.1f KB", double(bytes) / 1024);
    else
        std::snprintf(out, sizeof out, "%.1f MB", double(bytes) / (1024.0 * 1024.0));
    return out;
}

// Compares the id alone, never the name, and reads the preferences at each call, so a revoke
// counts from the next request.
bool ScriptTrust::trusts(std::string_view owner) const {
    for (const TrustedOwner& o : trustedOwners())
        if (o.id == owner) return true;
    return false;
}

std::vector<TrustedOwner> ScriptTrust::trustedOwners() const {
    std::vector<TrustedOwner> owners;
    for (const Value& e : listAt(m_prefs, PrefKey::TrustedScriptOwners))
        if (entryIs(e, 2)) owners.push_back({e[0].get<std::string>(), e[1].get<std::string>()});
    return owners;
}

void ScriptTrust::trust(std::string_view owner, std::string_view name) {
    // An owner already listed is left alone, which keeps the list free of duplicates and the name
    // as it was when first trusted.
    if (owner.empty() || trusts(owner)) return;
    Value list = listAt(m_prefs, PrefKey::TrustedScriptOwners);
    list.push_back(Value::array({std::string(owner), std::string(name)}));
    m_prefs.setString(PrefKey::TrustedScriptOwners, list.dump());
    save();
}

// Copies all entries but the owner's. Malformed ones are kept, so the sizes differ only if the
// owner was really removed; otherwise nothing is written.
bool ScriptTrust::revoke(std::string_view owner) {
    Value list = listAt(m_prefs, PrefKey::TrustedScriptOwners), kept = Value::array();
    for (const Value& e : list)
        if (!entryIs(e, 2) || e[0].get<std::string>() != owner) kept.push_back(e);
    if (kept.size() == list.size()) return false;
    m_prefs.setString(PrefKey::TrustedScriptOwners, kept.dump());
    save();
    return true;
}

// All three parts must match. Nothing is returned for a script that never ran here or whose entry
// was pushed out by newer runs.
std::optional<std::string> ScriptTrust::lastRun(std::string_view player,
                                                std::string_view category,
                                                std::string_view name) const {
    for (const Value& e : listAt(m_prefs, PrefKey::PublicScriptRuns))
        if (entryIs(e, 4) && e[0] == player && e[1] == category && e[2] == name)
            return e[3].get<std::string>();
    return std::nullopt;
}

// The script's earlier entry is dropped and the new one appended, so the list is ordered by latest
// run: after A, B and A again it holds B, A. Malformed entries are dropped on the way.
void ScriptTrust::rememberRun(std::string_view player, std::string_view category,
                              std::string_view name, std::string_view hash) {
    Value kept = Value::array();
    for (const Value& e : listAt(m_prefs, PrefKey::PublicScriptRuns))
        if (entryIs(e, 4) && !(e[0] == player && e[1] == category && e[2] == name))
            kept.push_back(e);
    // The front is the script run longest ago; the 501st entry pushes it out.
    kept.push_back(Value::array(
        {std::string(player), std::string(category), std::string(name), std::string(hash)}));
    while (kept.size() > kRememberedRuns) kept.erase(kept.begin());
    m_prefs.setString(PrefKey::PublicScriptRuns, kept.dump());
    save();
}

Status ScriptTrust::save() {
    return m_prefs.save();
}

}  // namespace quorin::scripts
