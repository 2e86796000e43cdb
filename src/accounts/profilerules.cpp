/*
 * Decides which profile fields can be edited, which texts they accept and how a stored record
 * becomes the texts of a form. The table in editedFields() drives accepted(), saveOf() and
 * formOf(), so a field added there is checked, written and read without changing them.
 */
#include "src/accounts/profilerules.h"

#include <algorithm>

#include "layout/paths.h"

namespace quorin::profile {

const std::vector<EditedField>& editedFields() {
    static const std::vector<EditedField> fields{
        {"video", {"youtube", "vimeo"}},
        {"title", {}},
        {"description", {}},
        {"facebook", {"facebook"}},
        {"linkedin", {"linkedin"}},
        {"youtube", {"youtube"}},
        {"vimeo", {"vimeo"}},
        {"twitter", {"twitter"}},
        {"company", {}},
    };
    return fields;
}

bool accepted(std::string_view key, std::string_view text) {
    const auto& fields = editedFields();
    const auto f = std::find_if(fields.begin(), fields.end(),
                                [&](const EditedField& e) { return e.key == key; });
    if (f == fields.end()) return false;
    if (f->siteWords.empty() || text.empty()) return true;
    // For "video", the text "vimeo/12" passes by the second word, while "Vimeo/12" matches
    // neither.
    return std::any_of(f->siteWords.begin(), f->siteWords.end(),
                       [&](std::string_view w) { return text.find(w) != std::string_view::npos; });
}

Save saveOf(std::string_view uid, const std::map<std::string, std::string>& typed) {
    Save save;
    for (const EditedField& f : editedFields()) {
        const auto it = typed.find(std::string(f.key));
        if (it == typed.end()) continue;
        if (accepted(f.key, it->second))
            save.updates.emplace_back(layout::key(layout::userField(uid, f.key)), it->second);
        else
            save.refused.emplace_back(f.key);
    }
    return save;
}

std::map<std::string, std::string> formOf(const Snapshot& record) {
    std::map<std::string, std::string> form;
    // The username marks a usable record: without it the form stays empty, which
    // ProfileEditor::load() treats like a failed read.
    if (!record.exists() || !record.value().is_object() || !record.hasChild("username"))
        return form;
    form["username"] = record.child("username").text();
    for (const EditedField& f : editedFields())
        form[std::string(f.key)] = record.child(f.key).text();
    // The counters are for display: they are not in editedFields(), so saveOf() does not write
    // them.
    for (const char* counter : {"scripts", "likes", "followers", "score"})
        form[counter] = record.hasChild(counter) ? record.child(counter).text() : "0";
    return form;
}

std::string videoSite(std::string_view address) {
    // Tested first, so an address containing both words gives "YouTube".
    if (address.find("youtube") != std::string_view::npos) return "YouTube";
    if (address.find("vimeo") != std::string_view::npos) return "Vimeo";
    return {};
}

}  // namespace quorin::profile
