// JSON request bodies and query values: the nesting guard, the parser with and without the
// check for a repeated top-level key, and the serialiser. Whatever parses serialises, both
// compact and pretty, and the compact text reads back to a value that serialises to the very
// same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "server/jsonbody.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorin;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t depth = jsonNesting(text, kMaxJsonNesting);
    if (depth > kMaxJsonNesting + 1) std::abort();
    for (bool unique : {false, true}) {
        auto parsed = parseJsonBody(text, unique);
        if (!parsed.ok()) continue;
        if (depth > kMaxJsonNesting) std::abort();  // the guard let a deeper body through
        const std::string compact = dumpJson(*parsed);
        (void)dumpJson(*parsed, true);
        auto again = parseJsonBody(compact);
        if (!again.ok() || dumpJson(*again) != compact) std::abort();
    }
    return 0;
}
