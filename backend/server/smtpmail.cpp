/*
 * Carries one message through one SMTP conversation. send checks the addresses, opens a Connection
 * and runs the commands as steps sharing one Status: the first failure turns the later steps into
 * no-ops and becomes the result. The socket is non-blocking and waited on with poll, so the
 * timeout bounds a single wait for the relay, not the whole send.
 */
#include "server/smtpmail.h"

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorin {

namespace {

// Owns the socket and closes it on whichever way send returns. write and expect need an open that
// returned Ok.
class Connection {
public:
    explicit Connection(std::chrono::milliseconds timeout) : m_timeout(static_cast<int>(timeout.count())) {}
    ~Connection() {
        if (m_fd >= 0) ::close(m_fd);
    }

    Status open(const std::string& host, int port) {
        addrinfo hints{};
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (int e = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); e != 0) {
            return Status::Unavailable("SMTP relay " + host + ": " + ::gai_strerror(e));
        }
        // Keeps the reason of the latest failed connect for the final message. Addresses are tried
        // in turn until one connects, so a host that refuses on its first address can still be
        // reached on its second.
        std::string why = "no address";
        for (addrinfo* a = found; a; a = a->ai_next) {
            int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
            if (fd < 0) continue;
            int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
            // The connect goes on in the background. poll reports only that the attempt is over;
            // SO_ERROR tells whether it succeeded.
            if (r != 0 && errno == EINPROGRESS) {
                pollfd p{fd, POLLOUT, 0};
                int err = 0;
                socklen_t len = sizeof err;
                r = (::poll(&p, 1, m_timeout) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0)
                        ? 0
                        : -1;
                // With no socket error at hand the wait itself ran out, which is reported as a
                // timeout.
                if (r != 0) errno = err ? err : ETIMEDOUT;
            }
            if (r == 0) {
                m_fd = fd;
                break;
            }
            why = std::strerror(errno);
            ::close(fd);
        }
        ::freeaddrinfo(found);
        if (m_fd < 0) return Status::Unavailable("cannot connect to the SMTP relay " + host + ": " + why);
        return Status::Ok();
    }

    Status write(const std::string& data) {
        std::size_t done = 0;
        while (done < data.size()) {
            pollfd p{m_fd, POLLOUT, 0};
            if (::poll(&p, 1, m_timeout) != 1) return Status::Unavailable("the SMTP relay stopped taking data");
            // send may take only part of the data, so `done` moves on by what was taken.
            // MSG_NOSIGNAL turns a closed connection into an error return instead of a SIGPIPE.
            ssize_t n = ::send(m_fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0) return Status::Unavailable(std::string("SMTP relay: ") + std::strerror(errno));
            done += static_cast<std::size_t>(n);
        }
        return Status::Ok();
    }

    // One reply, possibly of several lines ("250-..." then "250 ..."); its code must be of the
    // class of `want` (a 251 for a forwarded recipient is as good as a 250).
    Status expect(int want, const char* step) {
        for (;;) {
            std::string line;
            if (Status s = readLine(line); !s.ok()) return s;
            if (line.size() < 3) return Status::Unavailable(std::string("SMTP relay: a bad reply to ") + step);
            // A bare "250" without text counts as a last line too.
            bool last = line.size() == 3 || line[3] == ' ';
            if (!last) continue;
            int code = std::atoi(line.substr(0, 3).c_str());
            // Compares first digits: 550 / 100 is 5 against 2 for a wanted 250, so it is refused.
            // Text that is no number gives 0 and is refused as well.
            if (code / 100 != want / 100) return Status::Unavailable(std::string("SMTP relay refused ") + step + ": " + line);
            return Status::Ok();
        }
    }

private:
    Status readLine(std::string& line) {
        for (;;) {
            // One recv can bring several lines; what follows the first stays buffered for the next
            // call.
            if (auto nl = m_buffer.find('\n'); nl != std::string::npos) {
                line = m_buffer.substr(0, nl);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                m_buffer.erase(0, nl + 1);
                return Status::Ok();
            }
            // Tested before more is read, so the buffer stays within 64 KiB plus one chunk of 4096
            // bytes.
            if (m_buffer.size() > 64 * 1024) return Status::Unavailable("SMTP relay: a reply line is too long");
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, m_timeout) != 1) return Status::Unavailable("the SMTP relay did not answer in time");
            char chunk[4096];
            ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0) return Status::Unavailable("the SMTP relay closed the connection");
            m_buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }

    int m_fd = -1;
    int m_timeout;
    std::string m_buffer;
};

// The address is placed between "<" and ">" in a command line: a line break would start another
// command and a ">" would end the address early. This is no full check of address syntax.
bool plainAddress(const std::string& a) {
    return !a.empty() && a.find_first_of("<>\r\n \t") == std::string::npos && a.find('@') != std::string::npos;
}

}  // namespace

// "Hi\n.x" becomes "Hi\r\n..x\r\n.\r\n". A lone '\r' is copied as it is.
std::string smtpData(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 16);
    bool lineStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // the '\n' writes CRLF
        if (lineStart && c == '.') out += '.';
        if (c == '\n') {
            out += "\r\n";
            lineStart = true;
            continue;
        }
        out += c;
        lineStart = false;
    }
    // Text that already ends its last line gets no extra blank line; empty text yields just the
    // closing ".".
    if (!lineStart) out += "\r\n";
    out += ".\r\n";
    return out;
}

SmtpMailSender::SmtpMailSender(std::string host, int port, std::string heloName, std::chrono::milliseconds timeout)
    : m_host(std::move(host)), m_port(port), m_helo(std::move(heloName)), m_timeout(timeout) {}

Status SmtpMailSender::send(const MailMessage& message) {
    if (!plainAddress(message.from) || !plainAddress(message.to)) {
        return Status::InvalidArgument("a mail address holds characters SMTP cannot carry");
    }
    Connection c(m_timeout);
    Status s = c.open(m_host, m_port);
    // An empty command means wait only: the relay sends its greeting unasked.
    auto step = [&](const std::string& command, int want, const char* what) {
        if (s.ok() && !command.empty()) s = c.write(command);
        if (s.ok()) s = c.expect(want, what);
    };
    step("", 220, "the greeting");
    step("EHLO " + m_helo + "\r\n", 250, "EHLO");
    step("MAIL FROM:<" + message.from + ">\r\n", 250, "the sender");
    step("RCPT TO:<" + message.to + ">\r\n", 250, "the recipient");
    step("DATA\r\n", 354, "DATA");
    step(smtpData(message.text), 250, "the message");
    // The relay has accepted the message by now, so a failing QUIT must not turn the result into
    // an error. Its reply is not awaited.
    if (s.ok()) (void)c.write("QUIT\r\n");
    return s;
}

}  // namespace quorin
