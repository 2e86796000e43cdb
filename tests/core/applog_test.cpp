/*
 * Checks the log through exact strings: writes go in, and the numbered text, single lines, tail
 * reads and listener calls that come out are compared in full. The AppLog cases build a log of
 * their own, so numbering starts at 1 there. The WriteLog case uses the process-wide instance and
 * has to count from whatever it already holds. The signature table covers how a function signature
 * is cut down to the bare name that a line shows in brackets.
 */
#include "src/core/applog.h"

#include <gtest/gtest.h>

#include <atomic>

namespace quorin {
namespace {

TEST(AppLog, LinesAreNumberedFromOneAndJoinedWithNothingBetween) {
    AppLog log;
    std::string expected;
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(log.write("Op" + std::to_string(i), "message " + std::to_string(i)),
                  static_cast<std::uint64_t>(i));
        expected += std::to_string(i) + ". [Op" + std::to_string(i) + "] message " +
                    std::to_string(i) + "\n";
    }
    EXPECT_EQ(log.text(), expected);
    EXPECT_EQ(log.count(), 10u);
    // A single line comes back without the newline that text() keeps. Number 11 is one past the
    // end and gives an empty string.
    EXPECT_EQ(log.line(10), "10. [Op10] message 10");
    EXPECT_EQ(log.line(11), "");
}

TEST(AppLog, EmptyMessageStillMakesALineAndTypeStaysOutOfTheText) {
    AppLog log;
    log.write("AuthStateChanged", "Auth State Changed");
    log.write("SigninAsync", "", LogType::Error);
    EXPECT_EQ(log.text(), "1. [AuthStateChanged] Auth State Changed\n2. [SigninAsync] \n");
    EXPECT_EQ(log.type(2), LogType::Error);
    EXPECT_EQ(logTypeName(LogType::Info), "INF");
}

TEST(AppLog, ReaderThatKeepsItsOffsetGetsOnlyNewLinesInOrder) {
    AppLog log;
    log.write("A", "one");
    AppLog::Tail first = log.textFrom(0);
    EXPECT_EQ(first.text, "1. [A] one\n");
    // Two lines written between two frames arrive together, in the order written.
    log.write("B", "two");
    log.write("C", "three");
    AppLog::Tail second = log.textFrom(first.end);
    EXPECT_EQ(second.text, "2. [B] two\n3. [C] three\n");
    // Counts the lines of the whole log up to this read, not those in the tail: the text holds two
    // lines, yet this is 3.
    EXPECT_EQ(second.lines, 3u);
    EXPECT_EQ(log.textFrom(second.end).text, "");
    EXPECT_EQ(first.text + second.text, log.text());
}

TEST(AppLog, ListenerRunsAfterTheLineIsInAndMayReadTheLog) {
    AppLog log;
    std::vector<std::string> seen;
    // The callback calls back into the log from inside write(), so write() must not hold a
    // non-recursive lock while it notifies. Taking count() as the newest number works only once
    // the line is stored.
    const int id = log.addListener([&] { seen.push_back(log.line(log.count())); });
    log.write("A", "one");
    log.write("B", "two");
    log.removeListener(id);
    log.write("C", "three");
    EXPECT_EQ(seen, (std::vector<std::string>{"1. [A] one", "2. [B] two"}));
}

TEST(AppLog, OperationNameFromSignatures) {
    struct Case {
        std::string_view signature, name;
    };
    // Return types, scopes, template arguments and a trailing "[with ...]" are dropped, a lambda
    // takes the name of the function around it, and a bare name passes through unchanged.
    const Case cases[] = {
        {"void quorin::AuthController::SigninAsync(const QString&, const QString&)", "SigninAsync"},
        {"quorin::AuthController::SigninAsync(const QString&)::<lambda(quorin::Result<User>)>",
         "SigninAsync"},
        {"std::string quorin::{anonymous}::helper(int)", "helper"},
        {"std::vector<int> quorin::Box<T>::run() [with T = int]", "run"},
        {"void f<int>(int)", "f"},
        {"int main()", "main"},
        {"const char* quorin::name()", "name"},
        {"HandleEmailSigninResult", "HandleEmailSigninResult"},
    };
    for (const Case& c : cases) EXPECT_EQ(operationName(c.signature), c.name) << c.signature;
}

// Stand-ins for operations of the app that write log lines.
std::uint64_t SigninAsync(const std::string& email) {
    return WriteLog("Email: " + email);
}
std::uint64_t HandleEmailSigninResult() {
    auto completion = [] { return WriteLog("Email signin done."); };
    return completion();
}

TEST(WriteLog, NamesTheCallingOperationAndCountsForTheWholeProcess) {
    AppLog& log = AppLog::instance();
    // Other code in the process may have logged already, so the expected numbers are relative to
    // this count.
    const std::uint64_t before = log.count();
    const std::uint64_t n1 = SigninAsync("ann@example.com");
    const std::uint64_t n2 = HandleEmailSigninResult();
    const std::uint64_t n3 = WriteLog("Start", "Initializing", LogType::Info);
    EXPECT_EQ(n1, before + 1);
    EXPECT_EQ(n2, before + 2);
    EXPECT_EQ(n3, before + 3);
    EXPECT_EQ(log.line(n1), std::to_string(n1) + ". [SigninAsync] Email: ann@example.com");
    EXPECT_EQ(log.line(n2), std::to_string(n2) + ". [HandleEmailSigninResult] Email signin done.");
    EXPECT_EQ(log.line(n3), std::to_string(n3) + ". [Start] Initializing");
}

}  // namespace
}  // namespace quorin
