#include "src/library/names.h"

#include <string>

#include "tree/path.h"

namespace quorin {

Status checkName(NameKind kind, std::string_view name) {
    const char* what = kind == NameKind::Script ? "script" : "category";
    if (name.empty()) return Status::InvalidArgument(std::string("The ") + what + " needs a name.");
    if (name.find('/') != std::string_view::npos) {
        return Status::InvalidArgument(std::string("A ") + what +
                                       " name cannot contain \"/\". Please choose another name.");
    }
    const Status key = validateKey(name);
    if (key.ok()) return key;
    // The store's reason, without its quoting of the key: "keys must not contain ...".
    const std::string& m = key.message();
    const auto colon = m.rfind(": ");
    std::string why = colon == std::string::npos ? m : m.substr(colon + 2);
    if (why.rfind("keys ", 0) == 0) why = why.substr(5);
    return Status::InvalidArgument(std::string("A ") + what + " name " + why +
                                   ". Please choose another name.");
}

}  // namespace quorin
