// add-default-script and add-primeset-script: one script into the default set or the maker's
// set, described by flags or a JSON object, with its name checked before anything is written.

#include <sodium.h>

#include <algorithm>
#include <array>

#include "admin/command.h"
#include "admin/files.h"
#include "admin/session.h"
#include "layout/paths.h"
#include "layout/records.h"
#include "src/library/names.h"

namespace quorin::admin {

namespace {

constexpr std::string_view kDefaultCategory = "Animation";

struct ScriptForm {
    std::string name;
    // Stands unless the JSON object or --category gives another; an empty text given there
    // replaces it too.
    std::string category{kDefaultCategory};
    ScriptFields fields;
};

// The JSON members of --from-json and the flags that give the same field.
struct Member {
    std::string_view json;
    std::string_view flag;
};
// readForm() uses this table twice: to recognise the members of the JSON object and to walk the
// flags. The size is written out, so it must grow with the rows; a tenth row without that does not
// compile.
constexpr std::array<Member, 9> kMembers{{
    {"name", "--name"},
    {"category", "--category"},
    {"command", "--command"},
    {"language", "--language"},
    {"icon", "--icon"},
    {"description", "--description"},
    {"documentation", "--documentation"},
    {"video", "--video"},
    {"software", "--software"},
}};

// Gives the string inside `f` that a name from kMembers fills, so that JSON and flags share one
// mapping. A name not tested here ends at `software`, so a new row in kMembers needs its own
// branch or its text lands in that field. The pointer is good only while `f` lives.
std::string* fieldOf(ScriptForm& f, std::string_view member) {
    if (member == "name") return &f.name;
    if (member == "category") return &f.category;
    if (member == "command") return &f.fields.command;
    if (member == "language") return &f.fields.type;
    if (member == "icon") return &f.fields.icon;
    if (member == "description") return &f.fields.description;
    if (member == "documentation") return &f.fields.documentation;
    if (member == "video") return &f.fields.video;
    return &f.fields.software;
}

// Checks the signature and the declared size, then encodes the whole file unchanged; the pixels
// are not decoded, so damage after the header goes unnoticed.
Result<std::string> base64Png(const std::string& file) {
    auto bytes = readFile(file);
    if (!bytes.ok()) return bytes.status();
    static constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};
    if (bytes->compare(0, kPngSignature.size(), kPngSignature) != 0) {
        return Status::InvalidArgument(file + " is not a PNG image");
    }
    // The header's size, read before anything else: the app shows no icon that declares more
    // than 4096 pixels a side (a small file of huge dimensions would decode to a huge image).
    static constexpr std::size_t kMaxSide = 4096;
    // The signature takes 8 bytes and the first chunk's length 4, so its type stands at 12, the
    // width at 16 and the height at 20, ending at byte 24. The size test must come first:
    // compare() throws when its start lies past the end, and side() reads without a bounds check.
    if (bytes->size() < 24 || bytes->compare(12, 4, "IHDR") != 0)
        return Status::InvalidArgument(file + " is not a PNG image (it has no header)");
    // Reads four bytes, most significant first: 00 00 02 00 gives 2 * 256 = 512. The cast to
    // unsigned char keeps a byte of 0x80 or more from being sign-extended over the higher bytes
    // where char is signed.
    auto side = [&](std::size_t at) {
        std::size_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>((*bytes)[at + i]);
        return v;
    };
    const std::size_t width = side(16), height = side(20);
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        return Status::InvalidArgument(file + " is " + std::to_string(width) + "x" +
                                       std::to_string(height) +
                                       " pixels; an icon may have at most 4096 a side");
    // The length libsodium asks for includes a terminating NUL: 24 bytes encode to 32 characters,
    // so 33 are reserved and the string is cut back to 32 below.
    std::string out(sodium_base64_ENCODED_LEN(bytes->size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes->data()),
                      bytes->size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
}

Result<std::string> readText(const std::string& file) {
    return readFile(file);
}

// "--x-file FILE" gives the field of "--x" from a file, read by `read`; not both.
Status fromFile(const Arguments& args, const std::string& flag,
                Result<std::string> (*read)(const std::string&), std::string& field) {
    // The flag for the file is derived from the plain one: "--icon" gives "--icon-file". When it
    // is absent, `field` keeps what it had from the JSON object or the plain flag.
    const std::string fileFlag = flag + "-file";
    if (!args.has(fileFlag)) return Status::Ok();
    if (args.has(flag))
        return Status::InvalidArgument("give " + flag + " or " + fileFlag + ", not both");
    auto text = read(args.value(fileFlag));
    if (!text.ok()) return text.status();
    field = std::move(text).value();
    return Status::Ok();
}

// The form from --from-json, then the flags over it; InvalidArgument names what is wrong.
Result<ScriptForm> readForm(const Arguments& args, bool withCategory) {
    ScriptForm form;
    if (args.has("--from-json")) {
        const std::string file = args.value("--from-json");
        auto text = readFile(file);
        if (!text.ok()) return text.status();
        auto json = parseJson(text.value());
        if (!json.ok())
            return Status::InvalidArgument(file + " is not valid JSON (" + json.status().message() +
                                           ")");
        if (!json->is_object())
            return Status::InvalidArgument(file + " holds " + kindOf(*json) + ", not an object");
        for (const auto& [key, value] : json->items()) {
            auto m = std::find_if(kMembers.begin(), kMembers.end(),
                                  [&](const Member& x) { return x.json == key; });
            // An unknown member is an error and not skipped, so a misspelt one cannot silently
            // lose its text. "category" counts as unknown for the maker's set, whose scripts are
            // stored without one.
            if (m == kMembers.end() || (!withCategory && key == "category")) {
                return Status::InvalidArgument(file + ": unknown member \"" + key + "\"");
            }
            // get<std::string>() would throw on another kind of value, so numbers, null and the
            // like are refused here with the member's name.
            if (!value.is_string())
                return Status::InvalidArgument(file + ": \"" + key + "\" must be a string");
            *fieldOf(form, key) = value.get<std::string>();
        }
    }
    // A flag counts when it is present, so one given with an empty value clears what the JSON
    // object set.
    for (const Member& m : kMembers)
        if (args.has(m.flag)) *fieldOf(form, m.json) = args.value(m.flag);
    if (Status st = fromFile(args, "--command", readText, form.fields.command); !st.ok()) return st;
    if (Status st = fromFile(args, "--icon", base64Png, form.fields.icon); !st.ok()) return st;
    if (Status n = checkName(NameKind::Script, form.name); !n.ok()) {
        // An empty name fails checkName() too; it gets its own message because the operator most
        // likely left the flag out.
        if (form.name.empty())
            return Status::InvalidArgument(
                "The script needs a name (--name); nothing was written.");
        return n;
    }
    if (withCategory) {
        if (Status n = checkName(NameKind::Category, form.category); !n.ok()) return n;
    }
    if (form.fields.type.empty())
        return Status::InvalidArgument("The script needs a language (--language).");
    return form;
}

// Writes `update` for the script whose small record is at `smallPath`. A script of that name
// is written over only with --replace, and then keeps its counters (runs by every user).
int writeScript(CommandContext& c, const std::string& smallPath, UpdateMap update,
                const std::string& what) {
    AdminSession& s = *c.session;
    // The shallow read is enough, as only null or not null matters: null means that no script of
    // that name is there.
    auto existing = s.get(smallPath, true);
    if (!existing.ok()) {
        c.io.err << "quorin-admin: cannot read " << smallPath << ". "
                 << s.explain(existing.status()) << "\n";
        return kExitFailed;
    }
    const bool replacing = !existing->is_null();
    if (replacing && !c.args.has("--replace")) {
        c.io.err << "quorin-admin: " << what
                 << " exists already; give --replace to write over it. Nothing was written.\n";
        return kExitFailed;
    }
    // Only a replaced script has stored counters to protect; a new one is written with the entries
    // of `update` complete. `update` is this function's own copy, so the caller's map stays as it
    // was.
    if (replacing) keepCounters(update);
    if (Status w = s.update(update); !w.ok()) {
        c.io.err << "quorin-admin: " << what << " was not written. " << s.explain(w) << "\n";
        return kExitFailed;
    }
    c.io.out << (replacing ? "Replaced " : "Added ") << what << ".\n";
    return kExitOk;
}

int formError(CommandContext& c, const Status& s) {
    c.io.err << "quorin-admin: " << s.message() << "\n";
    return kExitFailed;
}

}  // namespace

// Drops the entries whose path ends in one of these names, so the later update does not name those
// nodes and their stored values stay. Tags and keywords survive a replacement along with the two
// click counters. runLoadStarterSets() uses it as well.
void keepCounters(UpdateMap& update) {
    std::erase_if(update, [](const auto& entry) {
        const std::string& p = entry.first;
        for (std::string_view kept : {"/clicks/", "/publicClicks/", "/tags/", "/keywords/"})
            if (p.size() >= kept.size() &&
                p.compare(p.size() - kept.size(), kept.size(), kept) == 0)
                return true;
        return false;
    });
}

int runAddDefaultScript(CommandContext& c) {
    auto form = readForm(c.args, true);
    if (!form.ok()) return formError(c, form.status());
    const ScriptForm& f = form.value();
    return writeScript(
        c, layout::defaultScript(false, f.category, f.name),
        defaultScriptUpdate(f.category, f.name, f.fields),
        "the script \"" + f.name + "\" of the default set (category \"" + f.category + "\")");
}

// With --sample the form is filled from the built-in script and readForm() with its checks is
// bypassed, so flags that would describe a script are refused instead of being ignored. --replace
// is not among them and works the same in both cases.
int runAddPrimesetScript(CommandContext& c) {
    ScriptForm f;
    if (c.args.has("--sample")) {
        for (std::string_view flag :
             {"--name", "--command", "--command-file", "--language", "--icon", "--icon-file",
              "--description", "--documentation", "--video", "--software", "--from-json"}) {
            if (c.args.has(flag)) {
                c.io.err << "quorin-admin: --sample writes the ready sample script; it takes no "
                         << flag << "\n";
                return kExitUsage;
            }
        }
        f.name = std::string(kSamplePrimesetName);
        f.fields = samplePrimesetScript();
    } else {
        auto form = readForm(c.args, false);
        if (!form.ok()) return formError(c, form.status());
        f = std::move(form).value();
    }
    return writeScript(c, layout::primesetScript(false, f.name),
                       primesetScriptUpdate(f.name, f.fields),
                       "the script \"" + f.name + "\" of the maker's set");
}

}  // namespace quorin::admin
