// What the device knows of other players' scripts before one runs: the content hash of what a
// run sends, the warnings of Python code, and the trust and last runs kept in the preferences
// (across a restart, and when the stored text is not ours).
#include <gtest/gtest.h>

#include "tests/core/memorypreferences.h"
#include "src/community/scripttrust.h"

namespace quorin::scripts {
namespace {

TEST(ScriptHash, TellsApartEveryChangeOfWhatARunSends) {
    const std::string base = contentHash("python", "print(1)");
    EXPECT_EQ(base.size(), 64u);
    EXPECT_EQ(base, contentHash("python", "print(1)"));
    EXPECT_NE(base, contentHash("mel", "print(1)"));
    EXPECT_NE(base, contentHash("python", "print(1) "));
    // The kind and the command never run together.
    EXPECT_NE(contentHash("ab", "c"), contentHash("a", "bc"));
}

TEST(ScriptWarnings, NameWhatPythonCodeReachesOutsideMaya) {
    struct Case {
        const char* code;
        std::vector<std::string> warnings;
    };
    const std::vector<Case> cases{
        {"import maya.cmds as cmds\ncmds.polyCube()", {}},
        {"import os; os.system('x')", {"imports os"}},
        {"import sys, os.path", {"imports os"}},
        {"def f():\n    from subprocess import call", {"imports subprocess"}},
        {"s = __import__('socket')", {"imports socket"}},
        {"import shutil as sh\neval('1')\nexec(code)", {"imports shutil", "calls eval", "calls exec"}},
        {"import osmium\nnode.evaluate()\nx.eval(1)", {}},  // names that only look alike
        {"# import os", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(pythonWarnings(c.code), c.warnings) << c.code;
}

TEST(ScriptSize, SaysBytesKilobytesAndMegabytes) {
    EXPECT_EQ(sizeText(1), "1 byte");
    EXPECT_EQ(sizeText(312), "312 bytes");
    EXPECT_EQ(sizeText(4300), "4.2 KB");
    EXPECT_EQ(sizeText(1572864), "1.5 MB");
}

TEST(ScriptTrustStore, OwnersAndLastRunsOutliveARestartAndARevocation) {
    MemoryPreferences prefs;
    {
        ScriptTrust trust(prefs);
        trust.trust("alice", "Alice");
        trust.trust("bob", "Bob");
        trust.trust("alice", "Alice again");  // once
        trust.rememberRun("carol", "Tools", "Cube", "h1");
        trust.rememberRun("carol", "Tools", "Cube", "h2");  // the newest run counts
    }
    MemoryPreferences restarted(prefs.saved());
    ScriptTrust trust(restarted);
    ASSERT_EQ(trust.trustedOwners().size(), 2u);
    EXPECT_EQ(trust.trustedOwners()[0].name, "Alice");
    EXPECT_TRUE(trust.trusts("bob"));
    EXPECT_EQ(trust.lastRun("carol", "Tools", "Cube"), "h2");
    EXPECT_EQ(trust.lastRun("carol", "Tools", "Sphere"), std::nullopt);
    EXPECT_EQ(trust.lastRun("dave", "Tools", "Cube"), std::nullopt);

    EXPECT_TRUE(trust.revoke("alice"));
    EXPECT_FALSE(trust.revoke("alice"));
    MemoryPreferences again(restarted.saved());
    EXPECT_FALSE(ScriptTrust(again).trusts("alice"));
}

TEST(ScriptTrustStore, ForgetsTheOldestRunsBeyondItsBoundAndReadsForeignTextAsEmpty) {
    MemoryPreferences prefs;
    ScriptTrust trust(prefs);
    for (std::size_t i = 0; i <= ScriptTrust::kRememberedRuns; ++i)
        trust.rememberRun("p", "c", "s" + std::to_string(i), "h");
    EXPECT_EQ(trust.lastRun("p", "c", "s0"), std::nullopt);
    EXPECT_EQ(trust.lastRun("p", "c", "s1"), "h");

    for (const char* stored : {"not json", "{\"a\":1}", "[[1,2],[\"x\"],\"y\"]"}) {
        MemoryPreferences odd({{std::string(PrefKey::TrustedScriptOwners), std::string(stored)},
                               {std::string(PrefKey::PublicScriptRuns), std::string(stored)}});
        ScriptTrust t(odd);
        EXPECT_TRUE(t.trustedOwners().empty()) << stored;
        EXPECT_EQ(t.lastRun("x", "y", "z"), std::nullopt) << stored;
        t.trust("alice", "Alice");  // and still takes new entries
        EXPECT_TRUE(t.trusts("alice")) << stored;
    }
}

}  // namespace
}  // namespace quorin::scripts
