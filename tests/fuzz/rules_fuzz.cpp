// The access rules: the parser on any rules text, and the evaluator on fuzzed requests. The
// first byte picks the mode:
//   even  the rest is a rules file; when it parses, a fixed set of reads, queries and writes
//         is judged by it against a small tree (expressions of every kind get evaluated)
//   odd   the project's own rules judge a fuzzed request: who asks, a path, a value written
//         there (JSON), and the tree as it stands (JSON)
// Nothing may crash, and a rules file that parses must give back its source.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "../backend/rules/memorytree.h"
#include "rules/defaultrules.h"
#include "rules/rules.h"
#include "tree/path.h"

namespace {

using namespace quorin;

std::optional<RuleAuth> authOf(int pick) {
    switch (pick) {
        case 0:
            return std::nullopt;
        case 1:
            return RuleAuth{"alice", "alice@example.org", true, false};
        case 2:
            return RuleAuth{"bob", "bob@example.org", false, false};
        default:
            return RuleAuth{"admin", "maintainer@example.org", true, true};
    }
}

Value jsonOr(const std::string& text, Value fallback) {
    Value v = Value::parse(text, nullptr, false);
    return v.is_discarded() ? fallback : v;
}

void judge(const Rules& rules, const test::MemoryTree& tree, const Path& path, const Value& value,
           const std::optional<RuleAuth>& auth, std::int64_t now) {
    (void)rules.checkRead(path, auth, tree, now);
    (void)rules.checkQueryOrder(path, "score", auth, tree, now);
    Value answer = tree.get(path);
    rules.filterHidden(path, answer, auth, tree, now);
    Value shallow = Value::object();
    if (answer.is_object())
        for (auto it = answer.begin(); it != answer.end(); ++it) shallow[it.key()] = true;
    rules.filterHidden(path, shallow, auth, tree, now);
    ResolvedWrite w;
    w.writes.emplace_back(path, value);
    (void)rules.checkWrite(tree, w, auth, now);
    w.writes.emplace_back(path.child("extra"), Value(nullptr));
    (void)rules.checkWrite(tree, w, auth, now);
}

const Rules& projectRules() {
    static const Rules rules = Rules::parse(defaultRulesText()).value();
    return rules;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const bool ownRules = in.ConsumeIntegral<std::uint8_t>() & 1;
    if (!ownRules) {
        auto parsed = Rules::parse(in.ConsumeRemainingBytesAsString());
        if (!parsed.ok()) return 0;
        const Rules& rules = *parsed;
        if (!Rules::fromValue(rules.source()).ok()) std::abort();
        (void)rules.indexes();
        test::MemoryTree tree(Value::parse(R"j({"users": {"alice": {"score": 3, "email": "a@x",
            "name": "Alice"}, "bob": {"score": 1}}, "box": {"a": 1, "b": [1, 2], "c": "text"}})j"));
        const Value values[] = {nullptr, 7, "text", Value::parse(R"j({"score": 4, "name": "x"})j")};
        for (const char* p : {"/", "/users", "/users/alice", "/users/alice/score", "/box/a",
                              "/box/b/0", "/none/deeper/still"}) {
            for (int a = 0; a < 4; ++a)
                for (const Value& v : values)
                    judge(rules, tree, Path::parse(p), v, authOf(a), 1700000000000);
        }
        return 0;
    }
    const auto auth = authOf(in.ConsumeIntegralInRange(0, 3));
    const std::int64_t now = in.ConsumeIntegral<std::int64_t>();
    const Path path = Path::parse(in.ConsumeRandomLengthString(200));
    const Value value = jsonOr(in.ConsumeRandomLengthString(2000), nullptr);
    const Value root = jsonOr(in.ConsumeRemainingBytesAsString(), Value::object());
    if (!validatePath(path).ok()) return 0;
    test::MemoryTree tree(root);
    judge(projectRules(), tree, path, value, auth, now);
    return 0;
}
