#pragma once
// Mail of the accounts: composing a plain-text message as RFC 5322 text and handing it to a
// MailSender. OutboxMailSender writes each message as one .eml file into a folder (when no
// relay is configured); an SMTP sender sits behind the same interface.
//
// Senders are safe for concurrent callers. composeMail is a pure function.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "tree/status.h"

namespace quorin {

struct MailMessage {
    std::string from;  // the bare sender address, for the envelope
    std::string to;    // the bare recipient address
    std::string text;  // the whole message: headers, a blank line, the body; CRLF line ends
};

class MailSender {
public:
    virtual ~MailSender() = default;
    virtual Status send(const MailMessage& message) = 0;
};

// Writes every message to `folder`/<time>-<random>.eml, readable by the owner only. A file
// appears whole or not at all (written to a temporary name, synced, then renamed), so a
// reader of the folder never sees half a message. The folder is created owner-only when
// missing.
class OutboxMailSender : public MailSender {
public:
    explicit OutboxMailSender(std::filesystem::path folder);
    Status send(const MailMessage& message) override;
    const std::filesystem::path& folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
};

struct MailDraft {
    std::string fromName;     // "Quorin"
    std::string fromAddress;  // "noreply@localhost"
    std::string to;
    std::string subject;
    std::string body;  // UTF-8; line ends of any kind become CRLF
    std::int64_t dateMs = 0;
};

// The RFC 5322 text of a draft with Date, Message-ID and a UTF-8 plain-text body. Fails with
// InvalidArgument when a header would carry a line break or a control character, so that no
// input can add headers or recipients.
Result<MailMessage> composeMail(const MailDraft& draft);

}  // namespace quorin
