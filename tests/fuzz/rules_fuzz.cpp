// The access rules: the parser on any rules text, and the evaluator on fuzzed requests. The
// first byte picks the mode:
//   even  the rest is a rules file; when it parses, a fixed set of reads, queries and writes
//         is judged by it against a small tree (expressions of every kind get evaluated)
//   odd   the project's own rules judge a fuzzed request: who asks, a path, a value written
//         there (JSON, or a string of up to a few megabytes, or a number at the ends of its
//         range), and the tree as it stands (JSON)
// Long strings and huge numbers stand in both trees and values: patterns, sizes and counter
// arithmetic must hold for them as for small ones.
// Nothing may crash, and a rules file that parses must give back its source.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "../backend/rules/memorytree.h"
#include "rules/defaultrules.h"
#include "rules/expression_internal.h"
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

// A string far beyond what a rule's own bounds take, or a number at an end of its range.
Value extreme(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0:
            return std::string(in.ConsumeIntegralInRange<std::size_t>(0, 3 << 20),
                               in.ConsumeIntegral<char>());
        case 1:
            return std::string(50'000, 'a');
        case 2:
            return std::numeric_limits<double>::max();
        case 3:
            return -std::numeric_limits<double>::max();
        case 4:
            return std::numeric_limits<std::uint64_t>::max();
        case 5:
            return std::numeric_limits<std::int64_t>::min();
        case 6:
            return std::numeric_limits<double>::denorm_min();
        default:
            return in.ConsumeFloatingPoint<double>();
    }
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
        Value root = Value::parse(R"j({"users": {"alice": {"score": 3, "email": "a@x",
            "name": "Alice"}, "bob": {"score": 1}}, "box": {"a": 1, "b": [1, 2], "c": "text"}})j");
        const std::string longText(rules::kMaxMatchSubjectBytes + 1, 'a');
        root["users"]["carol"] = Value{{"score", std::numeric_limits<double>::max()},
                                       {"name", longText}};
        root["box"]["d"] = std::numeric_limits<std::uint64_t>::max();
        test::MemoryTree tree(root);
        const Value values[] = {nullptr,
                                7,
                                "text",
                                Value::parse(R"j({"score": 4, "name": "x"})j"),
                                std::string(50'000, 'a'),
                                longText,
                                -std::numeric_limits<double>::max(),
                                std::numeric_limits<std::int64_t>::min()};
        for (const char* p : {"/", "/users", "/users/alice", "/users/alice/score",
                              "/users/carol/name", "/box/a", "/box/b/0", "/box/d",
                              "/none/deeper/still"}) {
            for (int a = 0; a < 4; ++a)
                for (const Value& v : values)
                    judge(rules, tree, Path::parse(p), v, authOf(a), 1700000000000);
        }
        return 0;
    }
    const auto auth = authOf(in.ConsumeIntegralInRange(0, 3));
    const std::int64_t now = in.ConsumeIntegral<std::int64_t>();
    const Path path = Path::parse(in.ConsumeRandomLengthString(200));
    const Value value = in.ConsumeBool() ? extreme(in)
                                         : jsonOr(in.ConsumeRandomLengthString(2000), nullptr);
    const Value root = jsonOr(in.ConsumeRemainingBytesAsString(), Value::object());
    if (!validatePath(path).ok()) return 0;
    test::MemoryTree tree(root);
    judge(projectRules(), tree, path, value, auth, now);
    return 0;
}
