/*
 * Delivers one mail to an SMTP relay over a blocking socket, with a new connection for each send.
 * SmtpRelayMailSender::send checks addresses and options before it touches the network, then
 * drives the dialogue: greeting, EHLO, STARTTLS and a second EHLO if configured, AUTH PLAIN if
 * there is a user name, then sender, recipient and message. The steps go through
 * Connection::exchange, which sends a command and reads a whole reply; a failure before the relay
 * accepts the message ends the attempt. Once startTls has set m_ssl, the same read and write calls
 * run inside TLS.
 */
#include "accounts/smtp.h"

#include <netdb.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sodium.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>

namespace quorin {

namespace {

// These two bounds keep a relay that never ends its line or its reply from growing memory or
// holding the caller without limit.
constexpr std::size_t kMaxReplyLine = 4096;
constexpr int kMaxReplyLines = 100;

// The address is placed between "<" and ">" in MAIL FROM and RCPT TO. A bracket would end it
// early, a space would start a command parameter and a line break would start another command.
bool envelopeSafe(const std::string& address) {
    if (address.empty()) return false;
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7f || c == '<' || c == '>') return false;
    return true;
}

// The message as DATA carries it: CRLF line ends, a leading "." doubled, the final ".".
std::string dotStuffed(const std::string& text) {
    // For example "a\n.b" becomes "a\r\n..b\r\n.\r\n". The doubled dot keeps a body line that
    // holds just "." from ending the message early; the relay removes it again. An empty text
    // gives only the final ".\r\n".
    std::string out;
    out.reserve(text.size() + 16);
    bool lineStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (lineStart && c == '.') out += '.';
        if (c == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += c;
        lineStart = c == '\n';
    }
    if (!lineStart) out += "\r\n";
    out += ".\r\n";
    return out;
}

std::string base64(const std::string& raw) {
    std::string b64(sodium_base64_ENCODED_LEN(raw.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(b64.data(), b64.size(), reinterpret_cast<const unsigned char*>(raw.data()),
                      raw.size(), sodium_base64_VARIANT_ORIGINAL);
    b64.resize(std::strlen(b64.c_str()));
    return b64;
}

struct SslCtxFree {
    void operator()(SSL_CTX* c) const { SSL_CTX_free(c); }
};
struct SslFree {
    void operator()(SSL* s) const { SSL_free(s); }
};

std::string sslError() {
    const unsigned long e = ERR_get_error();
    // The OpenSSL error queue can be empty, for example when the peer just dropped the connection.
    if (e == 0) return "the TLS connection failed";
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    return buf;
}

// One SMTP dialogue over a socket, in the clear or inside TLS after STARTTLS.
class Connection {
public:
    explicit Connection(const SmtpOptions& o) : m_o(o) {}
    ~Connection() {
        // The TLS goodbye still needs the open socket, so it comes before the close. SSL_set_fd
        // leaves the descriptor with this class, which is why it is closed here.
        if (m_ssl) SSL_shutdown(m_ssl.get());
        m_ssl.reset();
        if (m_fd >= 0) ::close(m_fd);
    }

    Status connect() {
        // The address family stays unspecified, so both IPv4 and IPv6 results are tried in the
        // order given until one connects. If none does, the last error noted in `why` is reported.
        addrinfo hints{};
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const std::string port = std::to_string(m_o.port);
        if (const int rc = ::getaddrinfo(m_o.host.c_str(), port.c_str(), &hints, &found); rc != 0)
            return Status::Unavailable("the mail relay " + m_o.host +
                                       " cannot be found: " + gai_strerror(rc));
        std::string why = "no address";
        for (addrinfo* a = found; a; a = a->ai_next) {
            const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
            if (fd < 0) continue;
            // The timeout holds for each single socket call, not for the whole dialogue. It is set
            // before connect because on Linux the send timeout limits connect as well.
            timeval tv{static_cast<time_t>(m_o.timeout.count()), 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
            if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
                m_fd = fd;
                break;
            }
            why = std::strerror(errno);
            ::close(fd);
        }
        ::freeaddrinfo(found);
        if (m_fd < 0)
            return Status::Unavailable("the mail relay " + m_o.host + ":" + port +
                                       " cannot be reached: " + why);
        return Status::Ok();
    }

    // Call it only after the relay has accepted STARTTLS, on the connected socket.
    Status startTls() {
        m_ctx.reset(SSL_CTX_new(TLS_client_method()));
        if (!m_ctx) return Status::Unavailable(sslError());
        SSL_CTX_set_min_proto_version(m_ctx.get(), TLS1_2_VERSION);
        // With peer verification on, the handshake itself fails when the certificate chain does
        // not lead to a trusted root, so SSL_connect is the one place to check.
        SSL_CTX_set_verify(m_ctx.get(), SSL_VERIFY_PEER, nullptr);
        // A configured CA file is used in place of the system's default certificates, not in
        // addition to them.
        const bool trusted =
            m_o.caFile.empty()
                ? SSL_CTX_set_default_verify_paths(m_ctx.get()) == 1
                : SSL_CTX_load_verify_locations(m_ctx.get(), m_o.caFile.c_str(), nullptr) == 1;
        if (!trusted)
            return Status::Unavailable("the trusted certificates cannot be read: " + sslError());
        m_ssl.reset(SSL_new(m_ctx.get()));
        if (!m_ssl) return Status::Unavailable(sslError());
        SSL_set_tlsext_host_name(m_ssl.get(), m_o.host.c_str());
        // The chain check alone would accept a valid certificate issued for another host, so the
        // name is checked too. The line before only tells the relay which host is wanted. Both
        // have to be set before the handshake.
        SSL_set1_host(m_ssl.get(), m_o.host.c_str());
        SSL_set_fd(m_ssl.get(), m_fd);
        if (SSL_connect(m_ssl.get()) != 1) {
            Status s = Status::Unavailable("TLS with the mail relay failed: " + sslError());
            // Without a session, the destructor skips SSL_shutdown, which must not be called after
            // a failed handshake.
            m_ssl.reset();
            return s;
        }
        // Bytes that came in the clear behind the STARTTLS reply are dropped, or they would be
        // read as replies from inside TLS.
        m_buffer.clear();
        return Status::Ok();
    }

    Status write(const std::string& data) {
        std::size_t done = 0;
        while (done < data.size()) {
            const ssize_t n =
                m_ssl ? SSL_write(m_ssl.get(), data.data() + done,
                                  static_cast<int>(data.size() - done))
                      : ::send(m_fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            // errno tells about a plain send only; a failed SSL_write is not judged by it. A send
            // that runs into the timeout ends in the error below.
            if (n < 0 && !m_ssl && errno == EINTR) continue;
            if (n <= 0) return Status::Unavailable("the mail relay closed the connection");
            done += static_cast<std::size_t>(n);
        }
        return Status::Ok();
    }

    // A whole reply; `code` is its three-digit number and `text` its last line.
    struct Reply {
        int code = 0;
        std::string text;
        std::string all;
    };
    Result<Reply> read() {
        Reply r;
        for (int lines = 0; lines < kMaxReplyLines; ++lines) {
            auto line = readLine();
            if (!line.ok()) return line.status();
            const std::string& l = *line;
            if (l.size() < 3 || !std::isdigit(static_cast<unsigned char>(l[0])) ||
                !std::isdigit(static_cast<unsigned char>(l[1])) ||
                !std::isdigit(static_cast<unsigned char>(l[2])))
                return Status::Unavailable("the mail relay does not speak SMTP");
            r.code = std::stoi(l.substr(0, 3));
            r.text = l;
            r.all += l + "\n";
            // A dash after the code announces more lines. For "250-relay" and then "250 STARTTLS"
            // the loop runs twice, `text` is the second line and `all` holds both. A bare "250"
            // also ends a reply.
            if (l.size() == 3 || l[3] != '-') return r;
        }
        return Status::Unavailable("the mail relay's reply is too long");
    }

    // Sends a command (none for the greeting) and expects a reply in the given hundred.
    Result<Reply> exchange(const std::string& command, int expectedHundred, const char* what) {
        if (!command.empty())
            if (Status s = write(command + "\r\n"); !s.ok()) return s;
        auto r = read();
        if (!r.ok()) return r.status();
        // Only the first digit counts: 220 and 250 both give 2, and 354 gives 3.
        if (r->code / 100 != expectedHundred)
            return Status::Unavailable(std::string("the mail relay refused ") + what + ": " +
                                       r->text);
        return r;
    }

private:
    Result<std::string> readLine() {
        for (;;) {
            // One receive can bring several lines or part of one. What follows the first CRLF
            // stays in m_buffer for the next call.
            const std::size_t eol = m_buffer.find("\r\n");
            if (eol != std::string::npos) {
                std::string line = m_buffer.substr(0, eol);
                m_buffer.erase(0, eol + 2);
                return line;
            }
            // The size is checked only while no line end is in the buffer, so it can reach 4096 +
            // 1024 = 5120 bytes before the reply is refused.
            if (m_buffer.size() > kMaxReplyLine)
                return Status::Unavailable("the mail relay's reply is too long");
            char buf[1024];
            const ssize_t n =
                m_ssl ? SSL_read(m_ssl.get(), buf, sizeof buf) : ::recv(m_fd, buf, sizeof buf, 0);
            if (n < 0 && !m_ssl && errno == EINTR) continue;
            if (n <= 0)
                return Status::Unavailable(
                    "the mail relay closed the connection or did not answer");
            m_buffer.append(buf, static_cast<std::size_t>(n));
        }
    }

    // A reference, so the options have to outlive the connection.
    const SmtpOptions& m_o;
    int m_fd = -1;
    std::unique_ptr<SSL_CTX, SslCtxFree> m_ctx;
    std::unique_ptr<SSL, SslFree> m_ssl;
    std::string m_buffer;
};

}  // namespace

SmtpRelayMailSender::SmtpRelayMailSender(SmtpOptions options) : m_options(std::move(options)) {}

Status SmtpRelayMailSender::send(const MailMessage& message) {
    if (!envelopeSafe(message.from) || !envelopeSafe(message.to))
        return Status::InvalidArgument("a mail address holds characters that SMTP cannot carry");
    for (unsigned char c : m_options.heloName)
        if (c <= 0x20 || c == 0x7f)
            return Status::InvalidArgument("the HELO name holds a space or control character");
    const bool tls = m_options.security == SmtpOptions::Security::StartTls;
    // Refused before connecting, so the password is never sent without TLS.
    if (!m_options.username.empty() && !tls)
        return Status::InvalidArgument(
            "the relay password would travel in the clear; use STARTTLS");

    Connection c(m_options);
    if (Status s = c.connect(); !s.ok()) return s;
    // The relay speaks first, so the empty command only reads its greeting.
    if (auto r = c.exchange("", 2, "the connection"); !r.ok()) return r.status();
    auto ehlo = c.exchange("EHLO " + m_options.heloName, 2, "EHLO");
    if (!ehlo.ok()) return ehlo.status();
    if (tls) {
        // The offer may stand on any line of the reply, hence the search in `all`. When it is
        // missing, the attempt fails instead of going on in the clear.
        if (ehlo->all.find("STARTTLS") == std::string::npos)
            return Status::Unavailable("the mail relay does not offer STARTTLS");
        if (auto r = c.exchange("STARTTLS", 2, "STARTTLS"); !r.ok()) return r.status();
        if (Status s = c.startTls(); !s.ok()) return s;
        // What the relay said before TLS no longer counts, so SMTP asks for a new EHLO.
        if (auto r = c.exchange("EHLO " + m_options.heloName, 2, "EHLO"); !r.ok())
            return r.status();
    }
    if (!m_options.username.empty()) {
        // AUTH PLAIN takes an empty identity, a NUL, the user name, a NUL and the password. The
        // first NUL is built with a count because the literal "\0" would convert to an empty
        // string.
        std::string credentials =
            std::string(1, '\0') + m_options.username + '\0' + m_options.password;
        std::string encoded = base64(credentials);
        sodium_memzero(credentials.data(), credentials.size());
        auto r = c.exchange("AUTH PLAIN " + encoded, 2, "the relay user name and password");
        sodium_memzero(encoded.data(), encoded.size());
        if (!r.ok()) return r.status();
    }
    if (auto r = c.exchange("MAIL FROM:<" + message.from + ">", 2, "the sender"); !r.ok())
        return r.status();
    if (auto r = c.exchange("RCPT TO:<" + message.to + ">", 2, "the recipient"); !r.ok())
        return r.status();
    // The relay answers DATA with 354, a request to go on, hence the 3.
    if (auto r = c.exchange("DATA", 3, "DATA"); !r.ok()) return r.status();
    // The text brings its own final dot line, so it is written directly and its reply is read by
    // the empty exchange below. Only that reply means the relay has taken the mail.
    if (Status s = c.write(dotStuffed(message.text)); !s.ok()) return s;
    if (auto r = c.exchange("", 2, "the message"); !r.ok()) return r.status();
    c.exchange("QUIT", 2, "QUIT");  // the message is accepted whatever the goodbye says
    return Status::Ok();
}

}  // namespace quorin
