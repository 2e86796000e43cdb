#pragma once
// SmallDisk: a small file system of its own (tmpfs, mounted over a TempDir) that a test can
// fill to the last byte and free again, to see what a full disk does. Mounting needs the
// privilege to mount; without it ok() is false and the test skips.

#include <sys/mount.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "../../tempdir.h"

namespace quorin::testing {

class SmallDisk {
public:
    explicit SmallDisk(std::size_t bytes) {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        m_mounted = ::mount("tmpfs", m_dir.path().c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (m_mounted) ::umount2(m_dir.path().c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ok() const { return m_mounted; }
    const std::filesystem::path& path() const { return m_dir.path(); }

    // Takes every byte that is left, in a file of its own.
    void fill() {
        std::ofstream out(m_dir.path() / "filler", std::ios::binary | std::ios::app);
        const std::vector<char> block(4096, 'x');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {
            out.flush();
            if (!out) break;
        }
    }
    // Gives back what fill() took.
    void free() {
        std::error_code ec;
        std::filesystem::remove(m_dir.path() / "filler", ec);
    }

private:
    TempDir m_dir;
    bool m_mounted = false;
};

}  // namespace quorin::testing
