/*
 * Packs the server's two SQLite databases into one checksummed file and unpacks such a file into a
 * data folder. The file is a magic line, a line of JSON listing each part's name, size and
 * SHA-256, then the parts' bytes in that order. Writing copies both databases from open read
 * snapshots, hashes the copies and assembles the file under a temporary name. Restoring checks
 * structure, checksums and database integrity before either database gets its final name. Naming,
 * pruning and duration parsing are independent helpers.
 */
#include "server/backup.h"

#include <fcntl.h>
#include <sodium.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>

#include "tree/value.h"
#include "version/version.h"

namespace quorin {

namespace fs = std::filesystem;

namespace {

// restoreBackup compares these bytes exactly, so changing them makes existing backups unreadable.
constexpr std::string_view kMagic = "QUORIN-BACKUP 1\n";
// Both the parts a backup must hold and the only names a restore accepts. Sources, copies and
// manifest entries follow this order.
constexpr std::array<const char*, 2> kParts = {"tree.db", "accounts.db"};
// Bounds how much restoreBackup reads while looking for the end of the manifest line, so a damaged
// file is not read whole into memory.
constexpr std::size_t kMaxManifest = 64 * 1024;

// Owns one connection and closes it when it leaves scope, which the early returns below rely on.
struct Db {
    sqlite3* h = nullptr;
    ~Db() {
        if (h) sqlite3_close(h);
    }
    Status exec(const char* sql, const std::string& what) const {
        char* err = nullptr;
        if (sqlite3_exec(h, sql, nullptr, nullptr, &err) == SQLITE_OK) return Status::Ok();
        // SQLite may fail without giving a message of its own; the connection's last error serves
        // then. sqlite3_free accepts null.
        std::string m = err ? err : sqlite3_errmsg(h);
        sqlite3_free(err);
        return Status::Internal(what + ": " + m);
    }
};

Status openDb(Db& db, const fs::path& file, int flags) {
    // SQLite usually sets the handle even when opening fails, so the message can be read from it
    // and ~Db still closes it. It is null only when memory ran out.
    if (sqlite3_open_v2(file.c_str(), &db.h, flags, nullptr) != SQLITE_OK)
        return Status::Internal("cannot open " + file.string() + ": " +
                                (db.h ? sqlite3_errmsg(db.h) : "out of memory"));
    // Waits up to ten seconds for a lock held by another connection, such as a running server's,
    // before failing as busy.
    sqlite3_busy_timeout(db.h, 10000);
    return Status::Ok();
}

std::string hex(const unsigned char* d, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        // High half first: the byte 0xa7 gives "a7".
        out += digits[d[i] >> 4];
        out += digits[d[i] & 15];
    }
    return out;
}

class Sha256 {
public:
    Sha256() { crypto_hash_sha256_init(&m_state); }
    void add(const char* d, std::size_t n) {
        crypto_hash_sha256_update(&m_state, reinterpret_cast<const unsigned char*>(d), n);
    }
    // Finishes the hash state, so it may be called once, after the last add().
    std::string hexDigest() {
        unsigned char out[crypto_hash_sha256_BYTES];
        crypto_hash_sha256_final(&m_state, out);
        return hex(out, sizeof out);
    }

private:
    crypto_hash_sha256_state m_state;
};

// Copies `bytes` from `in` to `out` (either may be null: only hashed), hashing them.
bool copyHashing(std::istream& in, std::ostream* out, std::uint64_t bytes, Sha256& hash) {
    // Works in pieces of 1 MiB, so memory use does not grow with the database: 2.5 MiB takes two
    // full reads and one of half a MiB.
    std::vector<char> buf(1 << 20);
    while (bytes > 0) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(bytes, buf.size()));
        // A read that falls short fails the whole copy, which is how a truncated part is noticed.
        if (!in.read(buf.data(), static_cast<std::streamsize>(n))) return false;
        hash.add(buf.data(), n);
        if (out && !out->write(buf.data(), static_cast<std::streamsize>(n))) return false;
        bytes -= n;
    }
    return true;
}

Status syncFile(const fs::path& file) {
    // Reading rights are enough for fsync, and a folder can be opened this way too; syncing the
    // folder is what makes a rename in it durable.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Status::Internal("cannot sync " + file.string());
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok ? Status::Ok() : Status::Internal("cannot sync " + file.string());
}

// The databases hold account data, so copies get mode 0600 in place of what the umask gave.
void ownerOnly(const fs::path& file) {
    std::error_code ec;
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace,
                    ec);
}

// Removes the files it names when it goes, unless released.
struct Cleanup {
    std::vector<fs::path> files;
    ~Cleanup() {
        std::error_code ec;
        for (const auto& f : files) fs::remove(f, ec);
    }
};

}  // namespace

Status writeBackup(const fs::path& dataDir, const fs::path& file) {
    std::array<Db, kParts.size()> sources;
    for (std::size_t i = 0; i < kParts.size(); ++i) {
        const fs::path src = dataDir / kParts[i];
        if (!fs::exists(src)) return Status::NotFound("there is no " + src.string());
        if (Status s = openDb(sources[i], src, SQLITE_OPEN_READONLY); !s.ok()) return s;
    }
    // Both read transactions begin here, one right after the other, and hold their snapshots
    // while the copies are made: writes that commit meanwhile are not in this backup.
    for (auto& db : sources) {
        // A plain BEGIN takes no snapshot until the first read; the SELECT is that read and pins
        // the state to be copied.
        if (Status s =
                db.exec("BEGIN; SELECT count(*) FROM sqlite_master;", "cannot begin reading");
            !s.ok())
            return s;
    }
    Cleanup cleanup;
    Value parts = Value::array();
    std::vector<fs::path> copies;
    for (std::size_t i = 0; i < kParts.size(); ++i) {
        const fs::path copy = file.string() + "." + kParts[i] + ".part";
        // Clears what an interrupted run left, so that SQLite starts from an empty file.
        fs::remove(copy);
        // Registered before the file is created, so each early return from here on removes it.
        cleanup.files.push_back(copy);
        copies.push_back(copy);
        Db dest;
        if (Status s = openDb(dest, copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE); !s.ok())
            return s;
        ownerOnly(copy);
        // The destination comes first. The source connection is the one holding the snapshot, so
        // the copy shows that state.
        sqlite3_backup* b = sqlite3_backup_init(dest.h, "main", sources[i].h, "main");
        if (!b)
            return Status::Internal("cannot back up " + std::string(kParts[i]) + ": " +
                                    sqlite3_errmsg(dest.h));
        // -1 copies all remaining pages in one step, so anything but SQLITE_DONE means the copy is
        // incomplete.
        const int rc = sqlite3_backup_step(b, -1);
        // Comes before the check of rc because the backup object must be released on failure too.
        sqlite3_backup_finish(b);
        if (rc != SQLITE_DONE)
            return Status::Internal("cannot back up " + std::string(kParts[i]) + ": " +
                                    sqlite3_errstr(rc));
        // The copy stands alone: no WAL file beside it.
        if (Status s = dest.exec("PRAGMA journal_mode=DELETE", "cannot finish the copy"); !s.ok())
            return s;
    }
    // Ends the snapshots as soon as the copies are made; the transactions only read, so there is
    // nothing to save and the result does not matter.
    for (auto& db : sources) (void)db.exec("COMMIT", "");

    // The manifest stands before the parts in the file, so sizes and hashes must be known first.
    // Each copy is therefore read twice, here and when it is appended.
    for (std::size_t i = 0; i < kParts.size(); ++i) {
        std::ifstream in(copies[i], std::ios::binary);
        const std::uint64_t bytes = fs::file_size(copies[i]);
        Sha256 hash;
        if (!copyHashing(in, nullptr, bytes, hash)) return Status::Internal("cannot read a copy");
        parts.push_back(Value{{"name", kParts[i]}, {"bytes", bytes}, {"sha256", hash.hexDigest()}});
    }
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // dump() without indentation writes no line break, and JSON escapes those inside strings, so
    // the first newline ends the manifest.
    const std::string manifest =
        Value{{"version", kVersion}, {"createdMs", now}, {"parts", parts}}.dump() + "\n";

    // Lies beside the final file, hence on the same file system, where rename replaces the old
    // name in one step.
    const fs::path temp = file.string() + ".tmp";
    cleanup.files.push_back(temp);
    // Covers the magic line and manifest as well as the parts, so it is the checksum of the
    // finished file.
    Sha256 whole;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return Status::Internal("cannot write " + temp.string());
        ownerOnly(temp);
        out << kMagic << manifest;
        whole.add(kMagic.data(), kMagic.size());
        whole.add(manifest.data(), manifest.size());
        for (const auto& copy : copies) {
            std::ifstream in(copy, std::ios::binary);
            if (!copyHashing(in, &out, fs::file_size(copy), whole))
                return Status::Internal("cannot write " + temp.string());
        }
        // Pushes buffered bytes out now, so that a full disk shows in the stream's state before
        // the file takes its final name.
        out.flush();
        if (!out) return Status::Internal("cannot write " + temp.string() + " (is the disk full?)");
    }
    // Synced before the rename; otherwise a crash could leave the final name on a file whose
    // contents had not reached the disk.
    if (Status s = syncFile(temp); !s.ok()) return s;
    std::error_code ec;
    fs::rename(temp, file, ec);
    if (ec) return Status::Internal("cannot put " + file.string() + " in place: " + ec.message());
    const fs::path sum = file.string() + ".sha256";
    {
        std::ofstream out(sum, std::ios::trunc);
        // Digest, two spaces and the bare file name is the format sha256sum -c reads, run from the
        // folder holding both files.
        out << whole.hexDigest() << "  " << file.filename().string() << "\n";
    }
    ownerOnly(sum);
    (void)syncFile(file.parent_path().empty() ? fs::path(".") : file.parent_path());
    return Status::Ok();
}

// Reads the file once, front to back. Until the last loop it writes only to .restoring files,
// which cleanup removes on any failure, so a damaged backup leaves no database behind.
Status restoreBackup(const fs::path& file, const fs::path& dataDir) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Status::NotFound("cannot read " + file.string());
    auto bad = [&](const std::string& why) {
        return Status::InvalidArgument(file.string() + " is not a whole Quorin backup: " + why);
    };
    std::string magic(kMagic.size(), '\0');
    if (!in.read(magic.data(), static_cast<std::streamsize>(magic.size())) || magic != kMagic)
        return bad("it does not begin as one");
    std::string line;
    char c = 0;
    while (in.get(c) && c != '\n' && line.size() < kMaxManifest) line += c;
    // Catches the end of the file as well as a line that reached kMaxManifest without a newline.
    if (c != '\n') return bad("its manifest is cut short");
    // The false turns exceptions off: malformed text gives a discarded value, which is no object
    // and fails the next test.
    Value manifest = Value::parse(line, nullptr, false);
    if (!manifest.is_object() || !manifest.contains("parts") || !manifest["parts"].is_array())
        return bad("its manifest does not parse");

    for (const char* name : kParts) {
        // A leftover -wal counts as an existing database, because SQLite could apply it to the
        // restored file of the same name.
        for (const char* suffix : {"", "-wal"})
            if (fs::exists(dataDir / (std::string(name) + suffix)))
                return Status::FailedPrecondition(
                    (dataDir / name).string() +
                    " exists: restore into the folder of a fresh server (stop the server, and "
                    "move its tree.db and accounts.db away first)");
    }
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    fs::permissions(dataDir, fs::perms::owner_all, fs::perm_options::replace, ec);

    Cleanup cleanup;
    std::vector<std::pair<fs::path, fs::path>> restored;  // (checked copy, final name)
    // The parts carry no offsets, so the manifest's order must be the order of the bytes.
    for (const Value& part : manifest["parts"]) {
        const std::string name = part.value("name", "");
        // The name becomes part of a path below, so only the known names are let through.
        if (std::find(kParts.begin(), kParts.end(), name) == kParts.end())
            return bad("it names an unknown part \"" + name + "\"");
        if (!part.contains("bytes") || !part["bytes"].is_number_unsigned())
            return bad("its manifest gives no size for " + name);
        const fs::path target = dataDir / (name + ".restoring");
        cleanup.files.push_back(target);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        ownerOnly(target);
        Sha256 hash;
        if (!copyHashing(in, &out, part["bytes"].get<std::uint64_t>(), hash))
            return bad(name + " is cut short");
        out.close();
        // A missing checksum reads as "" and cannot equal a digest, so it is refused too.
        if (hash.hexDigest() != part.value("sha256", ""))
            return bad(name + " does not match its checksum");
        restored.emplace_back(target, dataDir / name);
    }
    if (restored.size() != kParts.size()) return bad("a part is missing");
    // Bytes left over mean that the manifest does not describe this file.
    if (in.peek() != std::char_traits<char>::eof()) return bad("it goes on after its last part");

    // A matching checksum shows only that the bytes are those backed up; this asks SQLite whether
    // they form a sound database. Both are checked before either is renamed.
    for (const auto& [copy, final] : restored) {
        Db db;
        if (Status s = openDb(db, copy, SQLITE_OPEN_READONLY); !s.ok()) return s;
        sqlite3_stmt* st = nullptr;
        std::string verdict;
        if (sqlite3_prepare_v2(db.h, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        // Called on each path; finalizing a null statement, as after a failed prepare, does
        // nothing.
        sqlite3_finalize(st);
        if (verdict != "ok") return bad(final.filename().string() + " fails SQLite's check");
    }
    for (const auto& [copy, final] : restored) {
        // Synced before the rename for the same reason as in writeBackup. Once renamed, the
        // .restoring name is gone and cleanup finds nothing to remove.
        if (Status s = syncFile(copy); !s.ok()) return s;
        fs::rename(copy, final, ec);
        if (ec)
            return Status::Internal("cannot put " + final.string() + " in place: " + ec.message());
    }
    (void)syncFile(dataDir);
    return Status::Ok();
}

// Uses UTC and fixed-width fields, 7 ms being written as .007, so that sorting the names sorts the
// backups by time. pruneBackups depends on both that and the prefix and ending.
std::string backupFileName(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() %
        1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &tm);
    char text[64];
    std::snprintf(text, sizeof text, "quorin-%s.%03dZ.qbak", stamp, static_cast<int>(ms));
    return text;
}

std::vector<std::string> pruneBackups(const fs::path& folder, int keep) {
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be read gives no entries, so nothing is removed and the result is
    // empty.
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string n = e.path().filename().string();
        // The .sha256 files do not end in .qbak, so they are not counted as backups; each goes
        // with its backup below.
        if (n.rfind("quorin-", 0) == 0 && n.size() > 5 && n.compare(n.size() - 5, 5, ".qbak") == 0)
            names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> removed;
    // Keeps at least one backup even when keep is 0 or negative: with three files and keep 0, the
    // two oldest go.
    while (static_cast<int>(names.size()) > std::max(keep, 1)) {
        fs::remove(folder / names.front(), ec);
        fs::remove(folder / (names.front() + ".sha256"), ec);
        removed.push_back(names.front());
        names.erase(names.begin());
    }
    return removed;
}

// Takes whole digits followed directly by a unit: "90s" gives 90000 ms, while "1.5h", "10" and
// "-5s" are refused. out is left untouched on failure.
bool parseDuration(const std::string& text, std::chrono::milliseconds& out) {
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    // Nine digits keep the products below in range: 999999999 days is about 8.6e16 ms, and long
    // long holds about 9.2e18.
    if (digits == 0 || digits > 9) return false;
    const long long n = std::stoll(text.substr(0, digits));
    const std::string unit = text.substr(digits);
    long long ms = 0;
    if (unit == "ms")
        ms = n;
    else if (unit == "s")
        ms = n * 1000;
    else if (unit == "m")
        ms = n * 60'000;
    else if (unit == "h")
        ms = n * 3'600'000;
    else if (unit == "d")
        ms = n * 86'400'000;
    else
        return false;
    // Refuses zero, as in "0s"; a minus sign has already failed the digit count.
    if (ms <= 0) return false;
    out = std::chrono::milliseconds(ms);
    return true;
}

}  // namespace quorin
