/*
 * Turns one scene record from Maya into a bounded SceneRecord and builds the script that carries a
 * selection back. parseSceneRecord checks the outer object, then hands the items to readObject,
 * which reads both vectors through readVector. A fault in the outer object fails the whole record,
 * while a faulty item only raises the count of objects left out. On the way back, selectionScript
 * quotes names with pythonStringLiteral, which decodes the text first because codePoint relies on
 * valid UTF-8.
 */
#include "channel/scene.h"

#include <cmath>
#include <exception>
#include <nlohmann/json.hpp>

#include "channel/framing.h"

namespace quorin {

using nlohmann::json;

std::string sceneRequestMessage() {
    return frameMessage("quorin-scene", R"({"version":1})");
}

namespace {

// `out` may be partly written when this returns false, so the caller has to drop it then.
bool readVector(const json& j, std::array<double, 3>& out) {
    if (!j.is_array() || j.size() != 3) return false;
    for (std::size_t i = 0; i < 3; ++i) {
        if (!j[i].is_number()) return false;
        const double v = j[i].get<double>();
        if (!std::isfinite(v)) return false;
        out[i] = v;
    }
    return true;
}

bool readObject(const json& j, SceneObject& out) {
    if (!j.is_object()) return false;
    const auto name = j.find("name");
    if (name == j.end() || !name->is_string()) return false;
    out.name = name->get<std::string>();
    if (out.name.empty() || out.name.size() > kMaxSceneNameBytes) return false;
    out.name = decodeUtf8Lossy(out.name);
    const auto position = j.find("position");
    const auto size = j.find("size");
    if (position == j.end() || size == j.end()) return false;
    if (!readVector(*position, out.position) || !readVector(*size, out.size)) return false;
    for (double& s : out.size) s = std::fabs(s);
    const auto selected = j.find("selected");
    // A missing or non-boolean flag reads as not selected; it does not reject the object.
    out.selected = selected != j.end() && selected->is_boolean() && selected->get<bool>();
    return true;
}

// The code point at `at` of valid UTF-8, and the bytes it takes.
char32_t codePoint(std::string_view s, std::size_t at, std::size_t& length) {
    const auto b = static_cast<unsigned char>(s[at]);
    if (b < 0x80) {
        length = 1;
        return b;
    }
    length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    // The mask strips the length marker from the lead byte: 0x1F for two bytes, 0x0F for three,
    // 0x07 for four. For C3 A9 that leaves 3, and 3 * 64 + 0x29 gives 0xE9.
    char32_t c = b & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i)
        c = (c << 6) | (static_cast<unsigned char>(s[at + i]) & 0x3F);
    return c;
}

}  // namespace

Result<SceneRecord> parseSceneRecord(std::string_view text) {
    json j;
    try {
        j = json::parse(text.begin(), text.end());
    } catch (const std::exception& e) {
        return Status::InvalidArgument(std::string("the scene from Maya is not JSON: ") + e.what());
    }
    // The object test has to come first, since value() throws on other JSON types. A missing
    // member reads as null, which differs from "scene".
    if (!j.is_object() || j.value("quorin", json()) != "scene")
        return Status::InvalidArgument("the record from Maya is not a scene");
    const auto objects = j.find("objects");
    if (objects == j.end() || !objects->is_array())
        return Status::InvalidArgument("the scene from Maya has no list of objects");
    SceneRecord record;
    const auto run = j.find("run");
    if (run != j.end() && run->is_number_integer()) record.run = run->get<std::int64_t>();
    const auto more = j.find("more");
    // Starts from Maya's own count, which the loop below adds to; a negative one is taken as 0.
    if (more != j.end() && more->is_number_integer())
        record.more = std::max<std::int64_t>(0, more->get<std::int64_t>());
    record.objects.reserve(std::min(objects->size(), kMaxSceneObjects));
    for (const json& item : *objects) {
        SceneObject object;
        // The bound is tested first, so items past it are counted without being read.
        if (record.objects.size() >= kMaxSceneObjects || !readObject(item, object)) {
            ++record.more;
            continue;
        }
        record.objects.push_back(std::move(object));
    }
    return record;
}

std::string pythonStringLiteral(std::string_view raw) {
    const std::string text = decodeUtf8Lossy(raw);
    std::string out = "\"";
    out.reserve(text.size() + 2);
    static constexpr char kHex[] = "0123456789abcdef";
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 1;
        const char32_t c = codePoint(text, at, length);
        at += length;
        if (c == '\\' || c == '"') {
            out += '\\';
            out += char(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else if (c < 0x100) {
            // Control characters and 0x7F land here too: a newline becomes \x0a and U+00E9 becomes
            // \xe9.
            out += "\\x";
            out += kHex[(c >> 4) & 0xF];
            out += kHex[c & 0xF];
        } else {
            const int digits = c < 0x10000 ? 4 : 8;
            out += digits == 4 ? "\\u" : "\\U";
            for (int d = digits - 1; d >= 0; --d) out += kHex[(c >> (4 * d)) & 0xF];
        }
    }
    out += '"';
    return out;
}

std::string selectionScript(const std::vector<std::string>& names) {
    std::string script = "import maya.cmds as cmds\n";
    if (names.empty()) return script + "cmds.select(clear=True)\n";
    script += "cmds.select([";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) script += ", ";
        // Quoting keeps a name that holds a quote or a newline inside its own list element.
        script += pythonStringLiteral(names[i]);
    }
    return script + "], replace=True)\n";
}

}  // namespace quorin
