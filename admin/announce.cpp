// send-new-message and send-single-message: the maintainers' announcements, one message record
// pushed into every inbox or into one. The broadcast goes through the accounts a page at a
// time in key order, so its memory does not grow with the number of accounts, and writes each
// page's messages in one all-or-nothing update under one push key shared by every inbox. A
// journal file records the announcement and the last account of the last page written; a
// broadcast that was stopped (interrupted, or ended by --at-most) is resumed from there with
// --resume, and every inbox receives the message exactly once.

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <optional>

#include "admin/command.h"
#include "admin/files.h"
#include "admin/progress.h"
#include "admin/session.h"
#include "layout/paths.h"
#include "src/library/names.h"
#include "tree/path.h"
#include "tree/pushid.h"
#include "tree/query.h"
#include "tree/value.h"

namespace quorin::admin {

namespace {

// A relative path, so the journal lands in the directory the command is started from. A --resume
// started elsewhere needs --journal to find it.
constexpr const char* kDefaultJournal = "quorin-announce.journal";
// Accounts per page unless --page says otherwise. The page bounds both the query that lists
// accounts and the update that writes to them: a record from recordFromOptions has 12 fields and
// appendMessage adds "to", so 200 accounts make 200 * 13 = 2600 entries in one update.
constexpr std::size_t kDefaultPage = 200;
constexpr std::size_t kMaxPage = 2000;

// These defaults are repeated by hand in the help texts of kMessageFlags in commands.cpp, so a
// change here needs one there.
constexpr const char* kDefaultSubject = "New tool added: Curvenudge";
constexpr const char* kDefaultContent =
    "A new tool is in the default set: Curvenudge, which nudges the selected animation curves "
    "by a step you choose.\r\n"
    "To add it to your library, restore the default scripts from the library's menu: it "
    "appears in the \"Animation\" category.\r\n"
    "Happy animating!";
constexpr const char* kDefaultFrom = "Velmora";
constexpr const char* kDefaultTool = "Animation/Curvenudge";

// The local time as the messages show it (US English general form).
std::string nowText() {
    // tm_gmtoff is in seconds east of UTC and already includes daylight saving for this moment. A
    // zone five hours behind UTC gives -18000 / 60 = -300 minutes.
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return generalDateText(std::chrono::system_clock::now(), "en-US",
                           std::chrono::minutes(local.tm_gmtoff / 60));
}

bool isWebAddress(const std::string& url) {
    auto starts = [&url](std::string_view p) {
        return url.rfind(p, 0) == 0 && url.size() > p.size();
    };
    return starts("http://") || starts("https://");
}

// The announcement's record without its recipient, from the options. `single` picks the
// defaults of a one-recipient announcement (a new tool); the error is for the operator.
Result<Value> recordFromOptions(const Arguments& a, bool single) {
    // Works from the options alone, without a session, so both senders can refuse bad options
    // before they write a journal or a message. The recipient is left out because a broadcast
    // shares one record between all inboxes; appendMessage adds it.
    Value r = Value::object();
    r["subject"] = a.value("--subject", kDefaultSubject);
    if (a.has("--content") && a.has("--content-file"))
        return Status::InvalidArgument("give --content or --content-file, not both");
    if (a.has("--content-file")) {
        auto text = readFile(a.value("--content-file"));
        if (!text.ok()) return text.status();
        r["content"] = *text;
    } else {
        r["content"] = a.value("--content", kDefaultContent);
    }
    // value() falls back only when the flag is absent. An explicit --subject "" or --from ""
    // therefore arrives here as an empty string and is refused by the checks that follow.
    r["from"] = a.value("--from", kDefaultFrom);
    if (r["subject"].get<std::string>().empty())
        return Status::InvalidArgument("--subject is empty");
    if (r["from"].get<std::string>().empty()) return Status::InvalidArgument("--from is empty");
    r["read"] = false;
    r["deleted"] = false;
    // The date is fixed as text here and kept in the journal with the rest of the record, so a
    // broadcast resumed days later still shows the time at which it was begun.
    r["date"] = nowText();
    r["senderID"] = "";
    // Every message carries all the feature fields. These are the values for a message that
    // features nothing; at most one of the branches below fills in its own field and the matching
    // label.
    r["featuredText"] = "Content:";
    r["featuredWebsite"] = "";
    r["featuredWarrior"] = "";
    r["featuredWarriorName"] = "";
    r["newTool"] = "";

    // Each has() counts as 0 or 1, so --website together with --tool gives 2 and is refused.
    // Without this check the branches below would silently take the first and drop the other.
    const int featured = int(a.has("--website")) + int(a.has("--warrior")) + int(a.has("--tool"));
    if (featured > 1)
        return Status::InvalidArgument(
            "a message features one thing: give one of --website, "
            "--warrior or --tool");
    if (a.has("--warrior-name") && !a.has("--warrior"))
        return Status::InvalidArgument("--warrior-name needs --warrior");
    if (a.has("--website")) {
        const std::string url = a.value("--website");
        if (!isWebAddress(url))
            return Status::InvalidArgument("--website must be an http:// or https:// address");
        r["featuredText"] = "View more:";
        r["featuredWebsite"] = url;
    } else if (a.has("--warrior")) {
        const std::string uid = a.value("--warrior");
        // The id becomes one segment of a path, and a slash would split it in two. Whether the
        // account exists is not looked up.
        if (uid.empty() || uid.find('/') != std::string::npos)
            return Status::InvalidArgument("--warrior must be a user id");
        r["featuredText"] = "Featured warrior:";
        r["featuredWarrior"] = uid;
        r["featuredWarriorName"] = a.value("--warrior-name", "See profile");
    } else if (a.has("--tool") || single) {
        // A single message with no feature flag comes here too and features kDefaultTool, while a
        // broadcast without one keeps the plain "Content:" label. The text is split at the first
        // slash: "Animation/Curvenudge" gives the category "Animation" and the script
        // "Curvenudge". Only the form of the two names is checked, not whether the default set has
        // the tool.
        const std::string tool = a.value("--tool", kDefaultTool);
        const auto slash = tool.find('/');
        if (slash == std::string::npos ||
            !checkName(NameKind::Category, tool.substr(0, slash)).ok() ||
            !checkName(NameKind::Script, tool.substr(slash + 1)).ok())
            return Status::InvalidArgument(
                "--tool must be CATEGORY/SCRIPT of the default set, "
                "such as " +
                std::string(kDefaultTool));
        r["featuredText"] = "New tool:";
        r["newTool"] = tool;
    }
    return r;
}

// The update that writes `record` as message `key` into the inbox of `uid`.
void appendMessage(UpdateMap& m, const Value& record, const std::string& uid,
                   const std::string& key) {
    // Each field gets its own entry, such as base + "subject/", and "to" is the one value that
    // differs between inboxes. Nothing is sent here: the entries collect in `m`, so that the
    // caller can write many inboxes with one update.
    const std::string base = layout::key(layout::message(uid, key));
    for (const auto& [field, value] : record.items()) m.emplace_back(base + field + "/", value);
    m.emplace_back(base + "to/", uid);
}

// One page of account ids in key order after `after` ("" for the first page).
Result<std::vector<std::string>> page(AdminSession& s, const std::string& after, std::size_t size) {
    // startAt includes its own key, so a later page asks for one account more and drops `after`
    // from the answer. With size 200 the limit is 201. If the account `after` has been deleted
    // meanwhile, all 201 are new, and the cut at the end brings them back to 200; the one cut off
    // opens the next page.
    Query q = Query::orderByKey();
    q.limitToFirst = int(size + (after.empty() ? 0 : 1));
    if (!after.empty()) q.startAt = Value(after);
    auto users = s.query(layout::users(), q);
    if (!users.ok()) return users.status();
    std::vector<std::string> uids;
    // A result that is not an object, such as null where there are no accounts, gives an empty
    // page, which callers take as the end.
    if (users->is_object())
        for (const auto& [uid, record] : users->items())
            if (uid != after) uids.push_back(uid);
    // Callers use back() as the point to go on from, so it must be the greatest id by the key
    // order of the query. The order in which the object lists its items is not relied on for that.
    std::sort(uids.begin(), uids.end(),
              [](const std::string& a, const std::string& b) { return keyLess(a, b); });
    if (uids.size() > size) uids.resize(size);
    return uids;
}

// What the journal holds: the announcement and how far its broadcast has come.
struct Journal {
    // The server the broadcast was begun on. The key and `after` mean something only among its
    // accounts, so a resume against another server is refused.
    std::string server;
    // The push key under which every inbox stores this message. Keeping it across runs is what
    // lets withoutReceived recognize an inbox that has it.
    std::string key;
    Value record;
    std::string after;  // the last account of the last page written; "" before the first
    // Accounts in the finished pages, including those that were found to have the message already.
    std::size_t sent = 0;
    // Set only after the last page. It lets a later broadcast reuse the file and makes --resume
    // answer at once.
    bool done = false;

    Value toJson() const {
        return Value{{"server", server}, {"key", key},   {"record", record},
                     {"after", after},   {"sent", sent}, {"done", done}};
    }
    static Result<Journal> parse(const Value& v) {
        // The key, record, position and count are required, as a resume cannot go on without them,
        // and a negative count is refused by the unsigned check. "server" and "done" may be
        // missing: an empty server skips the comparison in runSendNewMessage, and a missing "done"
        // counts as unfinished.
        if (!v.is_object() || !v.contains("key") || !v["key"].is_string() ||
            !v.contains("record") || !v["record"].is_object() || !v.contains("after") ||
            !v["after"].is_string() || !v.contains("sent") || !v["sent"].is_number_unsigned())
            return Status::InvalidArgument("it is not a journal of quorin-admin send-new-message");
        Journal j;
        j.server = v.value("server", "");
        j.key = v["key"].get<std::string>();
        j.record = v["record"];
        j.after = v["after"].get<std::string>();
        j.sent = v["sent"].get<std::size_t>();
        j.done = v.value("done", false);
        return j;
    }
};

// The file is replaced as a whole, because a half-written journal would not parse and the
// broadcast could not be resumed from it.
Status save(const std::filesystem::path& file, const Journal& j) {
    return writeFileAtomically(file, j.toJson().dump(1) + "\n");
}

// The accounts of the first page after a resume whose message may already be there: the
// update of that page may have been stored while the journal was not yet saved. Those that
// have it are left out, so nobody receives it twice and nobody's read flag is reset.
Result<std::vector<std::string>> withoutReceived(AdminSession& s, std::vector<std::string> uids,
                                                 const std::string& key) {
    // Costs one read per account. The first failed read ends the check with its status, since an
    // account whose state is unknown can neither be written nor skipped.
    std::vector<std::string> left;
    for (const std::string& uid : uids) {
        auto there = s.get(layout::message(uid, key), true);
        if (!there.ok()) return there.status();
        if (there->is_null()) left.push_back(uid);
    }
    return left;
}

// Walks the same pages as the broadcast and keeps only their sizes. A page shorter than pageSize
// is the last: 450 accounts at 200 are read as 200, 200 and 50, and 400 as 200, 200 and 0.
// pageSize must be at least 1, or back() would be called on an empty page; pageSizeOf sees to
// that.
Result<std::size_t> countAccounts(AdminSession& s, std::size_t pageSize) {
    std::size_t n = 0;
    std::string after;
    for (;;) {
        auto uids = page(s, after, pageSize);
        if (!uids.ok()) return uids.status();
        n += uids->size();
        if (uids->size() < pageSize) return n;
        after = uids->back();
    }
}

Result<std::size_t> pageSizeOf(const Arguments& a) {
    if (!a.has("--page")) return kDefaultPage;
    auto n = parseInt32(a.value("--page"));
    // The test for less than 1 comes before the cast, because a negative number cast to size_t
    // would turn into a huge one.
    if (!n || *n < 1 || std::size_t(*n) > kMaxPage)
        return Status::InvalidArgument("--page must be a number from 1 to " +
                                       std::to_string(kMaxPage));
    return std::size_t(*n);
}

}  // namespace

// Settles the options and the journal first, either loading an unfinished one or creating a new
// one, and then repeats one cycle: list a page after j.after, write its messages, save the
// journal. Each way out of the cycle leaves a journal that --resume can go on from.
int runSendNewMessage(CommandContext& c) {
    AdminSession& s = *c.session;
    const Arguments& a = c.args;
    const std::filesystem::path journalFile = a.value("--journal", kDefaultJournal);
    auto usage = [&c](const std::string& why) {
        c.io.err << "quorin-admin: " << why << "\n";
        return kExitUsage;
    };
    auto pageSize = pageSizeOf(a);
    if (!pageSize.ok()) return usage(pageSize.status().message());
    std::optional<std::size_t> atMost;
    if (a.has("--at-most")) {
        auto n = parseInt32(a.value("--at-most"));
        if (!n || *n < 1) return usage("--at-most must be a positive number");
        atMost = std::size_t(*n);
    }

    Journal j;
    const bool resume = a.has("--resume");
    if (resume) {
        // The record in the journal is what gets sent. Taking a new subject or feature here would
        // give the remaining inboxes a different message under the same key.
        for (const char* f : {"--subject", "--content", "--content-file", "--from", "--website",
                              "--warrior", "--warrior-name", "--tool"})
            if (a.has(f))
                return usage(std::string(f) +
                             " cannot change a broadcast that is resumed; it goes on as begun");
        auto text = readFile(journalFile);
        if (!text.ok()) return usage("cannot resume: " + text.status().message());
        auto parsed = parseJson(*text);
        if (!parsed.ok())
            return usage("cannot resume from " + journalFile.string() + ": " +
                         parsed.status().message());
        auto journal = Journal::parse(*parsed);
        if (!journal.ok())
            return usage("cannot resume from " + journalFile.string() + ": " +
                         journal.status().message());
        j = std::move(journal).value();
        if (!j.server.empty() && j.server != s.serverUrl())
            return usage("the broadcast of " + journalFile.string() + " was begun on " + j.server +
                         ", not on " + s.serverUrl());
        if (j.done) {
            c.io.out << "That broadcast is complete: " << j.sent << " inboxes have it.\n";
            return kExitOk;
        }
    } else {
        std::error_code ec;
        // An existing file is written over only when it parses as a journal and is marked done. An
        // unreadable file or some other kind of file is refused as well, so a mistyped --journal
        // does not destroy it.
        if (std::filesystem::exists(journalFile, ec)) {
            auto text = readFile(journalFile);
            auto parsed = text.ok() ? parseJson(*text) : Result<Value>(text.status());
            auto old = parsed.ok() ? Journal::parse(*parsed) : Result<Journal>(parsed.status());
            if (!old.ok() || !old->done)
                return usage(journalFile.string() +
                             " holds a broadcast that has not finished; go on with --resume, or "
                             "name another file with --journal");
        }
        auto record = recordFromOptions(a, false);
        if (!record.ok()) return usage(record.status().message());
        j.server = s.serverUrl();
        j.key = PushIdGenerator().next();
        j.record = std::move(record).value();
        // Saved before the first message goes out, so that the key is on disk before any inbox can
        // hold it. If the journal cannot be written, nothing has been sent.
        if (Status w = save(journalFile, j); !w.ok()) {
            c.io.err << "quorin-admin: " << w.message() << "\n";
            return kExitFailed;
        }
    }

    // The count serves the opening line and the progress bar only. The loop below ends by what the
    // pages return, so accounts added or removed after the count do not upset it.
    auto total = countAccounts(s, *pageSize);
    if (!total.ok()) {
        c.io.err << "quorin-admin: cannot read the accounts. " << s.explain(total.status()) << "\n";
        return kExitFailed;
    }
    c.io.out << (resume ? "Resuming" : "Sending") << " \"" << j.record["subject"].get<std::string>()
             << "\" to " << *total << " inboxes"
             << (resume ? " after the " + std::to_string(j.sent) + " done" : "") << "; journal "
             << journalFile.string() << ".\n"
             << std::flush;

    // Accounts may have been deleted since an earlier run: with 1000 sent and 990 left, the bar
    // needs 1000 steps, not 990, to hold those replayed on the next line.
    Progress progress(c.io.err, c.io.errIsTerminal, std::max(*total, j.sent), "inboxes");
    for (std::size_t i = 0; i < j.sent; ++i) progress.step();
    std::size_t thisRun = 0;
    // A fresh broadcast has just made its key, so no inbox can have the message yet and the extra
    // reads are skipped.
    bool checkFirst = resume;
    for (;;) {
        // Tested before a page is listed, so when the limit falls exactly on the last account the
        // run still ends as stopped. The next --resume then finds an empty page and marks the
        // journal done.
        if (atMost && thisRun >= *atMost) {
            progress.finish();
            c.io.out << "Stopped after " << thisRun << " inboxes in this run (" << j.sent
                     << " in all); go on with --resume.\n";
            return kExitOk;
        }
        std::size_t want = *pageSize;
        // The test above ensures thisRun < *atMost, so the subtraction cannot wrap. With --page
        // 200 and --at-most 500 the pages are 200, 200 and 100.
        if (atMost) want = std::min(want, *atMost - thisRun);
        auto uids = page(s, j.after, want);
        if (!uids.ok()) {
            progress.finish();
            c.io.err << "quorin-admin: cannot read the accounts. " << s.explain(uids.status())
                     << " " << j.sent << " inboxes have the message; go on with --resume.\n";
            return kExitFailed;
        }
        if (uids->empty()) break;
        // The position and the count are taken from the full page before its list is moved away
        // and filtered. Taken from the filtered list, they would miss accounts that already have
        // the message, and an empty list would have no last one.
        const std::string last = uids->back();
        const std::size_t listed = uids->size();
        std::vector<std::string> recipients = std::move(uids).value();
        if (checkFirst) {
            auto left = withoutReceived(s, std::move(recipients), j.key);
            if (!left.ok()) {
                progress.finish();
                c.io.err << "quorin-admin: " << s.explain(left.status()) << "\n";
                return kExitFailed;
            }
            recipients = std::move(left).value();
            checkFirst = false;
        }
        UpdateMap update;
        for (const std::string& uid : recipients) appendMessage(update, j.record, uid, j.key);
        // Empty when every account of the page was found with the message. There is nothing to
        // write then, but the page still counts and the position moves on.
        if (!update.empty()) {
            if (Status w = s.update(update); !w.ok()) {
                progress.finish();
                c.io.err << "quorin-admin: writing the messages failed. " << s.explain(w) << " "
                         << j.sent << " inboxes have the message; go on with --resume.\n";
                return kExitFailed;
            }
        }
        // Every inbox of the page has the message now, those found with it included.
        j.sent += listed;
        j.after = last;
        thisRun += listed;
        // Saved after the update, never before it: a stop between the two makes the resume look at
        // this page again, while the opposite order would skip inboxes that got nothing. A failed
        // save ends the run, so the inboxes do not get further ahead of the journal.
        if (Status w = save(journalFile, j); !w.ok()) {
            progress.finish();
            c.io.err << "quorin-admin: " << w.message() << "\n";
            return kExitFailed;
        }
        for (std::size_t i = 0; i < listed; ++i) progress.step();
        // Compared with `want` and not with the page size, because --at-most may have asked for a
        // shorter page that came back full.
        if (listed < want) break;
    }
    j.done = true;
    // A failure here is reported but does not fail the command, as the messages are already
    // written. The journal stays unfinished, and a --resume looks for accounts after the last one
    // and then marks it done.
    if (Status w = save(journalFile, j); !w.ok())
        c.io.err << "quorin-admin: " << w.message() << "\n";
    progress.finish();
    c.io.out << "Sent \"" << j.record["subject"].get<std::string>() << "\" to " << j.sent
             << " inboxes.\n";
    return kExitOk;
}

// Sends without a journal: one account means one update, which either succeeds or is reported.
// Each run makes a new key, so running the command twice puts two messages in the inbox.
int runSendSingleMessage(CommandContext& c) {
    AdminSession& s = *c.session;
    const std::string uid = c.args.positional.at(0);
    // The id is built into the paths read and written below, where a slash would lead to another
    // place in the tree. at(0) above is there because the command table demands one argument.
    if (uid.empty() || uid.find('/') != std::string::npos) {
        c.io.err << "quorin-admin: " << uid << " is not a user id\n";
        return kExitUsage;
    }
    auto record = recordFromOptions(c.args, true);
    if (!record.ok()) {
        c.io.err << "quorin-admin: " << record.status().message() << "\n";
        return kExitUsage;
    }
    // Makes sure the account exists before writing, since an update under a mistyped id would
    // create an inbox that belongs to nobody.
    auto user = s.get(layout::user(uid), true);
    if (!user.ok()) {
        c.io.err << "quorin-admin: cannot read " << layout::user(uid) << ". "
                 << s.explain(user.status()) << "\n";
        return kExitFailed;
    }
    if (user->is_null()) {
        c.io.err << "quorin-admin: there is no account " << uid << "; nothing was sent.\n";
        return kExitFailed;
    }
    UpdateMap update;
    const std::string key = PushIdGenerator().next();
    appendMessage(update, *record, uid, key);
    if (Status w = s.update(update); !w.ok()) {
        c.io.err << "quorin-admin: writing the message failed. " << s.explain(w) << "\n";
        return kExitFailed;
    }
    c.io.out << "Sent \"" << (*record)["subject"].get<std::string>() << "\" to " << uid
             << " (message " << key << ").\n";
    return kExitOk;
}

}  // namespace quorin::admin
