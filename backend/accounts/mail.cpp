/*
 * Turns a draft into the text of one mail and stores finished mails as files. composeMail refuses
 * header values with control characters before it builds anything, then writes the headers, a
 * blank line and the body with CRLF line ends. OutboxMailSender::send takes such a text as it is:
 * it fills a temporary file, syncs it and renames it into place. The sender holds no state but its
 * folder, and random file names keep concurrent sends apart.
 */
#include "accounts/mail.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace quorin {

namespace {

// Bytes from 0x80 up pass, so UTF-8 names get through, while tab, CR, LF and DEL are refused. The
// loop variable is unsigned because a signed char would make those high bytes negative and so less
// than 0x20.
bool headerSafe(std::string_view v) {
    for (unsigned char c : v)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

// RFC 2047 encoded-word for a display name or subject that is not plain ASCII.
std::string encodedWord(std::string_view text) {
    bool ascii = true;
    for (unsigned char c : text) ascii = ascii && c < 0x80;
    if (ascii) return std::string(text);
    // The encoded length counts a terminating NUL, which the resize below cuts off. For example
    // "é" (bytes C3 A9) gives "w6k=" and so "=?UTF-8?B?w6k=?=".
    std::string b64(sodium_base64_ENCODED_LEN(text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(b64.data(), b64.size(), reinterpret_cast<const unsigned char*>(text.data()),
                      text.size(), sodium_base64_VARIANT_ORIGINAL);
    b64.resize(std::strlen(b64.c_str()));
    return "=?UTF-8?B?" + b64 + "?=";
}

std::string rfc5322Date(std::int64_t ms) {
    static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[tm.tm_wday],
                  tm.tm_mday, months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                  tm.tm_sec);
    return buf;
}

std::string randomHex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    // sodium_bin2hex also writes a NUL, hence the extra byte here and the pop_back: 16 bytes fill
    // 33 characters, and 32 are returned.
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(raw.data()),
                   raw.size());
    hex.pop_back();
    return hex;
}

std::string crlfLines(std::string_view body) {
    std::string out;
    out.reserve(body.size() + body.size() / 32 + 2);
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '\r') {
            // A CRLF pair counts as one line end, so "a\r\nb\rc" becomes "a\r\nb\r\nc\r\n".
            if (i + 1 < body.size() && body[i + 1] == '\n') ++i;
            out += "\r\n";
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    // An empty body still yields one CRLF.
    if (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0) out += "\r\n";
    return out;
}

// Reads errno, so it has to run before any cleanup call that may overwrite it.
Status errnoStatus(const std::string& what) {
    return Status::Internal(what + ": " + std::strerror(errno));
}

}  // namespace

Result<MailMessage> composeMail(const MailDraft& d) {
    for (const std::string* h : {&d.fromName, &d.fromAddress, &d.to, &d.subject})
        if (!headerSafe(*h))
            return Status::InvalidArgument("a mail header holds a line break or control character");
    if (d.to.empty() || d.fromAddress.empty())
        return Status::InvalidArgument("a mail needs a sender and a recipient");
    // Without an "@", find gives npos and npos + 1 wraps to 0, so the whole address serves as the
    // domain. It is empty only when the first "@" is the last character.
    const std::string domain = d.fromAddress.substr(d.fromAddress.find('@') + 1);
    std::string text;
    text += "From: ";
    if (!d.fromName.empty()) {
        // A display name is quoted so that its commas or brackets never read as addresses.
        std::string name = encodedWord(d.fromName);
        // Unchanged text was plain ASCII. An encoded word stays outside quotes, since mail readers
        // need not decode it inside them.
        if (name == d.fromName) {
            std::string quoted = "\"";
            for (char c : name) {
                if (c == '"' || c == '\\') quoted += '\\';
                quoted += c;
            }
            name = quoted + "\"";
        }
        text += name + " ";
    }
    text += "<" + d.fromAddress + ">\r\n";
    text += "To: <" + d.to + ">\r\n";
    text += "Subject: " + encodedWord(d.subject) + "\r\n";
    text += "Date: " + rfc5322Date(d.dateMs) + "\r\n";
    text +=
        "Message-ID: <" + randomHex(16) + "@" + (domain.empty() ? "localhost" : domain) + ">\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += "Content-Type: text/plain; charset=UTF-8\r\n";
    text += "Content-Transfer-Encoding: 8bit\r\n";
    text += "\r\n";
    text += crlfLines(d.body);
    return MailMessage{d.fromAddress, d.to, std::move(text)};
}

OutboxMailSender::OutboxMailSender(std::filesystem::path folder) : m_folder(std::move(folder)) {}

Status OutboxMailSender::send(const MailMessage& message) {
    std::error_code ec;
    // Only a folder that was missing gets its permissions set; an existing one keeps its own.
    if (!std::filesystem::exists(m_folder, ec)) {
        std::filesystem::create_directories(m_folder, ec);
        if (ec)
            return Status::Internal("cannot create the outbox " + m_folder.string() + ": " +
                                    ec.message());
        std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, ec);
    }
    const std::string name =
        std::to_string(static_cast<long long>(std::time(nullptr))) + "-" + randomHex(8) + ".eml";
    const std::filesystem::path final = m_folder / name;
    // The temporary file sits in the same folder as the final one, so the rename stays a single
    // step within it.
    const std::filesystem::path temp = m_folder / ("." + name + ".tmp");

    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errnoStatus("cannot create " + temp.string());
    const char* p = message.text.data();
    std::size_t left = message.text.size();
    while (left > 0) {
        // write may take fewer bytes than asked, so p and left move on by what it took.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Status s = errnoStatus("cannot write " + temp.string());
            ::close(fd);
            ::unlink(temp.c_str());
            return s;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    const bool synced = ::fsync(fd) == 0;
    // close stands first in the condition so that the descriptor is released even when fsync
    // failed.
    if (::close(fd) != 0 || !synced) {
        Status s = errnoStatus("cannot write " + temp.string());
        ::unlink(temp.c_str());
        return s;
    }
    if (::rename(temp.c_str(), final.c_str()) != 0) {
        Status s = errnoStatus("cannot move the mail into " + m_folder.string());
        ::unlink(temp.c_str());
        return s;
    }
    return Status::Ok();
}

}  // namespace quorin
