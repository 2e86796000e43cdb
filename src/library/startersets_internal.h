#pragma once
// The files of the starter sets as the build embeds them (starter/embed.cmake writes the
// table): each under its path relative to starter/, with its bytes. For startersets.cpp and
// its tests only.

#include <string_view>
#include <vector>

namespace quorin::starter {

struct EmbeddedFile {
    std::string_view path;   // "default/centre_pivot.mel"
    std::string_view bytes;  // the file's content, unchanged
};

const std::vector<EmbeddedFile>& embeddedFiles();

}  // namespace quorin::starter
