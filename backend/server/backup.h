#pragma once
// Backups of a data folder: one file that holds a consistent snapshot of the tree (tree.db)
// and of the accounts (accounts.db: passwords as hashes, sessions, roles, the moderation log),
// each copied with SQLite's online backup from a read transaction begun on both at one moment,
// so that a server may go on writing meanwhile. The file is checked whole on restore: a
// header, a manifest with each part's size and SHA-256, and the parts; beside it, FILE.sha256
// in sha256sum's format. The server's signing secret and the mail outbox are not in it: a
// restored server makes a new secret, so an action page's form opened before the restore is
// opened again (the links in mails go on working, and so do sessions).
//
//   QUORIN-BACKUP 1\n
//   {"version":"0.1.0","createdMs":...,"parts":[{"name":"tree.db","bytes":N,"sha256":"..."},...]}\n
//   <the bytes of each part, in the manifest's order>
//
// Pure functions on files, callable from any thread; a backup of a folder that a server has
// open is safe.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tree/status.h"

namespace quorin {

// Writes the backup of `dataDir` to `file` (whole or not at all: a temporary file beside it,
// synced, then renamed; owner-only), and FILE.sha256 beside it.
Status writeBackup(const std::filesystem::path& dataDir, const std::filesystem::path& file);

// Restores `file` into `dataDir`, which must hold no tree.db and no accounts.db (a fresh
// server's folder; created when missing). Every part is checked against the manifest before
// anything is put in place; a file that fails any check restores nothing.
Status restoreBackup(const std::filesystem::path& file, const std::filesystem::path& dataDir);

// The name of a scheduled backup made at `when`: quorin-YYYYmmddTHHMMSS.mmmZ.qbak (UTC),
// which sorts by time.
std::string backupFileName(std::chrono::system_clock::time_point when);

// Removes the oldest scheduled backups (by name) in `folder` beyond the newest `keep`, with
// their .sha256 files; the names removed.
std::vector<std::string> pruneBackups(const std::filesystem::path& folder, int keep);

// "30m", "6h", "1d", "90s", "500ms" as a duration; false for anything else or for zero.
bool parseDuration(const std::string& text, std::chrono::milliseconds& out);

}  // namespace quorin
