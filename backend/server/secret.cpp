/*
 * Reads the secret file when there is one, and otherwise makes it from random bytes. The new bytes
 * go to a temporary file that is synced and then hard-linked to the final name. Since link refuses
 * a name that exists, one of two racing servers wins and the other reads the winner's file.
 */
#include "server/secret.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quorin {

namespace {

Status ioError(const std::string& what, const std::filesystem::path& file) {
    return Status::Internal(what + " " + file.string() + ": " + std::strerror(errno));
}

Result<std::string> readSecret(const std::filesystem::path& file) {
    // O_NOFOLLOW makes the open fail when the file name is a symbolic link.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return ioError("cannot open", file);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // The message is built before close, which may change errno.
        Status s = ioError("cannot stat", file);
        ::close(fd);
        return s;
    }
    // Mode 0640 & 077 leaves 040, so the file is set to 0600; 0600 leaves 0 and is not touched.
    // Working on the descriptor changes the very file that is read below.
    if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0600) != 0) {
        Status s = ioError("cannot make owner-only", file);
        ::close(fd);
        return s;
    }
    // One byte of room too many: a longer file then reads as 33 bytes and is refused instead of
    // being cut to 32.
    std::string secret(kServerSecretBytes + 1, '\0');
    ssize_t n = ::read(fd, secret.data(), secret.size());
    ::close(fd);
    if (n != static_cast<ssize_t>(kServerSecretBytes)) {
        return Status::Internal(file.string() + " is not a server secret (expected " +
                                std::to_string(kServerSecretBytes) +
                                " bytes); move it away to make a new one");
    }
    secret.resize(kServerSecretBytes);
    return secret;
}

}  // namespace

Result<std::string> loadOrCreateServerSecret(const std::filesystem::path& dataDir) {
    std::error_code ec;
    if (!std::filesystem::exists(dataDir, ec)) {
        std::filesystem::create_directories(dataDir, ec);
        if (ec)
            return Status::Internal("cannot create the data folder " + dataDir.string() + ": " +
                                    ec.message());
        // Reached only for a folder made here; one that was there keeps its mode.
        std::filesystem::permissions(dataDir, std::filesystem::perms::owner_all, ec);
    }
    const auto file = dataDir / "server.secret";
    if (std::filesystem::exists(file, ec)) return readSecret(file);

    // Must come before randombytes_buf. It returns 1 when the library was already started, so only
    // a negative result is a failure.
    if (sodium_init() < 0) return Status::Internal("libsodium cannot start");
    std::string secret(kServerSecretBytes, '\0');
    randombytes_buf(secret.data(), secret.size());

    // Written under a temporary name and linked into place, so that the secret appears whole
    // and a second server starting at the same moment keeps the first one's.
    const auto temp = dataDir / (".server.secret." + std::to_string(::getpid()));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return ioError("cannot create", temp);
    bool written =
        ::write(fd, secret.data(), secret.size()) == static_cast<ssize_t>(secret.size()) &&
        ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        Status s = ioError("cannot write", temp);
        ::unlink(temp.c_str());
        return s;
    }
    int linked = ::link(temp.c_str(), file.c_str());
    // Saved because the unlink below may overwrite errno.
    int linkErrno = errno;
    ::unlink(temp.c_str());
    if (linked != 0) {
        // Another server linked its file first: its secret counts, and the bytes made here are
        // dropped.
        if (linkErrno == EEXIST) return readSecret(file);
        errno = linkErrno;
        return ioError("cannot create", file);
    }
    // Syncing the folder makes the new name itself last through a crash. The secret is usable
    // without it, so a folder that cannot be opened is no error.
    int dirFd = ::open(dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return secret;
}

}  // namespace quorin
