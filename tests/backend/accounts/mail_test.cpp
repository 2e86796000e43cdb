/*
 * Checks that composeMail turns a draft into text with CRLF line ends, encodes or quotes what a
 * header cannot carry raw, and refuses header fields holding line breaks. The composed message
 * then goes through OutboxMailSender, which creates its folder and writes a separate owner-only
 * .eml file for each send. Tests start from the same valid draft and change only the fields they
 * are about.
 */
#include "accounts/mail.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "accounts_fixture.h"

namespace quorin {
namespace {

MailDraft draft() {
    MailDraft d;
    d.fromName = "Quorin";
    d.fromAddress = "noreply@example.com";
    d.to = "ada@example.com";
    d.subject = "Hello";
    // A bare LF, a CRLF and a missing final line end, so one body covers the three cases that must
    // come out as CRLF.
    d.body = "one\ntwo\r\nthree";
    d.dateMs = 1'700'000'000'000;
    return d;
}

TEST(ComposeMail, WritesHeadersAndACrlfBody) {
    auto m = composeMail(draft());
    ASSERT_TRUE(m.ok());
    const std::string& t = m->text;
    // rfind from position 0 can match only at the start, so this also fixes the order of the
    // headers.
    EXPECT_EQ(
        t.rfind(
            "From: \"Quorin\" <noreply@example.com>\r\nTo: <ada@example.com>\r\nSubject: Hello\r\n"
            "Date: Tue, 14 Nov 2023 22:13:20 +0000\r\nMessage-ID: <",
            0),
        0u)
        << t;
    EXPECT_NE(
        t.find("@example.com>\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n"),
        std::string::npos);
    EXPECT_EQ(t.substr(t.find("\r\n\r\n")), "\r\n\r\none\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(m->to, "ada@example.com");
}

TEST(ComposeMail, EncodesNonAsciiAndQuotesDisplayNames) {
    MailDraft d = draft();
    d.subject = "R\xc3\xa9initialiser";
    d.fromName = "Quorin, \"the\" team";
    const std::string t = composeMail(d)->text;
    EXPECT_NE(t.find("Subject: =?UTF-8?B?UsOpaW5pdGlhbGlzZXI=?=\r\n"), std::string::npos);
    EXPECT_NE(t.find("From: \"Quorin, \\\"the\\\" team\" <"), std::string::npos);
}

TEST(ComposeMail, RefusesHeadersThatCouldAddLines) {
    for (auto field :
         {&MailDraft::to, &MailDraft::subject, &MailDraft::fromName, &MailDraft::fromAddress}) {
        MailDraft d = draft();
        d.*field += "\r\nBcc: eve@example.com";
        EXPECT_EQ(composeMail(d).status().code(), Status::Code::InvalidArgument);
    }
    MailDraft d = draft();
    d.to.clear();
    EXPECT_FALSE(composeMail(d).ok());
}

TEST(OutboxMailSender, WritesWholeOwnerOnlyFiles) {
    testing::TempDir dir;
    OutboxMailSender outbox(dir.path() / "mail" / "outbox");
    const MailMessage m = composeMail(draft()).value();
    ASSERT_TRUE(outbox.send(m).ok());
    // Sending the same message again must add a second file, not overwrite the first.
    ASSERT_TRUE(outbox.send(m).ok());
    struct stat st {};
    ASSERT_EQ(::stat(outbox.folder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(outbox.folder())) {
        ++files;
        EXPECT_EQ(e.path().extension(), ".eml");
        ASSERT_EQ(::stat(e.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    EXPECT_EQ(files, 2);
    EXPECT_EQ(testing::takeMails(outbox.folder()), (std::vector<std::string>{m.text, m.text}));
}

TEST(OutboxMailSender, ReportsAFolderItCannotWrite) {
    testing::TempDir dir;
    { std::ofstream f(dir.path() / "file"); }
    // The parent is a regular file, so creating the folder fails whatever rights the test runs
    // with.
    OutboxMailSender outbox(dir.path() / "file" / "outbox");
    EXPECT_EQ(outbox.send(composeMail(draft()).value()).code(), Status::Code::Internal);
}

}  // namespace
}  // namespace quorin
