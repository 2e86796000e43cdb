#pragma once
// A scratch folder for a fuzz target's store, made once per process and removed at exit.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace quorin::fuzz {

inline const std::filesystem::path& scratchDir() {
    static const std::filesystem::path dir = [] {
        std::string templ =
            (std::filesystem::temp_directory_path() / "quorin-fuzz-XXXXXX").string();
        if (!mkdtemp(templ.data())) std::abort();
        return std::filesystem::path(templ);
    }();
    static const struct Cleanup {
        ~Cleanup() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } cleanup;
    return dir;
}

}  // namespace quorin::fuzz
