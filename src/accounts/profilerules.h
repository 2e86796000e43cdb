#pragma once
// The rules of one's own profile that need no screen: which fields the settings screen edits,
// the site word each link must contain, and the one update that saves what was typed. Plain
// C++; any thread.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tree/snapshot.h"
#include "tree/value.h"

namespace quorin::profile {

// The fields of users/<uid> that the settings screen edits, in the order they are written.
// A link (the demo reel and the five social links) is written only when it names its site:
// its text contains one of the site words, letter case as typed; an emptied link is written
// empty, which removes it from the profile.
struct EditedField {
    std::string_view key;
    std::vector<std::string_view> siteWords;  // empty: any text is written
};
const std::vector<EditedField>& editedFields();

// Whether `text` may be saved as field `key`: any text of a plain field, an empty link, or a
// link that contains its site word.
bool accepted(std::string_view key, std::string_view text);

// The saving of a profile: the update of every accepted field of `typed` (by key; a field
// missing from `typed` is left out), and the keys of the links that were refused, in order.
struct Save {
    UpdateMap updates;
    std::vector<std::string> refused;
};
Save saveOf(std::string_view uid, const std::map<std::string, std::string>& typed);

// What the settings screen shows of a user record: the edited fields' texts, "username" and
// the counters "scripts", "likes", "followers" and "score" (0 when missing). Empty when the
// record names no user (missing, or without a username).
std::map<std::string, std::string> formOf(const Snapshot& record);

// The video site a demo reel address names ("YouTube", "Vimeo"), or "" for neither.
std::string videoSite(std::string_view address);

}  // namespace quorin::profile
