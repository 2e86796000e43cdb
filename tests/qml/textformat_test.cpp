// Every text element of the screens says how its text is read. Qt reads a text left at its
// default (AutoText) as rich text as soon as it looks like markup, so a stored, received or
// typed text holding <img src=http://...> would make the app fetch that address, and <br> or
// <font> would shape it. This test walks every .qml file of src/qml and fails on:
//   - a Text, Label, TextEdit or TextArea that does not set textFormat itself;
//   - a textFormat other than PlainText, unless the element is on kRichTextAllowed (our own
//     fixed texts, never data);
//   - a stock control that draws its text with the style's default content item (which reads
//     AutoText): a Button, Switch, CheckBox, ... without its own contentItem, a ComboBox
//     without its own delegate, an attached ToolTip.
// TextField and TextInput only ever show plain text and need nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace quorin {
namespace {

// Elements that show our own fixed rich text, as "<File>.qml:<name>" where the name is the
// element's objectName, or the name of the inline component it defines.
const std::set<std::string, std::less<>> kRichTextAllowed{
    "TutorialPanel.qml:Page",  // the tour's pages: bold titles and line breaks, fixed texts
};

// Types whose text follows their textFormat.
const std::set<std::string, std::less<>> kFormattedTextTypes{"Text", "Label", "TextEdit",
                                                             "TextArea"};
// Stock controls whose style draws `text` with a content item left at AutoText.
const std::set<std::string, std::less<>> kStockTextControls{
    "Button",      "RoundButton",    "ToolButton",   "CheckBox",    "RadioButton",
    "Switch",      "ItemDelegate",   "MenuItem",     "TabButton",   "DelayButton",
    "SwitchDelegate", "CheckDelegate", "RadioDelegate", "ToolTip", "SwipeDelegate"};

// The file with comments blanked and string contents replaced by spaces, so that braces and
// names inside them are not read as code; offsets and lines stay those of the file.
std::string codeOnly(const std::string& s) {
    std::string out = s;
    size_t i = 0;
    while (i < s.size()) {
        if (s.compare(i, 2, "//") == 0) {
            while (i < s.size() && s[i] != '\n') out[i++] = ' ';
        } else if (s.compare(i, 2, "/*") == 0) {
            const size_t end = std::min(s.size(), s.find("*/", i + 2) == std::string::npos
                                                      ? s.size()
                                                      : s.find("*/", i + 2) + 2);
            for (; i < end; ++i)
                if (out[i] != '\n') out[i] = ' ';
        } else if (s[i] == '"' || s[i] == '\'' || s[i] == '`') {
            const char quote = s[i++];
            while (i < s.size() && s[i] != quote) {
                if (s[i] == '\\' && i + 1 < s.size()) out[i++] = ' ';
                if (out[i] != '\n') out[i] = ' ';
                ++i;
            }
            ++i;
        } else {
            ++i;
        }
    }
    return out;
}

size_t lineOf(const std::string& s, size_t offset) {
    return 1 + size_t(std::count(s.begin(), s.begin() + std::ptrdiff_t(offset), '\n'));
}

// The offset just past the brace that closes the one at `open`.
size_t blockEnd(const std::string& code, size_t open) {
    int depth = 0;
    for (size_t i = open; i < code.size(); ++i) {
        if (code[i] == '{') ++depth;
        if (code[i] == '}' && --depth == 0) return i + 1;
    }
    return code.size();
}

// The block's own text, with its nested blocks blanked: what the element itself sets.
std::string ownLevel(const std::string& code, size_t open, size_t end) {
    std::string own;
    int depth = 0;
    for (size_t i = open; i < end; ++i) {
        const char c = code[i];
        if (c == '{') ++depth;
        own += depth <= 1 ? c : (c == '\n' ? '\n' : ' ');
        if (c == '}') --depth;
    }
    return own;
}

// What one element sets at its own level, read from its block: `name: value` up to the end
// of the line or a ';'.
std::string property(const std::string& own, const std::string& name) {
    const std::regex re("(^|[\\s;{])" + name + "\\s*:\\s*([^;\\n}]*)");
    std::smatch m;
    if (!std::regex_search(own, m, re)) return {};
    std::string v = m[2].str();
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.pop_back();
    return v;
}

bool hasProperty(const std::string& own, const std::string& name) {
    return std::regex_search(own, std::regex("(^|[\\s;{])" + name + "\\s*:"));
}

// The faults of one file's text, one line each ("File.qml:12: ...").
std::vector<std::string> textFormatFaults(const std::string& fileName, const std::string& text) {
    std::vector<std::string> faults;
    const std::string code = codeOnly(text);
    // A type name opening an object: "Text {", "contentItem: Text {", "component Page: Text {".
    static const std::regex object(
        R"((component\s+([A-Z]\w*)\s*:\s*)?(^|[^\w.])((?:[A-Z]\w*\.)*([A-Z]\w*))\s*\{)");
    for (auto it = std::sregex_iterator(code.begin(), code.end(), object);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        const std::string type = m[5].str();
        const size_t open = size_t(m.position(0) + m.length(0) - 1);
        const size_t end = blockEnd(code, open);
        const std::string own = ownLevel(code, open, end);
        const std::string where = fileName + ":" + std::to_string(lineOf(text, open)) + ": ";
        // The element's name: the inline component it defines, or its objectName (read from
        // the file itself, since strings are blanked in `code`).
        std::string name = m[2].str();
        if (name.empty()) {
            const std::string ownText = ownLevel(text, open, end);
            std::smatch n;
            if (std::regex_search(ownText, n, std::regex(R"(objectName\s*:\s*"([^"]*)\")")))
                name = n[1].str();
        }
        if (kFormattedTextTypes.contains(type)) {
            const std::string format = property(own, "textFormat");
            if (format.empty()) {
                faults.push_back(where + type + " sets no textFormat (Text.PlainText for data)");
            } else if (format != "Text.PlainText" && format != "TextEdit.PlainText" &&
                       !kRichTextAllowed.contains(fileName + ":" + name)) {
                faults.push_back(where + type + " reads its text as " + format +
                                 ", and is not on the list of our own rich texts");
            }
        } else if (kStockTextControls.contains(type) && !hasProperty(own, "contentItem")) {
            faults.push_back(where + type +
                             " draws its text with the style's own content item; give it a "
                             "contentItem Text with textFormat: Text.PlainText");
        } else if (type == "ComboBox" && !hasProperty(own, "delegate")) {
            faults.push_back(where +
                             "ComboBox lists its choices with the style's own delegate; use "
                             "AppComboBox");
        }
    }
    static const std::regex attachedToolTip(R"((^|[^\w.])ToolTip\.text\s*:)");
    for (auto it = std::sregex_iterator(code.begin(), code.end(), attachedToolTip);
         it != std::sregex_iterator(); ++it)
        faults.push_back(fileName + ":" + std::to_string(lineOf(text, size_t(it->position(0)))) +
                         ": the attached ToolTip reads its text as AutoText");
    return faults;
}

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(TextFormat, EveryTextOfTheScreensSaysHowItIsRead) {
    const std::filesystem::path root = std::filesystem::path(QUORIN_SOURCE_DIR) / "src/qml";
    std::vector<std::string> faults;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".qml") continue;
        ++files;
        const auto f = textFormatFaults(entry.path().filename().string(), readFile(entry.path()));
        faults.insert(faults.end(), f.begin(), f.end());
    }
    ASSERT_GT(files, 0) << "no .qml files under " << root;
    std::string all;
    for (const auto& f : faults) all += f + "\n";
    EXPECT_TRUE(faults.empty()) << all;
}

// The walk itself, on small files: what it must catch and what it must let pass.
TEST(TextFormat, TheWalkCatchesWhatItMust) {
    struct Case {
        const char* what;
        const char* qml;
        size_t faults;
    };
    const std::array<Case, 13> cases{{
        {"plain text", "Text { text: a; textFormat: Text.PlainText }", 0},
        {"no textFormat", "Item {\n  Text { text: a }\n}", 1},
        {"only a child sets it", "Label { text: a\n  Text { textFormat: Text.PlainText } }", 1},
        {"only a comment sets it", "Text { text: a // textFormat: Text.PlainText\n}", 1},
        {"only a string sets it", "Text { text: \"textFormat: Text.PlainText\" }", 1},
        {"a brace in a string", "Text { text: \"}\"; textFormat: Text.PlainText }", 0},
        {"rich text not allowed", "Text { objectName: \"x\"; textFormat: Text.RichText }", 1},
        {"a content item", "Button { contentItem: Text { text: t } }", 1},
        {"a stock button", "Button { text: t }", 1},
        {"a button with its own content",
         "Button { contentItem: Text { textFormat: Text.PlainText } }", 0},
        {"a stock combo box", "ComboBox { model: m }", 1},
        {"an attached tool tip", "Item { ToolTip.text: t }", 1},
        {"a text area and a field", "TextArea { textFormat: TextEdit.PlainText }\nTextField {}",
         0},
    }};
    for (const Case& c : cases) {
        const auto f = textFormatFaults("Case.qml", c.qml);
        EXPECT_EQ(f.size(), c.faults) << c.what << ": " << (f.empty() ? "" : f.front());
    }
    EXPECT_TRUE(textFormatFaults("TutorialPanel.qml",
                                 "component Page: Text { textFormat: Text.StyledText }")
                    .empty())
        << "the allowed rich text";
}

}  // namespace
}  // namespace quorin
