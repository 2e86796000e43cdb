#pragma once
// SmtpMailSender hands each message to an SMTP relay (the operator's mail server, usually
// on the same machine or network): EHLO, MAIL FROM, RCPT TO, DATA with the message
// dot-stuffed, QUIT, one connection per message. Plain SMTP: a relay across an untrusted
// network belongs behind a local forwarder that speaks TLS onwards.
//
// Thread-safe: concurrent sends use connections of their own.

#include <chrono>
#include <string>

#include "accounts/mail.h"

namespace quorin {

class SmtpMailSender : public MailSender {
public:
    SmtpMailSender(std::string host, int port, std::string heloName = "localhost",
                   std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Ok once the relay has taken the message (250 after the data); Unavailable with the
    // relay's reply or the network error otherwise.
    Status send(const MailMessage& message) override;

private:
    std::string m_host;
    int m_port;
    std::string m_helo;
    std::chrono::milliseconds m_timeout;
};

// The DATA section of a message: CRLF line ends, lines starting with "." doubled, and the
// closing ".".
std::string smtpData(const std::string& text);

}  // namespace quorin
