// The avatar appearance text: whatever a stored or kit-made text holds, parse() either fails
// cleanly or gives back the very text it read, and setting a member yields a text that parses
// again with that member.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/appearance.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorin;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = AppearanceText::parse(text);
    if (!parsed.ok()) return 0;
    AppearanceText a = std::move(parsed).value();
    if (a.text() != text) std::abort();
    for (const auto& [name, value] : a.members()) {
        (void)a.has(name);
        (void)a.item(name);
        (void)value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    a.set("Hair", std::string("Basic/Short"));
    a.set("Helmet", std::nullopt);
    std::string changed;
    try {
        changed = a.text();
    } catch (const nlohmann::json::exception&) {
        return 0;  // a member holding invalid UTF-8 cannot be written back as JSON
    }
    auto again = AppearanceText::parse(changed);
    if (!again.ok() || again->item("Hair") != std::optional<std::string>("Basic/Short") ||
        again->item("Helmet").has_value()) {
        std::abort();
    }
    return 0;
}
