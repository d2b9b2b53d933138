#pragma once

#include "data/MeasurementFile.h"
#include "window/Reports.h"

#include <string>

// Every line the program says on the console, in one place: on standard
// output, as plain lines, with the file named as it was given. Only the
// program's start-up prints; the layers below return what happened.
class Console final : public Reports {
public:
    explicit Console(std::string file) : file(std::move(file)) {}

    // "Tavo 2-build-unknown" and the notice, at the start of the window.
    void banner();
    void goodbye();
    void read_failed();
    // A set-up failure: its line, and SDL's reason on standard error.
    enum class Setup { sdl, ttf, window };
    void setup_failed(Setup what, const std::string& reason);
    void font_failed(const std::string& font);

    // The reading and the pictures, in the window and with --png.
    void stopped(const ReadStop& stop) override;
    void no_samples() override;
    void saved(const SavedPicture& picture) override;

private:
    std::string file;
};
