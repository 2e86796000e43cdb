// The database half of the REST dialect: TreeApi::handle() over a real tree store (SQLite in a
// scratch folder, kept across inputs so that reads meet what earlier inputs wrote) with the
// project's rules. The input is cut into a method, who asks, a request path, query parameters
// (known names with fuzzed or extreme values, or fuzzed names) and a body (fuzzed, or long
// strings and numbers at the ends of their range). Every answer must be a status
// of the dialect with a JSON body (or none for 204), and a refusal must leave the tree as it was.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "fuzzdir.h"
#include "rules/defaultrules.h"
#include "rules/rules.h"
#include "server/jsonbody.h"
#include "server/treeapi.h"
#include "store/treestore.h"

namespace {

using namespace quorin;

struct World {
    Rules rules = Rules::parse(defaultRulesText()).value();
    std::unique_ptr<TreeStore> store;
    std::unique_ptr<TreeApi> api;
    World() {
        TreeStore::Options o;
        o.indexes = rules.indexes();
        o.synchronousFull = false;
        store = TreeStore::open((fuzz::scratchDir() / "tree.db").string(), o).value();
        api = std::make_unique<TreeApi>(
            *store, rules, [] { return std::int64_t{1700000000000}; }, [](const std::string&) {});
    }
};

World& world() {
    static World w;
    return w;
}

const char* const kMethods[] = {"GET", "PUT", "PATCH", "POST", "DELETE", "HEAD", "OPTIONS", "get"};
const char* const kParams[] = {"orderBy", "limitToFirst", "limitToLast", "startAt", "endAt",
                               "equalTo", "shallow",      "print",       "format",  "timeout"};
const char* const kPrefixes[] = {"/users/alice",   "/users/bob",      "/scripts/alice",
                                 "/avatars/alice", "/messages/alice", "/jobs",
                                 "/general",       "/primeset",       "",
                                 "/users"};

// Numbers at and past the ends of their ranges, as query values and as bodies.
const char* const kExtremes[] = {"2147483647",
                                 "2147483648",
                                 "-2147483649",
                                 "18446744073709551615",
                                 "18446744073709551616",
                                 "-9223372036854775808",
                                 "-9223372036854775809",
                                 "1.7976931348623157e308",
                                 "1e400",
                                 "-1e400",
                                 "4.9e-324",
                                 "123456789012345678901234567890"};

// Now and then a body that fuzzing seldom spells out: a string longer than a store page and
// than the rules' pattern bound (up to 2 MiB), an object of long strings and huge numbers, or
// a bare extreme number; otherwise the rest of the input.
std::string extremeBody(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 15)) {
        case 0:
            return dumpJson(Value(std::string(in.ConsumeIntegralInRange<std::size_t>(0, 2 << 20),
                                              in.ConsumeIntegralInRange('a', 'z'))));
        case 1: {
            Value v = Value::object();
            v["name"] = std::string(in.ConsumeIntegralInRange<std::size_t>(0, 70'000), 'n');
            v["score"] = Value::parse(in.PickValueInArray(kExtremes), nullptr, false);
            v["clicks"] = std::numeric_limits<std::uint64_t>::max();
            v["wins"] = std::numeric_limits<double>::max();
            return dumpJson(v);
        }
        case 2:
            return in.PickValueInArray(kExtremes);
        default:
            return in.ConsumeRemainingBytesAsString();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    World& w = world();
    FuzzedDataProvider in(data, size);
    TreeCall call;
    call.method = in.PickValueInArray(kMethods);
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
            break;
        case 1:
            call.auth = RuleAuth{"alice", "alice@example.org", true, false};
            break;
        case 2:
            call.auth = RuleAuth{"bob", "bob@example.org", false, false};
            break;
        default:
            call.auth = RuleAuth{"admin", "maintainer@example.org", true, true};
            break;
    }
    call.path = std::string(in.PickValueInArray(kPrefixes)) + in.ConsumeRandomLengthString(100);
    if (in.ConsumeBool()) call.path += ".json";
    for (int n = in.ConsumeIntegralInRange(0, 4); n > 0; --n) {
        std::string name = in.ConsumeBool() ? std::string(in.PickValueInArray(kParams))
                                            : in.ConsumeRandomLengthString(16);
        call.params.emplace(std::move(name), in.ConsumeBool()
                                                 ? std::string(in.PickValueInArray(kExtremes))
                                                 : in.ConsumeRandomLengthString(40));
    }
    const std::string body = extremeBody(in);
    call.body = body;

    const bool write = call.method != "GET";
    const Value before = write ? w.store->get(Path()).value() : Value();
    ApiAnswer a = w.api->handle(call);
    switch (a.status) {
        case 200:
        case 204:
        case 400:
        case 401:
        case 404:
        case 405:
        case 412:
        case 413:
        case 500:
        case 503:
        case 507:
            break;
        default:
            std::abort();
    }
    if (a.status == 500) std::abort();  // an input error must never be an internal one
    if (a.status != 204 && !parseJsonBody(a.body, false, 1000).ok()) std::abort();
    if (write && a.status >= 400 && !(w.store->get(Path()).value() == before)) std::abort();
    return 0;
}
