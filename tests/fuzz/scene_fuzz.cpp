// The scene record from Maya and the selection script back: any bytes read as a scene record
// never yield more objects than the bound, an empty or over-long name, a non-finite number or
// a negative size; and any bytes as a name make a Python literal of printable ASCII in double
// quotes in which every quote and backslash is escaped.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "channel/scene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorin;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const Result<SceneRecord> record = parseSceneRecord(bytes);
    if (record.ok()) {
        if (record.value().objects.size() > kMaxSceneObjects || record.value().more < 0) std::abort();
        for (const SceneObject& o : record.value().objects) {
            if (o.name.empty() || o.name.size() > 3 * kMaxSceneNameBytes) std::abort();
            for (int a = 0; a < 3; ++a)
                if (!std::isfinite(o.position[a]) || !std::isfinite(o.size[a]) || o.size[a] < 0)
                    std::abort();
        }
    }
    const std::string literal = pythonStringLiteral(bytes);
    if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') std::abort();
    bool escaped = false;
    for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
        const char c = literal[i];
        if (c < 0x20 || c >= 0x7F) std::abort();
        if (escaped) {
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else if (c == '"') {
            std::abort();  // a quote that would end the string
        }
    }
    if (escaped) std::abort();  // the closing quote would be escaped
    return 0;
}
