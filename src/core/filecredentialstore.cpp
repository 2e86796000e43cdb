/*
 * Keeps named secrets in one file sealed with libsodium's secretbox, under a random key held in a
 * second file of the same folder. Reading or changing a secret goes through load(), which has
 * ensureKey() provide the key and then opens the whole file into a map; a change is made in that
 * map and store() seals all of it again. store() uses the key as it stands, so load() must have
 * run first. The public operations take the mutex and the private ones rely on it being held.
 */
#include "src/core/filecredentialstore.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace quorin {

namespace {

// Opens the data file, followed by the nonce, then the authentication tag and the encrypted JSON;
// load() and store() must agree on this order.
constexpr char kMagic[4] = {'Q', 'C', 'S', '1'};

Status writeOwnerOnly(const std::filesystem::path& file, const std::string& bytes) {
    const std::filesystem::path tmp = file.string() + ".tmp";
    // O_TRUNC drops what an interrupted write left under this name, and O_NOFOLLOW makes the open
    // fail if the name is a symbolic link.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return Status::Internal("cannot create " + tmp.string() + ": " + std::strerror(errno));
    ::fchmod(fd, 0600);  // an older file of that name may have had wider rights
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A signal interrupted the call before it wrote anything, so the same bytes are tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Read before close(), which may change errno.
            const std::string why = std::strerror(errno);
            ::close(fd);
            return Status::Internal("cannot write " + tmp.string() + ": " + why);
        }
        // write() may take fewer bytes than offered; the loop goes on from there.
        done += static_cast<std::size_t>(n);
    }
    ::fsync(fd);
    ::close(fd);
    std::error_code ec;
    // The temporary file lies beside its target, so the rename replaces it in one step, and a
    // write that failed earlier has left the old file untouched.
    std::filesystem::rename(tmp, file, ec);
    if (ec) return Status::Internal("cannot replace " + file.string() + ": " + ec.message());
    return Status::Ok();
}

// An empty file gives an empty string, not nullopt, so ensureKey() reports an empty key file as
// damaged instead of making a new key.
std::optional<std::string> readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

FileCredentialStore::FileCredentialStore(std::filesystem::path folder)
    : m_folder(std::move(folder)) {
    // Answers 1 when the library is already initialized, so only a negative value is a failure and
    // further stores can be built.
    if (sodium_init() < 0) std::abort();  // libsodium cannot run without a random source
}

Status FileCredentialStore::ensureKey() {
    // A key in memory means the folder and files were dealt with before; the steps below run again
    // only after a failure or removeFiles().
    if (!m_key.empty()) return Status::Ok();
    std::error_code ec;
    std::filesystem::create_directories(m_folder, ec);
    if (ec) return Status::Internal("cannot create " + m_folder.string() + ": " + ec.message());
    std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
    struct stat st {};
    // The mode is read back to see that the change took effect. 077 covers the rights of group and
    // others: 0750 leaves 050 and is refused, 0700 leaves 0.
    if (ec || ::stat(m_folder.c_str(), &st) != 0 || (st.st_mode & 077) != 0)
        return Status::Internal("cannot make " + m_folder.string() + " private to its owner");
    // Files copied in from elsewhere (a backup, another machine) may have wider rights.
    for (const std::filesystem::path& file : {keyFile(), dataFile()})
        if (::stat(file.c_str(), &st) == 0 && (st.st_mode & 077) != 0)
            ::chmod(file.c_str(), st.st_mode & 0700);
    if (auto bytes = readAll(keyFile())) {
        if (bytes->size() != crypto_secretbox_KEYBYTES)
            return Status::FailedPrecondition("the key file " + keyFile().string() + " is damaged");
        m_key = *bytes;
        return Status::Ok();
    }
    std::string key(crypto_secretbox_KEYBYTES, '\0');
    randombytes_buf(key.data(), key.size());
    // The key goes to disk before it goes into m_key. If the write fails, m_key stays empty and
    // nothing gets sealed under a key that was never saved.
    if (Status s = writeOwnerOnly(keyFile(), key); !s.ok()) return s;
    // A data file sealed under a lost key can never be opened again; keep it aside.
    if (std::filesystem::exists(dataFile()))
        std::filesystem::rename(dataFile(), dataFile().string() + ".unreadable", ec);
    m_key = std::move(key);
    return Status::Ok();
}

Status FileCredentialStore::load(std::map<std::string, std::string>& out) {
    out.clear();
    if (Status s = ensureKey(); !s.ok()) return s;
    const auto bytes = readAll(dataFile());
    if (!bytes) return Status::Ok();  // nothing stored yet
    const std::size_t head = sizeof kMagic + crypto_secretbox_NONCEBYTES;
    // The shortest possible file is 4 + 24 + 16 = 44 bytes: magic, nonce and tag around an empty
    // text. The check also keeps the subtraction for the plain text's length below from wrapping
    // around.
    if (bytes->size() < head + crypto_secretbox_MACBYTES ||
        std::memcmp(bytes->data(), kMagic, sizeof kMagic) != 0)
        return Status::FailedPrecondition("the credential file " + dataFile().string() +
                                          " is damaged");
    const auto* nonce = reinterpret_cast<const unsigned char*>(bytes->data() + sizeof kMagic);
    const auto* sealed = reinterpret_cast<const unsigned char*>(bytes->data() + head);
    const std::size_t sealedLen = bytes->size() - head;
    std::string plain(sealedLen - crypto_secretbox_MACBYTES, '\0');
    // The tag is verified as part of opening, so a wrong key or a single changed byte gives a
    // nonzero result.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), sealed,
                                   sealedLen, nonce,
                                   reinterpret_cast<const unsigned char*>(m_key.data())) != 0)
        return Status::FailedPrecondition("the credential file " + dataFile().string() +
                                          " does not open with its key");
    // With exceptions turned off, a parse error yields a discarded value, which the is_object()
    // test below turns away.
    const auto json = nlohmann::json::parse(plain, nullptr, false);
    sodium_memzero(plain.data(), plain.size());
    if (!json.is_object())
        return Status::FailedPrecondition("the credential file " + dataFile().string() +
                                          " is damaged");
    for (const auto& [k, v] : json.items())
        if (v.is_string()) out[k] = v.get<std::string>();
    return Status::Ok();
}

Status FileCredentialStore::store(const std::map<std::string, std::string>& all) {
    // dump() throws on a string that is not valid UTF-8, so names and secrets have to be valid
    // UTF-8 text.
    std::string plain = nlohmann::json(all).dump();
    std::string bytes(
        sizeof kMagic + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(),
        '\0');
    std::memcpy(bytes.data(), kMagic, sizeof kMagic);
    auto* nonce = reinterpret_cast<unsigned char*>(bytes.data() + sizeof kMagic);
    // The key stays the same from one save to the next, so each save needs a fresh nonce;
    // secretbox loses its protection when a nonce repeats under one key.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    // Writes the tag and then the encrypted text right behind the nonce. A plain text of 20 bytes
    // fills the 4 + 24 + 16 + 20 = 64 bytes reserved above.
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                          reinterpret_cast<const unsigned char*>(m_key.data()));
    sodium_memzero(plain.data(), plain.size());
    return writeOwnerOnly(dataFile(), bytes);
}

std::optional<std::string> FileCredentialStore::read(const std::string& key) {
    std::lock_guard lock(m_mutex);
    std::map<std::string, std::string> all;
    // A store that can't be opened answers like a missing secret; the reason isn't passed on.
    if (!load(all).ok()) return std::nullopt;
    auto it = all.find(key);
    if (it == all.end()) return std::nullopt;
    return it->second;
}

Status FileCredentialStore::write(const std::string& key, const std::string& secret) {
    std::lock_guard lock(m_mutex);
    std::map<std::string, std::string> all;
    // An empty m_key after a failure means ensureKey() failed before the data file was looked at,
    // so that file stays in place. With a key present, the data file itself was at fault.
    if (Status s = load(all); !s.ok()) {
        // A damaged file cannot be repaired; keep it aside so nothing is destroyed, start anew.
        if (m_key.empty()) return s;
        std::error_code ec;
        std::filesystem::rename(dataFile(), dataFile().string() + ".damaged", ec);
        // The damaged file is still in place, and going on would overwrite it, so the error from
        // load() is answered instead.
        if (ec) return s;
        all.clear();
    }
    all[key] = secret;
    return store(all);
}

Status FileCredentialStore::erase(const std::string& key) {
    std::lock_guard lock(m_mutex);
    std::map<std::string, std::string> all;
    if (Status s = load(all); !s.ok()) return s;
    // Erasing a name that isn't stored succeeds and leaves the file unwritten.
    if (all.erase(key) == 0) return Status::Ok();
    return store(all);
}

std::map<std::string, std::string> FileCredentialStore::all() {
    std::lock_guard lock(m_mutex);
    std::map<std::string, std::string> secrets;
    std::error_code ec;
    if (!std::filesystem::exists(dataFile(), ec)) return secrets;  // and makes no key
    if (!load(secrets).ok()) secrets.clear();
    return secrets;
}

Status FileCredentialStore::removeFiles() {
    std::lock_guard lock(m_mutex);
    std::error_code ec;
    // Data first, then key: if the second deletion fails, the key left over seals nothing, whereas
    // the reverse could leave data that no key opens. A file that doesn't exist is no error for
    // remove().
    for (const auto& f : {dataFile(), keyFile()}) {
        std::filesystem::remove(f, ec);
        if (ec) return Status::Unavailable("cannot delete " + f.string() + ": " + ec.message());
    }
    // Makes the next write create a new key file; keeping the old key would seal data under one
    // that is no longer on disk.
    m_key.clear();
    return Status::Ok();
}

}  // namespace quorin
