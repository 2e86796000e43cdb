// The indexes a rules file declares.

#include <fstream>
#include <sstream>

#include "store/treestore.h"

namespace quorin {

namespace {

// Gathers index declarations by walking a rules tree from the root, with `at` growing by one key
// per level. Each ".indexOn" yields one entry per name, all with the path of the node that holds
// it: ["score", "name"] under /users gives two entries for /users. Other keys that start with a
// dot are not descended into.
void collect(const Value& node, const Path& at, std::vector<IndexRule>& out) {
    if (!node.is_object()) return;
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string& key = it.key();
        if (key == ".indexOn") {
            const Value& v = it.value();
            if (v.is_string()) {
                out.push_back({at, v.get<std::string>()});
            } else if (v.is_array()) {
                for (const auto& c : v) {
                    if (c.is_string() && !c.get_ref<const std::string&>().empty()) {
                        out.push_back({at, c.get<std::string>()});
                    }
                }
            }
        } else if (!key.starts_with('.')) {
            collect(it.value(), at.child(key), out);
        }
    }
}

}  // namespace

std::vector<IndexRule> indexRulesFromRulesJson(const Value& rulesJson) {
    std::vector<IndexRule> out;
    // The wrapper is taken off only when "rules" is the sole member; beside other members it is
    // walked as an ordinary node.
    const bool whole =
        rulesJson.is_object() && rulesJson.size() == 1 && rulesJson.contains("rules");
    collect(whole ? rulesJson.at("rules") : rulesJson, Path(), out);
    return out;
}

Result<std::vector<IndexRule>> indexRulesFromRulesFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Status::NotFound(file + ": cannot read the rules file");
    std::ostringstream text;
    text << in.rdbuf();
    Value rules = Value::parse(text.str(), nullptr, /*allow_exceptions=*/false,
                               /*ignore_comments=*/true);
    // With exceptions off, a parse error shows only as a discarded value. An empty file ends here
    // too.
    if (rules.is_discarded()) {
        return Status::InvalidArgument(file + ": the rules file is not valid JSON");
    }
    return indexRulesFromRulesJson(rules);
}

}  // namespace quorin
