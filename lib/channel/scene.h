#pragma once
// The scene of Maya as the app's scene view draws it, read from the scene record the Maya
// side answers a scene request with (docs/maya-plugin.md, "The scene"), and the script that
// sends a selection back. Plain values and pure functions, callable from any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tree/status.h"

namespace quorin {

// The bytes a scene request is: kind "quorin-scene", a small JSON object, the end marker.
std::string sceneRequestMessage();

struct SceneObject {
    std::string name;                   // Maya's long name, "|group1|pCube1"
    std::array<double, 3> position{};   // the centre of its world bounding box
    std::array<double, 3> size{};       // the box's size along x, y and z, each >= 0
    bool selected = false;              // selected in Maya when the record was made

    friend bool operator==(const SceneObject&, const SceneObject&) = default;
};

struct SceneRecord {
    std::int64_t run = 0;               // the number of the request it answers
    std::vector<SceneObject> objects;
    std::int64_t more = 0;              // objects left out, by Maya or by these bounds
};

// What the app reads of one scene record: the objects it keeps and the longest name.
inline constexpr std::size_t kMaxSceneObjects = 20000;
inline constexpr std::size_t kMaxSceneNameBytes = 4096;
// The most bytes a scene record may take on the channel.
inline constexpr std::size_t kMaxSceneRecordBytes = std::size_t{12} << 20;

// Reads a scene record ({"quorin":"scene","run":N,"objects":[...],"more":M}). An object
// that is not an object, lacks a name of 1 to kMaxSceneNameBytes bytes or three finite
// numbers for its position or size, and every object past kMaxSceneObjects, is left out and
// counted in `more`; a negative size counts as its length. Fails with InvalidArgument,
// naming the fault, when the text is not JSON, not a scene record, or has no objects array.
Result<SceneRecord> parseSceneRecord(std::string_view json);

// `text` as a Python string literal in double quotes, in ASCII: a backslash, a quote, a
// control character and every character past ASCII are escapes, so whatever the text holds,
// the literal is one string and nothing else. Invalid UTF-8 is read as U+FFFD.
std::string pythonStringLiteral(std::string_view text);

// The Python script that makes `names` Maya's selection, replacing the one it has:
// cmds.select([...], replace=True), or cmds.select(clear=True) for none.
std::string selectionScript(const std::vector<std::string>& names);

}  // namespace quorin
