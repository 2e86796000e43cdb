// The avatar appearance text: whatever a stored or kit-made text holds, parse() either fails
// cleanly or gives back the very text it read, and setting a member yields a text that parses
// again with that member. The character kit plans a figure from any text that parses, in every
// facing, with only items its collection has and every slot it cannot draw named.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/appearance.h"
#include "src/avatar/avatarlayers.h"

namespace {

// A small collection: the default text's body, hair and one face, seen from some sides.
const quorin::avatar::Catalog& catalog() {
    using quorin::avatar::View;
    static const quorin::avatar::Catalog c = [] {
        quorin::avatar::Catalog k;
        for (View v : {View::Front, View::Side, View::Back}) {
            k.add("Body", "Basic/HumanPants", v);
            k.add("Hair", "Basic/CasualMessy", v);
            k.add("Melee", "Basic/Sword", v);
        }
        k.add("Eyes", "Basic/Boy", View::Front);
        k.add("Mouth", "Basic/Default", View::Side);
        return k;
    }();
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorin;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = AppearanceText::parse(text);
    if (!parsed.ok()) return 0;
    AppearanceText a = std::move(parsed).value();
    if (a.text() != text) std::abort();
    for (int f = 0; f < 4; ++f) {
        const avatar::Figure fig = avatar::resolve(a, catalog(), avatar::Facing(f));
        for (const avatar::Layer& l : fig.layers)
            if (!catalog().has(l.part, l.item, l.view)) std::abort();
        if (fig.layers.size() + fig.unknown.size() > avatar::slotTable().size()) std::abort();
    }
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
