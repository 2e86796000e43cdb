#pragma once
// ScriptData is the script record that Maya sends to the app: six strings, read from a JSON
// object with exactly these member names. A plain value, safe to copy between threads; the
// functions are pure and callable from any thread.

#include <string>
#include <string_view>

#include "tree/status.h"

namespace quorin {

struct ScriptData {
    std::string name;         // becomes the script's name in the library
    std::string icon;         // a PNG image as Base64 text
    std::string language;     // the word the library stores as the script's "type"
    std::string command;      // the script text
    std::string software;     // the program the script is for
    std::string description;  // free text

    // Reads the first complete JSON value of `json`, which must be an object; text after it
    // is ignored. A member named like a field sets it when it is a string; a missing member
    // or null leaves the field empty; members with other names are ignored. Fails with
    // InvalidArgument, naming the fault, when the text is not JSON, not an object, or one of
    // the six members holds a number, a boolean, an array or an object.
    static Result<ScriptData> CreateFromJSON(std::string_view json);

    // The compact JSON object of the six members in the order above. Invalid UTF-8 in a
    // field is written as U+FFFD.
    std::string toJSON() const;

    // What the Maya side writes to send this script: toJSON() followed by the end marker.
    // An end marker inside a field is written with its first "_" as the JSON escape \u005f,
    // so the message cannot end early; a JSON reader gets the field back unchanged.
    std::string frame() const;

    friend bool operator==(const ScriptData&, const ScriptData&) = default;
};

}  // namespace quorin
