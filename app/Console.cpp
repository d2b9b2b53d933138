/*
 * Turns the outcomes of start-up, reading and saving into lines of text and prints them. The
 * members name the input by `file`, which the constructor has already passed through display_name.
 * stop_line and no_samples_line only build strings, so stopped and no_samples print the same words
 * that notice returns to its caller. Usage errors, write errors and SDL's reason go to standard
 * error, the other lines to standard output.
 */
#include "app/Console.h"

#include "app/Options.h"
#include "app/descriptors.h"
#include "data/column_names.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

// Only the exact text "-" is replaced; a path such as "./-" stays as given.
std::string Console::display_name(const std::string& file) {
    return file == "-" ? "standard input" : file;
}

void Console::bad_columns(const ColumnError& error, const TableLayout& layout) {
    std::string what;
    switch (error.reason) {
    case ColumnError::Reason::no_such_column:
        what = "no column '" + error.asked + "' in " + file;
        break;
    case ColumnError::Reason::time_column:
        what = "column '" + error.asked + "' is the time, not a channel";
        break;
    case ColumnError::Reason::chosen_twice:
        what = "column '" + error.asked + "' chosen for both channels";
        break;
    case ColumnError::Reason::named_twice:
        what = "column name '" + error.asked + "' is ambiguous: columns ";
        // The stored positions count from 0 and are shown from 1: {0, 2, 4} becomes "1, 3 and 5",
        // and {0, 2} becomes "1 and 3".
        for (std::size_t i = 0; i < error.columns.size(); ++i)
            what += (i == 0                          ? ""
                     : i + 1 == error.columns.size() ? " and "
                                                     : ", ") +
                    std::to_string(error.columns[i] + 1);
        break;
    case ColumnError::Reason::other_rate:
        what = "column '" + error.asked + "' has another sample rate than the first channel";
        break;
    }
    std::string columns;
    for (const std::string& label : layout.column_labels())
        columns += (columns.empty() ? "" : ", ") + label;
    // No line feed is added after the usage, since usage_text() ends with its own.
    std::cerr << command_name << ": " << what << "; its columns: " << columns << "\n"
              << usage_text();
}

int Console::print_all(const std::string& text) {
    // std::cout writes through stdout's buffer (synchronised with stdio), so
    // flushing that is what finds a failed write, and errno says why.
    std::cout << text;
    // Cleared so that an old value is not reported as the reason for this failure; if the flush
    // then sets none, EIO stands in.
    errno = 0;
    // fflush reports on what was still in the buffer, ferror also remembers a write that failed
    // earlier, and good() covers the C++ stream's own state.
    const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout) && std::cout.good();
    if (written) return 0;
    // Kept before the calls below, which may change errno.
    const int why = errno != 0 ? errno : EIO;
    // Both error states stick until cleared; left set, they would make a later call fail here even
    // when its own text got out.
    std::clearerr(stdout);
    std::cout.clear();
    std::cerr << command_name << ": write error: " << std::strerror(why) << std::endl;
    return 1;
}

void Console::banner() {
    std::cout << version_line() << std::endl;
    std::cout
        << "Plots a two-channel measurement file. Keys: a and b show or hide a graph, h lists "
           "every key, q quits."
        << std::endl;
}

void Console::goodbye() {
    std::cout << "Goodbye!" << std::endl;
}

void Console::read_failed() {
    // A non-zero result serves as an errno value for strerror and replaces the general line; zero
    // leads to the else branch.
    if (const int short_of = descriptors_short())
        std::cout << "Cannot read " << file << ": " << std::strerror(short_of) << std::endl;
    else
        std::cout << "Failed to read: " << file << "!" << std::endl;
}

void Console::refused(const Refusal& why) {
    // Only these two reasons have wording of their own; any other shows `why.detail` unchanged.
    const std::string reason = why.reason == Refusal::Reason::not_text ? "not a text file"
                               : why.reason == Refusal::Reason::utf16
                                   ? "a UTF-16 text, which is not read; save it as UTF-8"
                                   : why.detail;
    std::cout << "Cannot read " << file << ": " << reason << std::endl;
}

void Console::setup_failed(Setup what, const std::string& reason) {
    switch (what) {
    case Setup::sdl:
        std::cout << "Failed to setup SDL!" << std::endl;
        break;
    case Setup::ttf:
        std::cout << "Failed to setup SDL_ttf!" << std::endl;
        break;
    case Setup::window:
        std::cout << "Failed to setup SDL window!" << std::endl;
        break;
    }
    // A shortage of descriptors takes precedence over the reason passed in, so `reason` is printed
    // only when this is zero.
    const int short_of = descriptors_short();
    std::cerr << "SDL: " << (short_of ? std::strerror(short_of) : reason) << std::endl;
}

void Console::font_failed(const std::string& font) {
    if (const int short_of = descriptors_short())
        std::cout << "Failed to open font: " << std::strerror(short_of) << std::endl;
    else
        std::cout << "Failed to open font: " << font << "!" << std::endl;
}

void Console::stopped(const ReadStop& stop) {
    // Empty when the reading met no stop, and then nothing is printed, not even a blank line.
    const std::string line = stop_line(stop, file);
    if (!line.empty()) std::cout << line << std::endl;
}

void Console::no_samples() {
    std::cout << no_samples_line(file) << std::endl;
}

void Console::saved(const SavedPicture& picture) {
    // An empty `error` is the sign of success, so a failure has to arrive with some text to be
    // reported as one.
    if (picture.error.empty())
        std::cout << "Saved " << picture.name << std::endl;
    else
        std::cout << "Failed to save " << picture.name << ": " << picture.error << std::endl;
}

// The lines end in '\n' and are flushed once at the end, rather than once for each line.
void Console::measured(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) std::cout << line << '\n';
    std::cout << std::flush;
}

// Static, so the name comes as a parameter and is used as it stands; callers with a raw "-" need
// display_name first.
std::string Console::stop_line(const ReadStop& stop, const std::string& filename) {
    const char* reason = "";
    switch (stop.reason) {
    // Leaves before any text is built; stopped and notice both test for this empty string.
    case ReadStop::Reason::none:
        return "";
    case ReadStop::Reason::not_a_number:
        reason = "not a number";
        break;
    case ReadStop::Reason::out_of_range:
        reason = "number out of range";
        break;
    case ReadStop::Reason::incomplete_sample:
        reason = "incomplete sample";
        break;
    case ReadStop::Reason::out_of_memory:
        reason = "out of memory";
        break;
    case ReadStop::Reason::line_too_long:
        reason = "line too long";
        break;
    case ReadStop::Reason::new_table:
        reason = "another table begins";
        break;
    }
    std::string line =
        "Stopped reading " + filename + " at line " + std::to_string(stop.line) + ": " + reason;
    if (stop.column > 0) {
        // Control characters would move the console's cursor or ring it,
        // and bytes that are no UTF-8 show as garbage.
        const std::string text = printable_text(stop.text);
        line += " (column " + std::to_string(stop.column) + ": \"" + text + "\")";
    }
    return line;
}

std::string Console::no_samples_line(const std::string& filename) {
    return "No samples in " + filename;
}

std::string Console::notice(const ReadStop& stop, std::size_t samples,
                            const std::string& note) const {
    // The order sets the priority: a stop hides both other messages, so a file that stops before
    // its first sample shows the stop, not "No samples", and `note` appears only when samples were
    // read to the end.
    const std::string stopped = stop_line(stop, file);
    if (!stopped.empty()) return stopped;
    return samples == 0 ? no_samples_line(file) : note;
}
