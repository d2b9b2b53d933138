#include "window/key_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// A name and what it does, as a document or the table gives it.
using Entries = std::set<std::pair<std::string, std::string>>;

template <typename Binding> Entries entries_of(const std::vector<Binding>& bindings) {
    Entries e;
    for (const Binding& b : bindings) e.insert({b.name, b.description});
    return e;
}

std::string read_source(const std::string& name) {
    std::ifstream in(std::string(TAVO_SOURCE_DIR) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// "r, Home" as the names it lists.
std::vector<std::string> names_in(const std::string& list) {
    std::vector<std::string> names;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = list.find(", ", from);
        names.push_back(list.substr(from, comma - from));
        if (comma == std::string::npos) return names;
        from = comma + 2;
    }
}

// The rows of README.md's table whose header's first cell is `heading`:
// every name in a row's first cell, with the second cell.
Entries readme_table(const std::string& heading) {
    Entries e;
    bool in_table = false;
    for (const std::string& line : lines_of(read_source("README.md"))) {
        if (line.rfind("| " + heading + " |", 0) == 0) {
            in_table = true;
            continue;
        }
        if (!in_table) continue;
        if (line.rfind("|---", 0) == 0) continue;
        if (line.empty() || line[0] != '|') break;
        const std::size_t bar = line.find('|', 1);
        const std::size_t end = line.find('|', bar + 1);
        if (bar == std::string::npos || end == std::string::npos) {
            ADD_FAILURE() << "not a row of two cells: " << line;
            continue;
        }
        const std::string names = trimmed(line.substr(1, bar - 1));
        const std::string what = trimmed(line.substr(bar + 1, end - bar - 1));
        for (const std::string& name : names_in(names)) e.insert({name, what});
    }
    EXPECT_TRUE(in_table) << "README.md has no table headed " << heading;
    return e;
}

// The words of a roff request after its name, quotes grouping words; \- is -.
std::vector<std::string> roff_arguments(const std::string& line) {
    std::vector<std::string> args;
    std::string word;
    bool quoted = false, any = false;
    for (std::size_t i = line.find(' '); i != std::string::npos && i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\\' && i + 1 < line.size() && line[i + 1] == '-') {
            word += '-';
            ++i;
            any = true;
        } else if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any) args.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) args.push_back(word);
    return args;
}

// The tagged paragraphs of the manual page's section `section`: the names in
// each tag (.B NAME, or .BR NAME ", " NAME ...) with the paragraph's first
// sentence, turned back into the table's words (lower-case start, no full stop).
Entries manual_section(const std::string& section) {
    Entries e;
    const std::vector<std::string> lines = lines_of(read_source("docs/tavo.1"));
    std::size_t i = 0;
    while (i < lines.size() && lines[i] != ".SH " + section) ++i;
    EXPECT_LT(i, lines.size()) << "the manual page has no section " << section;
    for (++i; i < lines.size() && lines[i].rfind(".SH ", 0) != 0; ++i) {
        if (lines[i] != ".TP" || i + 1 >= lines.size()) continue;
        const std::string tag = lines[++i];
        std::vector<std::string> names;
        const std::vector<std::string> args = roff_arguments(tag);
        if (tag.rfind(".B ", 0) == 0) {
            std::string name;
            for (const std::string& a : args) name += (name.empty() ? "" : " ") + a;
            names.push_back(name);
        } else if (tag.rfind(".BR ", 0) == 0) {
            // Bold names between roman separators.
            for (std::size_t k = 0; k < args.size(); ++k) {
                if (k % 2 == 0)
                    names.push_back(args[k]);
                else
                    EXPECT_EQ(args[k], ", ") << tag;
            }
        } else {
            ADD_FAILURE() << "a tag that is no .B or .BR: " << tag;
            continue;
        }
        // The text up to the next request; its first sentence is the description.
        std::string text;
        while (i + 1 < lines.size() && lines[i + 1][0] != '.') text += " " + lines[++i];
        text = trimmed(text);
        const std::size_t stop = text.find(". ");
        std::string what = text.substr(0, stop == std::string::npos ? text.size() : stop + 1);
        EXPECT_TRUE(!what.empty() && what.back() == '.' && std::isupper(what[0])) << what;
        if (!what.empty() && what.back() == '.') what.pop_back();
        if (!what.empty()) what[0] = static_cast<char>(std::tolower(what[0]));
        for (const std::string& name : names) e.insert({name, what});
    }
    return e;
}

// The four places that list the keys cannot drift: what the window does
// (Input reads this table), --help (printed from it), README.md and the
// manual page name every key and mouse action with its description, and
// nothing else.
TEST(KeyTable, TheDocumentsListEveryBindingWithItsDescriptionAndNoOther) {
    const Entries keys = entries_of(key_bindings()), mouse = entries_of(mouse_bindings());
    EXPECT_EQ(readme_table("Key"), keys);
    EXPECT_EQ(readme_table("Mouse"), mouse);
    EXPECT_EQ(manual_section("KEYS"), keys);
    EXPECT_EQ(manual_section("MOUSE"), mouse);
}

TEST(KeyTable, EachInputHasOneBindingAndModifiersFallBackToNone) {
    std::set<std::pair<SDLKey, Held>> keys;
    std::set<std::string> names;
    for (const KeyBinding& b : key_bindings()) {
        EXPECT_TRUE(keys.insert({b.key, b.held}).second) << b.name << " is bound twice";
        EXPECT_TRUE(names.insert(b.name).second) << b.name;
        EXPECT_EQ(key_binding(b.key, b.held), &b) << b.name;
    }
    std::set<std::pair<MouseInput, Held>> inputs;
    for (const MouseBinding& b : mouse_bindings()) {
        EXPECT_TRUE(inputs.insert({b.input, b.held}).second) << b.name << " is bound twice";
        EXPECT_TRUE(names.insert(b.name).second) << b.name;
        EXPECT_EQ(mouse_binding(b.input, b.held), &b) << b.name;
    }
    // Shift+a is a, but Shift+wheel is its own.
    ASSERT_NE(key_binding(SDLK_a, Held::shift), nullptr);
    EXPECT_EQ(key_binding(SDLK_a, Held::shift), key_binding(SDLK_a, Held::none));
    ASSERT_NE(mouse_binding(MouseInput::wheel, Held::shift), nullptr);
    EXPECT_EQ(mouse_binding(MouseInput::wheel, Held::shift)->command, MouseCommand::zoom_value);
    EXPECT_EQ(mouse_binding(MouseInput::wheel, Held::none)->command, MouseCommand::zoom_time);
    EXPECT_EQ(mouse_binding(MouseInput::left_drag, Held::shift)->command,
              MouseCommand::place_cursors);
    EXPECT_EQ(mouse_binding(MouseInput::right_drag, Held::shift)->command,
              MouseCommand::zoom_to_box);
    EXPECT_EQ(key_binding(SDLK_x, Held::none), nullptr);
    EXPECT_EQ(key_binding(SDLK_LSHIFT, Held::shift), nullptr);
}

TEST(KeyTable, HelpLinesJoinNeighboursOfOneDescription) {
    const std::vector<HelpLine> lines = key_help();
    std::map<std::string, std::string> by_names;
    std::size_t bindings = 0;
    for (const HelpLine& l : lines) {
        by_names[l.names] = l.description;
        bindings += names_in(l.names).size();
    }
    EXPECT_EQ(bindings, key_bindings().size());
    EXPECT_EQ(by_names.at("r, Home"), "show the whole file again");
    EXPECT_EQ(by_names.at("+, =, keypad +"), "zoom the time span in about the middle");
    EXPECT_EQ(by_names.at("a"), "show or hide the first graph");
    EXPECT_EQ(mouse_help().size(), mouse_bindings().size());
}

} // namespace
