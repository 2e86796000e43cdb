/*
 * Drives SmtpRelayMailSender against a small SMTP server that runs on its own thread and a
 * loopback port. TestRelay answers from a Script and records what the client sends; the test sends
 * a message, then calls transcript(), which joins the server thread before it reads the record, so
 * no lock is needed. For STARTTLS, TestCertificate writes a self-signed certificate and key that
 * the relay loads and the client is told, or not told, to trust. A relay serves one connection, so
 * a new one is made for each dialogue.
 */
#include "accounts/smtp.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <thread>

#include "accounts_fixture.h"

namespace quorin {
namespace {

// A self-signed certificate for "localhost", written as PEM files for both ends.
struct TestCertificate {
    std::filesystem::path certFile, keyFile;
    explicit TestCertificate(const std::filesystem::path& dir)
        : certFile(dir / "cert.pem"), keyFile(dir / "key.pem") {
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from a minute ago until an hour ahead, so the certificate is already in force when
        // the handshake starts.
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
        // Issuer and subject are the same name, so no other authority vouches for it: a client
        // accepts it only when this very certificate is among those it trusts.
        X509_set_issuer_name(cert, name);
        // Host name checks go by the subjectAltName entry when there is one, so this must match
        // the host that tlsTo() connects to.
        X509_EXTENSION* san =
            X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, "DNS:localhost");
        X509_add_ext(cert, san, -1);
        // X509_add_ext stores a copy, so the extension still belongs to this function and is freed
        // here.
        X509_EXTENSION_free(san);
        // The signature covers the fields and the extension set above, so signing has to come
        // last.
        X509_sign(cert, key, EVP_sha256());
        FILE* f = std::fopen(certFile.c_str(), "w");
        PEM_write_X509(f, cert);
        std::fclose(f);
        f = std::fopen(keyFile.c_str(), "w");
        PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
        std::fclose(f);
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

// A relay on loopback that takes one message and records the dialogue.
class TestRelay {
public:
    struct Script {
        bool offerStartTls = false;
        // Borrowed, not owned: it must be set, and outlive the relay, when the client is going to
        // send STARTTLS.
        const TestCertificate* certificate = nullptr;
        std::string rcptReply = "250 ok";
        std::string greeting = "220 test ESMTP";
    };

    explicit TestRelay(Script script) : m_script(std::move(script)) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays zero, which lets the kernel pick a free one; getsockname then reads it
        // back for port().
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 1);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        // The socket is listening by now, so a client can connect as soon as the constructor
        // returns, even if the thread has not reached accept yet.
        m_thread = std::thread([this] { serve(); });
    }
    // Shutting the listening socket down wakes a serve() still waiting in accept, so a test that
    // never connected does not hang in the join. The descriptor is closed only after the join,
    // when the thread can no longer use it.
    ~TestRelay() {
        ::shutdown(m_listen, SHUT_RDWR);
        m_thread.join();
        ::close(m_listen);
    }
    int port() const { return m_port; }
    // What the client said, one command a line; the DATA as "DATA:" + the bytes.
    std::string transcript() {
        // Returns once the dialogue has ended, so the record is complete. Call this after send():
        // with no client the join would wait in accept.
        m_thread.join();
        // An empty thread takes the place of the joined one, because joining a thread that is not
        // joinable throws, and the destructor joins again.
        m_thread = std::thread([] {});
        return m_transcript;
    }

private:
    // Records each command line, then answers by its first four letters. The loop ends at QUIT, at
    // a closed connection, at a failed handshake or when the DATA is cut off.
    void serve() {
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0) return;
        SSL_CTX* ctx = nullptr;
        SSL* ssl = nullptr;
        std::string buffer;
        // Looks at ssl on each call, so replies move into TLS once it is set. MSG_NOSIGNAL makes a
        // plain send to a client that hung up fail instead of ending the process with SIGPIPE.
        auto send = [&](const std::string& s) {
            const std::string line = s + "\r\n";
            if (ssl)
                SSL_write(ssl, line.data(), static_cast<int>(line.size()));
            else
                ::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
        };
        // Returns the bytes before `end` and drops `end` itself; whatever was received after it
        // stays in the buffer for the next call. Gives nullopt when the connection closes or fails
        // first.
        auto readUntil = [&](const std::string& end) -> std::optional<std::string> {
            for (;;) {
                const std::size_t at = buffer.find(end);
                if (at != std::string::npos) {
                    std::string out = buffer.substr(0, at);
                    buffer.erase(0, at + end.size());
                    return out;
                }
                char b[1024];
                const int n =
                    ssl ? SSL_read(ssl, b, sizeof b) : static_cast<int>(::recv(fd, b, sizeof b, 0));
                if (n <= 0) return std::nullopt;
                buffer.append(b, static_cast<std::size_t>(n));
            }
        };
        send(m_script.greeting);
        while (auto line = readUntil("\r\n")) {
            m_transcript += *line + "\n";
            const std::string verb = line->substr(0, 4);
            // In a multi-line reply "250-" announces more lines and "250 " marks the last.
            // STARTTLS is offered only while the connection is still plain.
            if (verb == "EHLO") {
                send(m_script.offerStartTls && !ssl ? "250-test\r\n250-STARTTLS\r\n250 AUTH PLAIN"
                                                    : "250-test\r\n250 AUTH PLAIN");
            } else if (verb == "STAR") {
                // This reply has to leave in plain text, so it is sent before ssl is set.
                send("220 go ahead");
                ctx = SSL_CTX_new(TLS_server_method());
                SSL_CTX_use_certificate_file(ctx, m_script.certificate->certFile.c_str(),
                                             SSL_FILETYPE_PEM);
                SSL_CTX_use_PrivateKey_file(ctx, m_script.certificate->keyFile.c_str(),
                                            SSL_FILETYPE_PEM);
                ssl = SSL_new(ctx);
                SSL_set_fd(ssl, fd);
                // Fails when the client rejects the certificate and breaks off; the client has
                // then sent no further commands.
                if (SSL_accept(ssl) != 1) {
                    m_transcript += "TLS failed\n";
                    break;
                }
                m_transcript += "TLS\n";
            } else if (verb == "AUTH") {
                send("235 welcome");
            } else if (verb == "RCPT") {
                send(m_script.rcptReply);
            } else if (verb == "DATA") {
                send("354 go ahead");
                // The end mark includes the CRLF of the last text line, so the recorded data lack
                // that line end. Doubled dots are kept as received, which lets a test see the
                // stuffing.
                auto data = readUntil("\r\n.\r\n");
                if (!data) break;
                m_transcript += "DATA:" + *data + "\n";
                send("250 queued");
            } else if (verb == "QUIT") {
                send("221 bye");
                break;
            } else {
                send("250 ok");
            }
        }
        // SSL_set_fd leaves the descriptor with its caller, so freeing the SSL object does not
        // close it.
        if (ssl) SSL_free(ssl);
        if (ctx) SSL_CTX_free(ctx);
        ::close(fd);
    }

    Script m_script;
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
    // Written by the server thread alone and read after the join.
    std::string m_transcript;
};

MailMessage message() {
    return MailMessage{"noreply@example.com", "ada@example.com",
                       "Subject: Hi\r\n\r\nline one\r\n.hidden line\r\n..two dots\r\n"};
}

SmtpOptions plainTo(int port) {
    SmtpOptions o;
    o.port = port;
    o.security = SmtpOptions::Security::Plain;
    // Bounds the wait, so a dialogue that gets stuck fails the test instead of hanging it.
    o.timeout = std::chrono::seconds(10);
    return o;
}

// STARTTLS to "localhost" with a relay user; `caFile` empty trusts the system's store only.
SmtpOptions tlsTo(int port, const std::string& caFile) {
    SmtpOptions o = plainTo(port);
    o.host = "localhost";
    o.security = SmtpOptions::Security::StartTls;
    o.caFile = caFile;
    o.username = "quorin";
    o.password = "relay secret";
    return o;
}

TEST(SmtpRelayMailSender, HandsTheMessageToAPlainRelayDotStuffed) {
    TestRelay relay({});
    // Lines that begin with a dot gain one more: ".hidden line" travels as "..hidden line" and
    // "..two dots" as "...two dots".
    ASSERT_EQ(SmtpRelayMailSender(plainTo(relay.port())).send(message()), Status::Ok());
    EXPECT_EQ(relay.transcript(),
              "EHLO localhost\nMAIL FROM:<noreply@example.com>\nRCPT TO:<ada@example.com>\nDATA\n"
              "DATA:Subject: Hi\r\n\r\nline one\r\n..hidden line\r\n...two dots\nQUIT\n");
}

TEST(SmtpRelayMailSender, UsesStartTlsAndSendsTheRelayPasswordOnlyInsideIt) {
    testing::TempDir dir;
    TestCertificate cert(dir.path());
    TestRelay relay({.offerStartTls = true, .certificate = &cert});
    ASSERT_EQ(SmtpRelayMailSender(tlsTo(relay.port(), cert.certFile.string())).send(message()),
              Status::Ok());
    const std::string t = relay.transcript();
    // "\0quorin\0relay secret" in Base64.
    EXPECT_EQ(
        t.substr(0, t.find("MAIL")),
        "EHLO localhost\nSTARTTLS\nTLS\nEHLO localhost\nAUTH PLAIN AHF1b3JpbgByZWxheSBzZWNyZXQ=\n");
    EXPECT_NE(t.find("RCPT TO:<ada@example.com>\nDATA\n"), std::string::npos);
}

TEST(SmtpRelayMailSender, RefusesAnUntrustedCertificate) {
    testing::TempDir dir;
    TestCertificate cert(dir.path());
    TestRelay relay({.offerStartTls = true, .certificate = &cert});
    // With no caFile the self-signed certificate is unknown to the client, so the send must stop
    // before AUTH, and the error text must not repeat the password.
    const Status s = SmtpRelayMailSender(tlsTo(relay.port(), "")).send(message());
    EXPECT_EQ(s.code(), Status::Code::Unavailable);
    EXPECT_EQ(s.message().find("relay secret"), std::string::npos);
    EXPECT_EQ(relay.transcript().find("AUTH"), std::string::npos);
}

TEST(SmtpRelayMailSender, ReportsWhatTheRelayRefuses) {
    struct Case {
        const char* what;
        TestRelay::Script script;
        SmtpOptions::Security security;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"recipient refused",
         {.rcptReply = "550 no such user"},
         SmtpOptions::Security::Plain,
         "the mail relay refused the recipient: 550 no such user"},
        {"no STARTTLS offered",
         {},
         SmtpOptions::Security::StartTls,
         "the mail relay does not offer STARTTLS"},
        {"not SMTP",
         {.greeting = "HTTP/1.1 400 Bad Request"},
         SmtpOptions::Security::Plain,
         "the mail relay does not speak SMTP"},
        {"busy",
         {.greeting = "421 try later"},
         SmtpOptions::Security::Plain,
         "the mail relay refused the connection: 421 try later"},
    };
    for (const Case& c : cases) {
        TestRelay relay(c.script);
        SmtpOptions o = plainTo(relay.port());
        o.security = c.security;
        const Status s = SmtpRelayMailSender(o).send(message());
        // Compares code and text together, so the relay's own reply, such as "550 no such user",
        // must reach the caller unchanged.
        EXPECT_EQ(s, Status::Unavailable(c.expected)) << c.what;
        // After any of these refusals the message itself must not have been sent.
        EXPECT_EQ(relay.transcript().find("DATA"), std::string::npos) << c.what;
    }
}

TEST(SmtpRelayMailSender, RefusesUnsafeSettingsAndAddressesBeforeConnecting) {
    SmtpOptions o = plainTo(1);  // nothing would answer there
    o.username = "quorin";
    o.password = "secret";
    // A user name and password with Plain security would put the password on the wire unencrypted,
    // so the settings themselves are refused.
    EXPECT_EQ(SmtpRelayMailSender(o).send(message()).code(), Status::Code::InvalidArgument);
    MailMessage m = message();
    // Written into the command as it is, this address would close its own bracket and start a
    // second RCPT TO.
    m.to = "ada@example.com>\r\nRCPT TO:<eve@example.com";
    EXPECT_EQ(SmtpRelayMailSender(plainTo(1)).send(m).code(), Status::Code::InvalidArgument);
    // The control: acceptable input to the same port gives Unavailable, so the two InvalidArgument
    // results came from the checks and not from the connection.
    EXPECT_EQ(SmtpRelayMailSender(plainTo(1)).send(message()).code(), Status::Code::Unavailable);
}

}  // namespace
}  // namespace quorin
