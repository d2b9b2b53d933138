/*
 * Turns outcomes handed in by callers into console lines; the only state is the file's display
 * name, so the calls need no set order. A bad column choice goes wholly to standard error, a
 * set-up failure is split between both streams, and the rest goes to standard output. Lines ended
 * with std::endl are flushed at once, so they show even if the program then waits or ends.
 */
#include "app/Console.h"

#include "app/Options.h"

#include <iostream>

// Only exactly "-" is replaced; a path such as "./-" stays as given.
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
    }
    // A separator goes in only once something is collected: labels time and CH1 become "time,
    // CH1".
    std::string columns;
    for (const std::string& label : layout.column_labels())
        columns += (columns.empty() ? "" : ", ") + label;
    std::cerr << command_name << ": " << what << "; its columns: " << columns << "\n"
              << usage_text();
}

void Console::banner() {
    std::cout << version_line() << std::endl;
    std::cout
        << "Plots a two-channel measurement file. Keys: a and b show or hide a graph, q quits."
        << std::endl;
}

void Console::goodbye() {
    std::cout << "Goodbye!" << std::endl;
}

void Console::read_failed() {
    std::cout << "Failed to read: " << file << "!" << std::endl;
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
    std::cerr << "SDL: " << reason << std::endl;
}

void Console::font_failed(const std::string& font) {
    std::cout << "Failed to open font: " << font << "!" << std::endl;
}

void Console::stopped(const ReadStop& stop) {
    // An empty message means there is nothing to report, so not even a blank line is printed.
    const std::string line = stop_message(stop, file);
    if (!line.empty()) std::cout << line << std::endl;
}

void Console::no_samples() {
    std::cout << no_samples_message(file) << std::endl;
}

void Console::saved(const SavedPicture& picture) {
    // The empty error string is what marks success.
    if (picture.error.empty())
        std::cout << "Saved " << picture.name << std::endl;
    else
        std::cout << "Failed to save " << picture.name << ": " << picture.error << std::endl;
}
