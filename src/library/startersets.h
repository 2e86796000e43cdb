#pragma once
// The starter sets: a default set (the one every account receives a copy of) and a maker's
// set (primeset) of ready Maya scripts that ship with Quorin. They are kept as files in the
// repository's starter/ folder (a manifest per set, one file per script, a PNG icon each) and
// built into the programs, so that an empty embedded store gets both at its first start and
// quorin-admin can write them into a server. Pure functions, callable from any thread.

#include <string>
#include <vector>

#include "layout/records.h"
#include "tree/status.h"
#include "tree/value.h"

namespace quorin {

enum class StarterSet { Default, Maker };

struct StarterScript {
    std::string category;  // the default set's category; empty in the maker's set
    std::string name;
    ScriptFields fields;  // the language from the file's extension, the icon as Base64 PNG
};

// The scripts of a set in the manifest's order. An error names what is wrong with the
// embedded files (a manifest that is no JSON, a missing file, an unknown extension, a name the
// store refuses); the tests see to it that the shipped ones have none.
Result<std::vector<StarterScript>> starterScripts(StarterSet set);

// The path under which one script's small record lives: defaultScripts/smallData/<category>/
// <name> or primeset/smallData/<name>.
std::string starterScriptPath(StarterSet set, const StarterScript& script);

// One script of the set as a multi-path update of both halves (counters 0).
UpdateMap starterScriptUpdate(StarterSet set, const StarterScript& script);

// Both sets, every script, as one multi-path update: what an empty store receives.
Result<UpdateMap> starterSetsUpdate();

// Standard Base64 with padding, as the icons are stored.
std::string base64(std::string_view bytes);

}  // namespace quorin
