#pragma once

#include "data/MeasurementFile.h"
#include "window/Reports.h"

#include <cstddef>
#include <string>

// Every line the program says on the console, in one place: on standard
// output, as plain lines, with the file named as it was given. Only the
// program's start-up prints; the layers below return what happened.
class Console final : public Reports {
public:
    // `file` as the user named it; standard input ("-") is called so.
    explicit Console(const std::string& file) : file(display_name(file)) {}
    // How messages and the caption name `file`.
    [[nodiscard]] static std::string display_name(const std::string& file);

    // Writes `text` on standard output and makes sure it got there, as -h and
    // --version must: 0, or 1 after saying "tavo: write error: REASON" on
    // standard error (a full disk, a closed pipe).
    [[nodiscard]] static int print_all(const std::string& text);

    // "Tavo 2-build-unknown" and the notice, at the start of the window.
    void banner();
    void goodbye();
    // These three say "Too many open files" for the reason where the process
    // is at its limit of descriptors (app/descriptors.h), whatever failed.
    void read_failed();
    // "Cannot read FILE: not a text file", or the library's reason.
    void refused(const Refusal& why);
    // A set-up failure: its line, and SDL's reason on standard error.
    enum class Setup { sdl, ttf, window };
    void setup_failed(Setup what, const std::string& reason);
    void font_failed(const std::string& font);
    // The columns asked for (--columns) do not fit the file: a usage error on
    // standard error naming the columns there are, and the usage.
    void bad_columns(const ColumnError& error, const TableLayout& layout);

    // The reading and the pictures, in the window and with --png.
    void stopped(const ReadStop& stop) override;
    void no_samples() override;
    void saved(const SavedPicture& picture) override;
    void measured(const std::vector<std::string>& lines) override;
    std::string notice(const ReadStop& stop, std::size_t samples,
                       const std::string& note) const override;

    // "Stopped reading " + file + " at line " + N + ": " + reason, and in a
    // table ' (column C: "TEXT")', control characters in TEXT shown as '?';
    // "" for none.
    [[nodiscard]] static std::string stop_line(const ReadStop& stop, const std::string& file);
    // "No samples in " + file.
    [[nodiscard]] static std::string no_samples_line(const std::string& file);

private:
    std::string file;
};
