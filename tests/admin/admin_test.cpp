// quorin-admin's commands against a real quorin-server: backup and restore of the whole tree,
// the maintainer role, the accounts whose addresses collide, the two script sets, copying the
// default set into every account, the rules check, and the sign-in and usage errors.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "adminfixture.h"
#include "rules/defaultrules.h"

namespace quorin {
namespace {

using test::AdminFixture;
using test::AdminRun;
using test::ScriptedTerminal;
using test::ServerFixture;
using ::testing::HasSubstr;

// Runs the admin commands against a live server and checks three things each time: the exit code,
// the printed text and the tree left behind. Most tests put data in with put(), call admin() with
// a command line, and read the result with tree(); offline() serves the runs that need no working
// sign-in or none at all. Exit code 0 is success, 1 a refused or incomplete job, 2 a wrong command
// line or a missing confirmation. This seed is a small whole tree with one script in each half of
// the default set and one account.
const Value kSeed = Value::parse(R"json({
  "users": {"u1": {"username": "ada", "score": 10, "email": "ada@quorin.test"}},
  "scripts": {"u1": {"smallData": {"Default": {"Tool": {"type": "python", "clicks": 3}}}}},
  "defaultScripts": {"smallData": {"Animation": {"Curvenudge": {"type": "python", "user": "locked"}}},
                     "largeData": {"Animation": {"Curvenudge": {"command": "print(1)", "type": "python"}}}},
  "general": {"jobsClicked": 4}
})json");

// Joins exit code, standard output and error output. An expected text such as "1 quorin-admin:
// ..." therefore also proves that nothing was printed to standard output before the error.
std::string outcome(const AdminRun& r) {
    return std::to_string(r.code) + " " + r.out + r.err;
}

TEST_F(AdminFixture, ExportThenImportRestoresTheWholeTree) {
    put("/", kSeed);
    const auto backup = dir.path() / "backup.json";
    AdminRun e = admin({"export", backup.string()});
    ASSERT_EQ(e.code, 0) << outcome(e);
    // The numbers count direct children: defaultScripts is 2 for its smallData and largeData, not
    // for its scripts.
    EXPECT_THAT(e.out, HasSubstr("defaultScripts 2, general 1, scripts 1, users 1"));
    AdminRun toStdout = admin({"export"});
    ASSERT_EQ(toStdout.code, 0) << outcome(toStdout);
    // Without a file name the backup goes to standard output, and nothing else may be printed
    // there or the parse would fail.
    EXPECT_EQ(Value::parse(toStdout.out), kSeed);

    // One record is added and one branch removed, so the import has to delete as well as restore.
    // The summary of the replaced tree shows both: users is 2 and general is gone.
    put("/users/u2", Value{{"username", "bob"}});
    put("/general", nullptr);
    AdminRun i = admin({"import", backup.string(), "--yes"});
    ASSERT_EQ(i.code, 0) << outcome(i);
    EXPECT_THAT(i.out, HasSubstr("(was: defaultScripts 2, scripts 1, users 2)"));
    EXPECT_EQ(tree(), kSeed);
}

// Long texts (a command of 5 MiB, one just past 1 MiB) are read in pieces by the server: the
// backup holds them whole and restores them whole (a leaf past 1 MiB used to end every export
// with "malformed JSON").
TEST_F(AdminFixture, ExportAndImportKeepMultiMegabyteTexts) {
    Value seed = kSeed;
    // 5 MiB is 5242880 characters.
    seed["scripts"]["u1"]["largeData"]["Big"]["s"]["command"] = std::string(5u << 20, 'c');
    // 1048576 + 4096 characters put this leaf just over 1 MiB. The quote, backslash and newline at
    // its end need escaping in JSON, so a loss at the tail of a long text shows.
    seed["scripts"]["u1"]["largeData"]["Past"]["s"]["command"] =
        std::string((1u << 20) + 4096, 'p') + "\"\\\n";
    put("/", seed);
    const auto backup = dir.path() / "backup.json";
    AdminRun e = admin({"export", backup.string()});
    ASSERT_EQ(e.code, 0) << outcome(e);
    std::ifstream in(backup, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, a broken backup gives a value unequal to the seed, and the test
    // reports a failed check instead of stopping on a throw.
    EXPECT_EQ(Value::parse(text.str(), nullptr, false), seed);

    // Only the branch with the long texts is removed, so they can come back from nowhere but the
    // backup.
    put("/scripts", nullptr);
    AdminRun i = admin({"import", backup.string(), "--yes"});
    ASSERT_EQ(i.code, 0) << outcome(i);
    EXPECT_EQ(tree(), seed);
}

TEST_F(AdminFixture, ImportRefusesWhatIsNoTreeAndChangesNothing) {
    put("/", kSeed);
    struct Case {
        std::string text;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"{\"users\": {\n  \"u1\": }", "is not valid JSON (line 2, column 9"},
        {"", "is not valid JSON (line 1, column 1"},
        {"[1, 2]", "holds an array, not the object of a whole tree"},
        {"\"users\"", "holds a string, not the object"},
        {"null", "holds null, not the object"},
        {"{\"users\": {\"a.b\": 1}}", "cannot be stored"},
    };
    for (const Case& c : cases) {
        // The same file is written over in each round, so a round must finish before the next
        // begins.
        const auto file = writeFile("bad.json", c.text);
        AdminRun r = admin({"import", file.string(), "--yes"});
        EXPECT_EQ(r.code, 1) << c.text;
        EXPECT_THAT(r.err, HasSubstr(c.error)) << c.text;
        EXPECT_THAT(r.err, HasSubstr("nothing was changed")) << c.text;
    }
    // One look after the loop is enough: a change made by any of the refused imports would still
    // be there.
    EXPECT_EQ(tree(), kSeed);
    EXPECT_EQ(admin({"import", (dir.path() / "missing.json").string(), "--yes"}).code, 1);

    // A real backup still needs the operator's yes: --yes, or "yes" typed at the terminal.
    const auto good = writeFile("good.json", R"json({"general": {"jobsClicked": 1}})json");
    // The password comes through standard input and no terminal is given, so nobody can be asked.
    // That is a usage error, code 2, unlike the typed "no" below, which gives 1.
    AdminRun unconfirmed =
        admin({"import", good.string()}, ServerFixture::kMaintainerEmail, std::string(kPassword));
    EXPECT_EQ(unconfirmed.code, 2) << outcome(unconfirmed);
    EXPECT_THAT(unconfirmed.err, HasSubstr("confirm with --yes"));
    // The answers are used in order: first the password, then the reply to the question.
    ScriptedTerminal no({kPassword, "no"});
    EXPECT_EQ(
        admin({"import", good.string()}, ServerFixture::kMaintainerEmail, std::nullopt, &no).code,
        1);
    EXPECT_EQ(tree(), kSeed);

    ScriptedTerminal yes({kPassword, "yes"});
    AdminRun confirmed =
        admin({"import", good.string()}, ServerFixture::kMaintainerEmail, std::nullopt, &yes);
    ASSERT_EQ(confirmed.code, 0) << outcome(confirmed);
    // The order matters as much as the wording: sign-in comes first, and only the password is
    // asked for with hidden input.
    EXPECT_EQ(yes.prompts,
              (std::vector<std::string>{"Password for maintainer@quorin.test:  (hidden)",
                                        "Type \"yes\" to replace it: "}));
    // Lists the top-level branches the backup does not have. general is in both, so it is replaced
    // and not named here.
    EXPECT_THAT(confirmed.out, HasSubstr("Removed: defaultScripts, scripts, users."));
    EXPECT_EQ(tree(), Value::parse(R"json({"general": {"jobsClicked": 1}})json"));
}

TEST_F(AdminFixture, SetRoleLetsANewMaintainerWriteTheDefaultSetAndTakesItBack) {
    server.signUp("bob@quorin.test", "bob-pass-1");
    const std::vector<std::string> add = {"add-default-script", "--name", "Curvenudge", "--command",
                                          "print(2)"};
    // Bob's password goes in through standard input, so these runs have his rights and not the
    // maintainer's.
    auto asBob = [&](const std::vector<std::string>& args) {
        return admin(args, "bob@quorin.test", std::string("bob-pass-1\n"));
    };

    // The very same command is run again after the role is given, so the role is the only thing
    // that can make the difference.
    AdminRun refused = asBob(add);
    EXPECT_EQ(refused.code, 1);
    EXPECT_THAT(refused.err,
                HasSubstr("Permission denied: the server refuses this to bob@quorin.test"));
    // An ordinary account cannot raise itself.
    AdminRun notAllowed = asBob({"set-role", "bob@quorin.test", "maintainer"});
    EXPECT_EQ(notAllowed.code, 1);
    EXPECT_THAT(notAllowed.err, HasSubstr("Permission denied"));

    // The address is matched without regard to case, and the answer shows it in the lower-case
    // spelling used at sign-up.
    AdminRun give = admin({"set-role", "BOB@quorin.test", "maintainer"});
    ASSERT_EQ(give.code, 0) << outcome(give);
    EXPECT_EQ(give.out, "bob@quorin.test is now a maintainer.\n");
    AdminRun written = asBob(add);
    ASSERT_EQ(written.code, 0) << outcome(written);
    // No category or language was given, so this also fixes the defaults: "Animation" and
    // "python".
    EXPECT_EQ(
        tree("/defaultScripts/largeData"),
        Value::parse(
            R"json({"Animation": {"Curvenudge": {"command": "print(2)", "type": "python"}}})json"));

    // Taking the role back has to count from the very next command.
    ASSERT_EQ(admin({"set-role", "bob@quorin.test", "user"}).code, 0);
    EXPECT_EQ(asBob({"add-default-script", "--name", "Other"}).code, 1);

    // The digit in front of each text is the exit code put there by outcome(). An unknown account
    // and the maintainer's own demotion are refused with 1, a role word that does not exist with
    // 2.
    const std::vector<std::pair<std::vector<std::string>, std::string>> errors = {
        {{"set-role", "nobody@quorin.test", "maintainer"},
         "1 quorin-admin: there is no account with the e-mail nobody@quorin.test"},
        {{"set-role", ServerFixture::kMaintainerEmail, "user"},
         "1 quorin-admin: maintainer@quorin.test keeps the maintainer role"},
        {{"set-role", "bob@quorin.test", "admin"},
         "2 quorin-admin: the role is \"maintainer\" or \"user\""},
    };
    for (const auto& [args, expected] : errors)
        EXPECT_THAT(outcome(admin(args)), HasSubstr(expected));
}

TEST_F(AdminFixture, ListEmailCollisionsNamesTheAccountsOfOneMailbox) {
    AdminRun none = admin({"list-email-collisions"});
    ASSERT_EQ(none.code, 0) << outcome(none);
    EXPECT_EQ(none.out, "No two accounts have addresses that are spellings of one mailbox.\n");

    const auto ada = server.signUp("ada@quorin.test");
    // Bob's mailbox has one account, so he must not show up in the list; further down he is the
    // signed-in user without the role.
    server.signUp("bob@quorin.test", "bob-pass-1");
    // An account made before addresses were normalised, in full-width letters: the sign-up
    // of today refuses it, so it goes into the file as such a server wrote it.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((server.dataDir() / "accounts.db").c_str(), &db), SQLITE_OK);
    // The running server uses the same database file, so a lock it holds is waited for up to 5
    // seconds instead of failing the insert at once.
    sqlite3_busy_timeout(db, 5000);
    // The new row takes match_key from Ada's row, which makes the two one mailbox, while email and
    // email_key keep their own full-width spelling. created_ms is one later than hers, so the two
    // rows have a definite order in time.
    const std::string sql =
        "INSERT INTO accounts(uid, email, email_key, match_key, password_hash, created_ms) "
        "SELECT 'legacyUid', '\uff41da@quorin.test', '\uff41da@quorin.test', match_key, "
        "password_hash, created_ms + 1 FROM accounts WHERE email = 'ada@quorin.test'";
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << err;
    sqlite3_close(db);

    // The server is not restarted after the insert: the listing has to see the row in the file as
    // it is now.
    AdminRun listed = admin({"list-email-collisions"});
    ASSERT_EQ(listed.code, 0) << outcome(listed);
    EXPECT_EQ(listed.out, "2 accounts of one mailbox:\n  ada@quorin.test\t" + ada.uid +
                              "\n  \uff41da@quorin.test\tlegacyUid\n"
                              "1 mailbox has more than one account. Each signs in with its "
                              "address as spelled at sign-up.\n");
    AdminRun refused = admin({"list-email-collisions"}, "bob@quorin.test", std::string("bob-pass-1\n"));
    EXPECT_EQ(refused.code, 1);
    EXPECT_THAT(refused.err, HasSubstr("Permission denied"));
}

TEST_F(AdminFixture, AddDefaultScriptWritesBothHalvesAndRefusesBadNames) {
    // The 8 signature bytes and the 4 letters make 12 bytes, which base64 turns into exactly 16
    // characters without padding; that is the icon text expected in the tree below.
    const auto icon = writeFile("icon.png", std::string("\x89PNG\r\n\x1a\n", 8) + "IHDR");
    const auto form = writeFile("form.json", R"json({"name": "Curvenudge", "category": "Rigging",
                                                 "description": "Nudges curves", "command": "nudge()"})json");
    // The form file and the flags add up: name, category, description and command come from the
    // file, icon and video from the command line.
    AdminRun r = admin({"add-default-script", "--from-json", form.string(), "--icon-file",
                        icon.string(), "--video", "https://video.test/1"});
    ASSERT_EQ(r.code, 0) << outcome(r);
    EXPECT_EQ(r.out,
              "Added the script \"Curvenudge\" of the default set (category \"Rigging\").\n");
    // The whole branch is compared, so an extra or missing member fails. The details go to
    // smallData and the command to largeData, with the type in both.
    EXPECT_EQ(tree("/defaultScripts"), Value::parse(R"json({
      "smallData": {"Rigging": {"Curvenudge": {"type": "python", "user": "locked", "description": "Nudges curves",
        "icon": "iVBORw0KGgpJSERS", "documentation": "", "video": "https://video.test/1",
        "software": "Autodesk Maya", "public": false, "clicks": 0, "publicClicks": 0, "tags": "", "keywords": ""}}},
      "largeData": {"Rigging": {"Curvenudge": {"command": "nudge()", "type": "python"}}}})json"));

    // Written over only with --replace, and the runs counted so far stay.
    put("/defaultScripts/smallData/Rigging/Curvenudge/clicks", 7);
    EXPECT_THAT(
        outcome(admin({"add-default-script", "--name", "Curvenudge", "--category", "Rigging"})),
        HasSubstr("1 quorin-admin: the script \"Curvenudge\" of the default set (category "
                  "\"Rigging\") exists "
                  "already; give --replace"));
    // Seven runs are on record when the script is replaced: the command must change to "v2()"
    // while clicks stays 7.
    AdminRun replaced = admin({"add-default-script", "--name", "Curvenudge", "--category",
                               "Rigging", "--command", "v2()", "--replace"});
    ASSERT_EQ(replaced.code, 0) << outcome(replaced);
    EXPECT_EQ(tree("/defaultScripts/smallData/Rigging/Curvenudge/clicks"), 7);
    EXPECT_EQ(tree("/defaultScripts/largeData/Rigging/Curvenudge/command"), "v2()");

    // Taken after the replacement, so the comparison at the end covers only the refused calls.
    const Value before = tree();
    // A missing name and an empty one get the same message. The form file doubles as an icon that
    // is no PNG, and a misspelt member in a form is an error and not skipped, since otherwise the
    // name would be lost without notice.
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"--command", "x()"}, "The script needs a name"},
        {{"--name", "", "--command", "x()"}, "The script needs a name"},
        {{"--name", "a/b"}, "cannot contain \"/\""},
        {{"--name", "a.b"}, "A script name "},
        {{"--name", "ok", "--category", "x#y"}, "A category name "},
        {{"--name", "ok", "--language", ""}, "needs a language"},
        {{"--name", "ok", "--icon-file", form.string()}, "is not a PNG image"},
        {{"--from-json", writeFile("typo.json", R"json({"nmae": "x"})json").string()},
         "unknown member \"nmae\""},
    };
    for (const auto& [flags, error] : refused) {
        std::vector<std::string> args = {"add-default-script"};
        args.insert(args.end(), flags.begin(), flags.end());
        AdminRun bad = admin(args);
        EXPECT_EQ(bad.code, 1) << error;
        EXPECT_THAT(bad.err, HasSubstr(error));
    }
    EXPECT_EQ(tree(), before);
}

TEST_F(AdminFixture, AddPrimesetScriptWritesTheReadySample) {
    AdminRun r = admin({"add-primeset-script", "--sample"});
    ASSERT_EQ(r.code, 0) << outcome(r);
    // This set has no category level: the script lies directly under smallData and largeData. Its
    // user is "custom", where the default set has "locked".
    EXPECT_EQ(tree("/primeset"), Value::parse(R"json({
      "smallData": {"Jolter": {"type": "python", "user": "custom",
        "description": "Add random noise to your animation curves.", "icon": "", "documentation": "", "video": "",
        "software": "Autodesk Maya", "public": false, "clicks": 0, "publicClicks": 0, "tags": "", "keywords": ""}},
      "largeData": {"Jolter": {"command": "import Jolter; Jolter.run();", "type": "python"}}})json"));
    // The sample is complete in itself, so a name beside it is a usage error.
    EXPECT_EQ(admin({"add-primeset-script", "--sample", "--name", "X"}).code, 2);
    EXPECT_EQ(admin({"add-primeset-script", "--name", "Wobble", "--command", "wobble()"}).code, 0);
    EXPECT_EQ(tree("/primeset/largeData/Wobble/command"), "wobble()");
}

TEST_F(AdminFixture, LoadStarterSetsWritesBothSetsAndKeepsWhatIsThere) {
    AdminRun r = admin({"load-starter-sets"});
    ASSERT_EQ(r.code, 0) << outcome(r);
    // 12 and 12 make the 24 added; on an empty server nothing can count as replaced.
    EXPECT_THAT(r.out, HasSubstr("12 into the default set, 12 into the maker's set (24 added, "
                                 "0 replaced)"));
    const Value freeze = tree("/defaultScripts/smallData/Default/Freeze Transformations");
    EXPECT_EQ(freeze["user"], "locked");
    EXPECT_EQ(freeze["type"], "python");
    EXPECT_EQ(freeze["clicks"], 0);
    EXPECT_THAT(freeze["icon"].get<std::string>(), ::testing::StartsWith("iVBORw0KGgo"));
    // The language is kept per script: this one is "mel" while the one above is "python".
    EXPECT_EQ(tree("/defaultScripts/largeData/Default/Centre Pivot/type"), "mel");
    EXPECT_THAT(tree("/primeset/largeData/Jitter Keys/command").get<std::string>(),
                HasSubstr("import maya.cmds as cmds"));
    EXPECT_EQ(tree("/primeset/smallData").size(), 12u);

    // Again: what is there stays, counters and edits included, unless --replace is given,
    // which writes the fields over and keeps the counters.
    put("/primeset/smallData/Jitter Keys/clicks", 9);
    put("/primeset/smallData/Jitter Keys/description", "edited");
    // Limited to one set, whose 12 scripts are all there, so nothing is added or replaced and the
    // run still ends with 0.
    AdminRun again = admin({"load-starter-sets", "--only", "maker"});
    ASSERT_EQ(again.code, 0) << outcome(again);
    EXPECT_THAT(again.out, HasSubstr("0 into the maker's set (0 added, 0 replaced)"));
    EXPECT_THAT(again.out, HasSubstr("12 scripts were there already"));
    EXPECT_EQ(tree("/primeset/smallData/Jitter Keys/description"), "edited");
    // The two values put in above now part ways: clicks stays 9, but the edited description is
    // written over.
    AdminRun replaced = admin({"load-starter-sets", "--only", "maker", "--replace"});
    ASSERT_EQ(replaced.code, 0) << outcome(replaced);
    EXPECT_THAT(replaced.out, HasSubstr("(0 added, 12 replaced)"));
    EXPECT_EQ(tree("/primeset/smallData/Jitter Keys/clicks"), 9);
    EXPECT_NE(tree("/primeset/smallData/Jitter Keys/description"), "edited");

    AdminRun bad = admin({"load-starter-sets", "--only", "both"});
    EXPECT_EQ(bad.code, 2) << outcome(bad);
    EXPECT_THAT(bad.err, HasSubstr("--only takes \"default\" or \"maker\""));
}

// Four accounts cover four states: u1 has a library without a copy of the set, u2 a number in
// place of a library, u3 a string in place of one half, and u4 an older copy that must be merged
// with and not replaced.
TEST_F(AdminFixture, CopyDefaultSetGoesOnPastAccountsWithMalformedData) {
    put("/", kSeed);
    put("/users/u2", Value{{"username", "bob"}});
    put("/users/u3", Value{{"username", "cy"}});
    put("/users/u4", Value{{"username", "dee"}});
    put("/scripts/u2", 42);                                               // no library at all
    put("/scripts/u3/largeDefault", "garbage");                           // a half that is no table
    put("/scripts/u4/smallDefault/Old/Gone", Value{{"type", "python"}});  // kept beside the copy

    AdminRun r = admin({"copy-default-set"});
    // Two accounts were served, but skipping any makes the whole run end with 1, so a script
    // calling the command can notice.
    EXPECT_EQ(r.code, 1) << outcome(r);
    // The set counts as 1 script although it is stored in two halves.
    EXPECT_EQ(r.out,
              "copied into u1 (1/4)\n"
              "skipped u2 (2/4): scripts/u2 is a number, not a script library; left as it is\n"
              "skipped u3 (3/4): scripts/u3/largeDefault is a string, not a table; left as it is\n"
              "copied into u4 (4/4)\n"
              "Copied the default set (1 script) into 2 of 4 accounts; skipped 2, failed 0.\n");
    const Value copied = Value::parse(
        R"json({"Animation": {"Curvenudge": {"type": "python", "user": "locked"}}})json");
    EXPECT_EQ(tree("/scripts/u1/smallDefault"), copied);
    EXPECT_EQ(tree("/scripts/u1/largeDefault/Animation/Curvenudge/command"), "print(1)");
    // The copy goes to smallDefault and largeDefault; the account's own scripts in smallData stay
    // as they were.
    EXPECT_EQ(tree("/scripts/u1/smallData"), kSeed["scripts"]["u1"]["smallData"]);
    EXPECT_EQ(tree("/scripts/u4/smallDefault/Old/Gone/type"), "python");
    EXPECT_EQ(tree("/scripts/u4/smallDefault/Animation"), copied["Animation"]);
    EXPECT_EQ(tree("/scripts/u2"), 42);
    EXPECT_EQ(tree("/scripts/u3/largeDefault"), "garbage");
    // Both halves are judged before either is written: the bad largeDefault of u3 keeps
    // smallDefault from appearing too.
    EXPECT_FALSE(tree("/scripts/u3").contains("smallDefault"));

    // A string now stands where a script's record belongs. A fault in the set itself stops the run
    // before the first account, unlike a fault in one account.
    put("/defaultScripts/smallData/Animation/Broken", "x");
    AdminRun malformedSet = admin({"copy-default-set"});
    EXPECT_EQ(malformedSet.code, 1);
    EXPECT_THAT(malformedSet.err,
                HasSubstr("the default set is malformed: defaultScripts/smallData/Animation/Broken "
                          "is a string. Nothing was copied."));
}

TEST_F(AdminFixture, CheckRulesNeedsNoSignInAndNamesWhereAFileIsWrong) {
    struct Case {
        std::string text;
        int code;
        std::string message;
    };
    const std::vector<Case> cases = {
        {std::string(defaultRulesText()), 0, ": the rules are valid (6 indexes)."},
        {"{\n  \"rules\": {\n    \".read\": true,\n  }\n}", 1,
         ": not valid JSON at line 4, column 3"},
        {R"json({"rules": {"users": {"$uid": {".write": "auth.uid == $usr"}}}})json", 1,
         ": /users/$uid/.write: unknown wildcard '$usr'"},
        {R"json({"rule": {}})json", 1,
         ": the rules file must be an object with a \"rules\" member"},
    };
    for (const Case& c : cases) {
        const auto file = writeFile("rules.json", c.text);
        AdminRun r = offline({"check-rules", file.string()});
        EXPECT_EQ(r.code, c.code) << outcome(r);
        // Success and failure texts may go to different streams, so both are joined; each message
        // must follow the file's path directly.
        EXPECT_THAT(r.out + r.err, HasSubstr(file.string() + c.message)) << outcome(r);
    }
}

TEST_F(AdminFixture, APasswordFileThatOthersCanReadIsUsedWithAWarning) {
    using std::filesystem::perms;
    // Mode 0600 gives no warning, 0644 and 0440 do. One read bit for the group is enough, and the
    // export succeeds in every case.
    for (const auto& [mode, warned] : std::vector<std::pair<perms, bool>>{
             {perms::owner_read | perms::owner_write, false},
             {perms::owner_read | perms::owner_write | perms::group_read | perms::others_read,
              true},
             {perms::owner_read | perms::group_read, true}}) {
        // The mode is set before each run because the warning depends on the file as it is at that
        // moment.
        std::filesystem::permissions(passwordFile, mode);
        AdminRun r = admin({"export"});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err.find("quorin-admin: warning: other users can read the password file " +
                             passwordFile.string()) != std::string::npos,
                  warned)
            << r.err;
    }
    // Relies on the last round of the loop, which left the file at owner and group read, 0440. A
    // case added after it would change the mode expected here.
    EXPECT_THAT(admin({"export"}).err,
                HasSubstr("(mode 0440); make it yours alone with: chmod 600"));
}

TEST_F(AdminFixture, SignInAndUsageErrorsAreClearAndNeverTakeAPasswordArgument) {
    struct Case {
        std::vector<std::string> args;
        std::string stdinText;
        std::string expected;
    };
    const std::string url = server.url();
    // The first case ends the address with a slash and still gets as far as the password check. A
    // password is refused both as a separate argument and in the "=" form, before or after the
    // command. Mistakes on the command line give 2; a failed sign-in, a missing password or a
    // server that cannot be reached gives 1.
    const std::vector<Case> cases = {
        {{"--server", url + "/", "--email", ServerFixture::kMaintainerEmail, "export"},
         "wrong-pass\n",
         "1 quorin-admin: Sign-in failed: wrong e-mail or password."},
        {{"--server", url, "--email", ServerFixture::kMaintainerEmail, "export"},
         "",
         "1 quorin-admin: No password: give --password-file FILE"},
        {{"--server", url, "--email", "x@quorin.test", "--password", "secret1", "export"},
         "",
         "2 quorin-admin: a password is never taken on the command line"},
        {{"--server", url, "export", "--password=secret1"},
         "",
         "2 quorin-admin: a password is never taken"},
        {{"--email", "x@quorin.test", "export"}, "", "2 quorin-admin: export needs --server URL"},
        {{"--server", url, "--email", "x@quorin.test", "export", "a", "b"},
         "",
         "2 quorin-admin: usage: quorin-admin export [FILE]"},
        {{"--yes", "import", "f"},
         "",
         "2 quorin-admin: unknown option --yes (command options go after the command)"},
        {{"frobnicate"}, "", "2 quorin-admin: unknown command \"frobnicate\""},
        {{"--server", "http://127.0.0.1:1", "--email", "x@quorin.test", "export"},
         "pw\n",
         "1 quorin-admin: Cannot sign in at http://127.0.0.1:1"},
    };
    // These calls pass the server, the account and standard input themselves, so a case can leave
    // out any of them.
    for (const Case& c : cases)
        EXPECT_THAT(outcome(offline(c.args, c.stdinText)), HasSubstr(c.expected));
}

}  // namespace
}  // namespace quorin
