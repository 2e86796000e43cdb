/*
 * Moves whole files between the disk and memory, and turns JSON text into values and values into
 * words for the operator. Failures come back as a Status with a printable message: the file
 * functions put the path or folder in it, the parser the line and column. Nothing is kept between
 * calls.
 */
#include "admin/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace quorin::admin {

Result<std::string> readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Status::NotFound("cannot read " + file.string() + ": " + std::strerror(errno));
    std::ostringstream s;
    // Inserting an empty buffer sets failbit on s, which is not looked at, so an empty file gives
    // an empty string.
    s << in.rdbuf();
    if (in.bad()) return Status::Internal("cannot read " + file.string());
    return s.str();
}

Status writeFileAtomically(const std::filesystem::path& file, std::string_view text) {
    const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : ".";
    std::string tmpl = (dir / ("." + file.filename().string() + ".tmp-XXXXXX")).string();
    // mkstemp fills in the X's of tmpl itself, so from here on tmpl holds the real name that
    // unlink and rename need.
    const int fd = ::mkstemp(tmpl.data());  // created with owner-only permissions
    if (fd < 0)
        return Status::Internal("cannot write in " + dir.string() + ": " + std::strerror(errno));
    auto fail = [&](const char* what) {
        // Taken first, because close and unlink may set errno anew.
        const std::string why = std::strerror(errno);
        ::close(fd);
        ::unlink(tmpl.c_str());
        return Status::Internal(std::string("cannot ") + what + " " + file.string() + ": " + why);
    };
    for (std::size_t done = 0; done < text.size();) {
        // A write may take only part of the text; done moves on by what was taken and the loop
        // sends the rest.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail("write");
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return fail("write");
    // fail is not used here: it would close the descriptor a second time.
    if (::close(fd) != 0) {
        ::unlink(tmpl.c_str());
        return Status::Internal("cannot write " + file.string() + ": " + std::strerror(errno));
    }
    if (::rename(tmpl.c_str(), file.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        ::unlink(tmpl.c_str());
        return Status::Internal("cannot write " + file.string() + ": " + why);
    }
    // The rename itself lasts once the folder is on the disk.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return Status::Ok();
}

Result<Value> parseJson(std::string_view text, bool comments) {
    try {
        return Value::parse(text, nullptr, true, comments);
    } catch (const nlohmann::json::parse_error& e) {
        // e.byte is the 1-based offset just past where the parser stopped.
        const std::size_t at = e.byte == 0 ? 0 : std::min<std::size_t>(e.byte - 1, text.size());
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < at; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string why = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..."
        if (auto cut = why.find("syntax error"); cut != std::string::npos) why = why.substr(cut);
        return Status::InvalidArgument("line " + std::to_string(line) + ", column " +
                                       std::to_string(column) + ": " + why);
    }
}

// Null and an empty object both read as "nothing"; {"users": {"a": 1, "b": 2}, "v": 1} gives
// "users 2, v value".
std::string treeSummary(const Value& tree) {
    if (!tree.is_object() || tree.empty())
        return tree.is_null() || tree.is_object() ? "nothing" : kindOf(tree);
    std::string out;
    for (const auto& [key, child] : tree.items()) {
        if (!out.empty()) out += ", ";
        out +=
            key + " " + (child.is_object() ? std::to_string(child.size()) : std::string("value"));
    }
    return out;
}

std::string kindOf(const Value& v) {
    switch (v.type()) {
        case Value::value_t::object:
            return "an object";
        case Value::value_t::array:
            return "an array";
        case Value::value_t::string:
            return "a string";
        case Value::value_t::boolean:
            return "a boolean";
        case Value::value_t::null:
            return "null";
        case Value::value_t::discarded:
            return "nothing";
        default:
            return "a number";
    }
}

}  // namespace quorin::admin
