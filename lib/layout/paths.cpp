/*
 * Builds path text from fixed top-level names and the caller's keys. Nearly every builder hands
 * its parts to join, with halfName or dataHalf supplying the half's key where a script set is
 * split in two; key() then wraps a finished path for a multi-path update. Nothing is looked up,
 * stored or checked here, so parts reach the result unchanged, and an empty or slashed part
 * changes which node the path names.
 */
#include "layout/paths.h"

#include <initializer_list>

namespace quorin::layout {

namespace {

// Counts one slash per part, one more than is written, so the reserve covers the whole result:
// "users" and "u1" reserve 9 bytes for the 8 of "users/u1".
std::string join(std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (std::string_view p : parts) size += p.size() + 1;
    std::string out;
    out.reserve(size);
    for (std::string_view p : parts) {
        // Tests the output, not the part: an empty part after the first still adds its slash, so
        // user("") gives "users/", which Path::parse reads as all of "users". Callers must pass
        // ids that are not empty.
        if (!out.empty()) out += '/';
        out += p;
    }
    return out;
}

std::string_view dataHalf(bool large) {
    return large ? "largeData" : "smallData";
}

}  // namespace

std::string_view halfName(Half half) {
    switch (half) {
        case Half::SmallData:
            return "smallData";
        case Half::LargeData:
            return "largeData";
        case Half::SmallDefault:
            return "smallDefault";
        case Half::LargeDefault:
            return "largeDefault";
    }
    // Reached only by a value outside the enumerators; leaving out a default case lets compilers
    // warn when a new half has no name here.
    return "smallData";
}

// A large half maps to itself, so applying this twice gives the same half.
Half largeOf(Half half) {
    return half == Half::SmallDefault || half == Half::LargeDefault ? Half::LargeDefault
                                                                    : Half::LargeData;
}

std::string key(std::string_view path) {
    std::string out;
    out.reserve(path.size() + 2);
    out += '/';
    out += path;
    out += '/';
    return out;
}

std::string users() {
    return "users";
}
std::string user(std::string_view uid) {
    return join({"users", uid});
}
std::string userField(std::string_view uid, std::string_view field) {
    return join({"users", uid, field});
}
std::string following(std::string_view uid, std::string_view followed) {
    return join({"users", uid, "following", followed});
}

std::string like(std::string_view liker, std::string_view liked) {
    return join({"likes", liker, liked});
}
std::string likesGiven(std::string_view liker) {
    return join({"likes", liker});
}

std::string duels(std::string_view uid) {
    return join({"duels", uid});
}
std::string openDuel(std::string_view uid) {
    return join({"duels", uid, "open"});
}
std::string duelPair(std::string_view uid, std::string_view other) {
    return join({"duels", uid, "pairs", other});
}

std::string avatar(std::string_view uid) {
    return join({"avatars", uid});
}

std::string library(std::string_view uid) {
    return join({"scripts", uid});
}
std::string half(std::string_view uid, Half h) {
    return join({"scripts", uid, halfName(h)});
}
std::string category(std::string_view uid, Half h, std::string_view category) {
    return join({"scripts", uid, halfName(h), category});
}
std::string script(std::string_view uid, Half h, std::string_view category, std::string_view name) {
    return join({"scripts", uid, halfName(h), category, name});
}
std::string scriptField(std::string_view uid, Half h, std::string_view category,
                        std::string_view name, std::string_view field) {
    return join({"scripts", uid, halfName(h), category, name, field});
}

std::string defaultSet(bool large) {
    return join({"defaultScripts", dataHalf(large)});
}
std::string defaultScript(bool large, std::string_view category, std::string_view name) {
    return join({"defaultScripts", dataHalf(large), category, name});
}

std::string primeset(bool large) {
    return join({"primeset", dataHalf(large)});
}
std::string primesetScript(bool large, std::string_view name) {
    return join({"primeset", dataHalf(large), name});
}
// Takes no half: fields are addressed one at a time in the small record only.
std::string primesetField(std::string_view name, std::string_view field) {
    return join({"primeset", "smallData", name, field});
}

std::string inbox(std::string_view uid) {
    return join({"messages", uid});
}
std::string message(std::string_view uid, std::string_view key) {
    return join({"messages", uid, key});
}

std::string jobs() {
    return "jobs";
}
std::string job(std::string_view key) {
    return join({"jobs", key});
}

std::string general(std::string_view counter) {
    return join({"general", counter});
}

}  // namespace quorin::layout
