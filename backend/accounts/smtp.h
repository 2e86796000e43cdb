#pragma once
// SmtpRelayMailSender hands each message to an SMTP relay: one connection per message, STARTTLS
// (OpenSSL, the peer's certificate checked against the host name) unless the relay is set up
// as plain, AUTH PLAIN when a user name is set, then MAIL FROM, RCPT TO and DATA with the
// message dot-stuffed. A relay password is sent only inside TLS and never appears in a
// Status.
//
// Safe for concurrent callers: every send has its own connection. send() blocks up to the
// timeout per exchange.

#include <chrono>
#include <string>

#include "accounts/mail.h"

namespace quorin {

struct SmtpOptions {
    std::string host = "127.0.0.1";
    int port = 25;
    enum class Security {
        StartTls,  // refuse a relay that does not offer STARTTLS
        Plain,     // no TLS: only for a relay on loopback or a closed network
    };
    Security security = Security::StartTls;
    std::string username;  // empty: no AUTH
    std::string password;
    std::string heloName = "localhost";
    std::string caFile;  // trusted certificates; empty: the system's
    std::chrono::seconds timeout{30};
};

class SmtpRelayMailSender : public MailSender {
public:
    explicit SmtpRelayMailSender(SmtpOptions options);
    // Unavailable when the relay cannot be reached or refuses the message (with its reply,
    // for the log); InvalidArgument for an address that could change the dialogue.
    Status send(const MailMessage& message) override;

private:
    SmtpOptions m_options;
};

}  // namespace quorin
