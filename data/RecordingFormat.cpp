/*
 * Recognises a binary recording by its first bytes, gives the two library readers one common
 * interface, and settles which two of the signals are shown. detect asks each library in turn and
 * wraps the one that accepts in RecordingOf, which forwards open, read and signals to it. describe
 * turns the signals into the columns of a table layout and resolves the user's choice to 0-based
 * column numbers; read passes such a pair on to the library.
 */
#include "data/RecordingFormat.h"

#include "data/Biosignal.h"
#include "data/SoundFile.h"

#include <algorithm>
#include <cctype>

namespace {

// One of the libraries' readers behind the common face.
template <class Library, Description::Format kind>
class RecordingOf final : public RecordingFormat {
public:
    bool open(int fd, std::string& why_not) override { return file.open(fd, why_not); }
    ReadStop read(Samples& store, const Description& shown, const std::atomic<bool>& cancel,
                  std::atomic<std::uint64_t>& bytes_done) override {
        return file.read(store, shown.first_column, shown.second_column, cancel, bytes_done);
    }

protected:
    Description::Format format() const override { return kind; }
    const std::vector<SignalInfo>& signals() const override { return file.signals(); }
    bool same_rate(int a, int b) const override {
        // Decided at compile time: the call to the library's own same_rate is compiled for
        // biosignals only, so SoundFile needs no such member.
        if constexpr (kind == Description::Format::biosignal) {
            return file.same_rate(a, b);
        } else {
            return a >= 0 && b >= 0; // the channels of a sound file share its rate
        }
    }

private:
    Library file;
};

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts matter: std::tolower is undefined for negative char values.
bool same_label(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::unique_ptr<RecordingFormat> RecordingFormat::detect(std::string_view start) {
    if (Biosignal::detect(start))
        return std::make_unique<RecordingOf<Biosignal, Description::Format::biosignal>>();
    if (SoundFile::detect(start))
        return std::make_unique<RecordingOf<SoundFile, Description::Format::sound>>();
    return nullptr;
}

// On an error it returns early, with names and units filled in but no columns set.
DetectedLayout RecordingFormat::describe(const ColumnChoice& choice) const {
    DetectedLayout d;
    TableLayout& t = d.layout;
    const std::vector<SignalInfo>& all = signals();
    t.format = format();
    t.columns = static_cast<int>(all.size());
    for (const SignalInfo& s : all) {
        t.names.push_back(s.label);
        t.units.push_back(s.unit);
    }
    t.time_column = -1; // times come from the sample rate, in seconds
    t.time_format = TimeFormat::number;
    // A signal by its number from 1, or by its label, as written or else in
    // any case; -1 for none.
    const auto signal_named = [&](const std::string& asked) {
        // Digits alone are taken as a number, even if a label reads the same. Of 4 signals, "4"
        // gives index 3; "0" and "5" give -1, as does anything over 9 digits, which becomes 0
        // here.
        if (!asked.empty() &&
            std::all_of(asked.begin(), asked.end(), [](char c) { return is_decimal_digit(c); })) {
            const long long n = asked.size() <= 9 ? std::stoll(asked) : 0;
            return n >= 1 && n <= t.columns ? static_cast<int>(n - 1) : -1;
        }
        // All labels are tried as written before case is ignored: with "ecg" and "ECG", asking for
        // "ECG" gives 1, not 0.
        for (int c = 0; c < t.columns; ++c)
            if (t.names[static_cast<std::size_t>(c)] == asked) return c;
        for (int c = 0; c < t.columns; ++c)
            if (same_label(t.names[static_cast<std::size_t>(c)], asked)) return c;
        return -1;
    };
    int chosen[2] = {-1, -1};
    const std::string* asked[2] = {&choice.first, &choice.second};
    for (int k = 0; k < 2; ++k) {
        if (asked[k]->empty()) continue;
        chosen[k] = signal_named(*asked[k]);
        if (chosen[k] < 0) {
            d.error = ColumnError{ColumnError::Reason::no_such_column, *asked[k]};
            return d;
        }
    }
    // Two choices left open are both -1 and must not count as the same signal.
    if (chosen[0] >= 0 && chosen[0] == chosen[1]) {
        d.error = ColumnError{ColumnError::Reason::chosen_twice, choice.second};
        return d;
    }
    if (chosen[0] >= 0 && chosen[1] >= 0 && !same_rate(chosen[0], chosen[1])) {
        d.error = ColumnError{ColumnError::Reason::other_rate, choice.second};
        return d;
    }
    // With 3 signals and the second chosen as index 0, the first becomes 1.
    if (chosen[0] < 0 && t.columns > 0) chosen[0] = chosen[1] == 0 && t.columns > 1 ? 1 : 0;
    // The second: the next signal of the first one's rate.
    for (int c = 0; !choice.exact && chosen[1] < 0 && c < t.columns; ++c)
        if (c != chosen[0] && same_rate(chosen[0], c)) chosen[1] = c;
    // The second stays -1 if an exact choice left it open or no other signal has the first one's
    // rate.
    t.first_column = chosen[0];
    t.second_column = chosen[1];
    return d;
}
