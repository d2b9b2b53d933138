#include "data/Loader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Kind = Loader::Update::Kind;

// A folder of the test's own, and a loader's wake-ups counted. The wake-up
// says it was not delivered, so the loader calls it for every update it
// publishes, taken or not.
class Loading : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tavo-loader-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        path = folder + "/m.dat";
    }
    void TearDown() override {
        [[maybe_unused]] int ignored = std::system(("rm -rf '" + folder + "'").c_str());
    }

    void write(const std::string& text, std::ios::openmode mode = std::ios::trunc) const {
        std::ofstream(path, std::ios::binary | mode) << text;
    }
    // Replaces the file by another of its name, as an editor saves.
    void replace(const std::string& text) const {
        std::ofstream(path + ".new", std::ios::binary) << text;
        ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
    }

    std::function<bool()> counter() {
        return [this] {
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++wakes;
            }
            changed.notify_all();
            return false;
        };
    }
    // Waits until the loader has published `n` updates in all.
    bool published(int n) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return wakes >= n; });
    }
    int wakes_so_far() {
        std::lock_guard<std::mutex> lock(mutex);
        return wakes;
    }

    std::string folder, path;
    std::mutex mutex;
    std::condition_variable changed;
    int wakes = 0;
};

TEST_F(Loading, AppendsJoinAFirstLoadOrARestartThatWasNotTakenYet) {
    write("t a b\n0 1 2\n1 2 3\n");
    Loader loader(path);
    loader.set_wake(counter());
    ASSERT_TRUE(published(1));
    write("2 3 4\n", std::ios::app);
    ASSERT_TRUE(published(2));
    Loader::Update u = loader.take();
    EXPECT_EQ(u.kind, Kind::loaded) << "still the first load, with the samples appended since";
    EXPECT_EQ(u.data.size(), 3u);
    EXPECT_FALSE(loader.has_update());
    const std::uint64_t first = u.data.generation();
    const std::shared_ptr<const TableLayout> laid_out = u.layout;

    write("3 4 5\n", std::ios::app);
    ASSERT_TRUE(published(3));
    u = loader.take();
    EXPECT_EQ(u.kind, Kind::grown);
    EXPECT_EQ(u.data.size(), 4u);
    EXPECT_EQ(u.data.generation(), first) << "the same store, grown";
    EXPECT_EQ(u.layout, laid_out) << "the same layout, handed over as it was";

    // Appended to, then replaced, before anything was taken: a restart.
    write("4 5 6\n", std::ios::app);
    ASSERT_TRUE(published(4));
    replace("t a b\n10 1 1\n");
    ASSERT_TRUE(published(5));
    u = loader.take();
    EXPECT_EQ(u.kind, Kind::restarted);
    EXPECT_EQ(u.data.size(), 1u);
    const std::uint64_t second = u.data.generation();
    EXPECT_NE(second, first) << "read again into a new store";

    // Replaced, then appended to: still the restart, with both, and the
    // layout of the new text.
    replace("t,x,y\n20,1,1\n");
    ASSERT_TRUE(published(6));
    write("21,2,2\n", std::ios::app);
    ASSERT_TRUE(published(7));
    u = loader.take();
    EXPECT_EQ(u.kind, Kind::restarted);
    EXPECT_EQ(u.data.size(), 2u);
    EXPECT_NE(u.data.generation(), second);
    EXPECT_EQ(u.data.channel(0).times[1], 21.0);
    EXPECT_EQ(u.layout->names, (std::vector<std::string>{"t", "x", "y"}));
}

TEST_F(Loading, AStopIsNewOnceAndTheFailureToReadIsAnUpdate) {
    write("t a b\n0 1 2\n1 x 3\n");
    Loader loader(path);
    loader.set_wake(counter());
    ASSERT_TRUE(published(1));
    const Loader::Update u = loader.take();
    EXPECT_EQ(u.kind, Kind::loaded);
    EXPECT_EQ(u.stop.reason, ReadStop::Reason::not_a_number);
    EXPECT_EQ(u.stop.line, 3);
    EXPECT_EQ(u.say_stop.reason, ReadStop::Reason::not_a_number) << "due on the console";
    EXPECT_EQ(u.say_stop.line, 3);
    EXPECT_FALSE(u.say_no_samples);

    Loader missing(folder + "/none.dat");
    missing.set_wake(counter());
    ASSERT_TRUE(published(2));
    EXPECT_EQ(missing.take().kind, Kind::failed);
}

// A table hands over its layout, the rows passed over and a stop's column;
// columns chosen that it lacks are a failure that says which there are.
TEST_F(Loading, ATableHandsOverItsLayoutAndAChoiceThatDoesNotFitFails) {
    write("time,CH1,CH2\n0,1,2\n,5,5\n1,x,3\n");
    Loader loader(path);
    loader.set_wake(counter());
    ASSERT_TRUE(published(1));
    const Loader::Update u = loader.take();
    EXPECT_EQ(u.kind, Kind::loaded);
    EXPECT_EQ(u.data.size(), 1u);
    EXPECT_EQ(u.layout->names, (std::vector<std::string>{"time", "CH1", "CH2"}));
    EXPECT_EQ(u.skipped_rows, 1u);
    EXPECT_EQ(u.say_stop.line, 4);
    EXPECT_EQ(u.say_stop.column, 2);
    EXPECT_EQ(u.say_stop.text, "x");
    EXPECT_FALSE(u.column_error);

    ReadOptions o;
    o.columns.second = "CH3";
    Loader chosen(path, o);
    chosen.set_wake(counter());
    ASSERT_TRUE(published(2));
    const Loader::Update failed = chosen.take();
    EXPECT_EQ(failed.kind, Kind::failed);
    ASSERT_TRUE(failed.column_error);
    EXPECT_EQ(failed.column_error->asked, "CH3");
    EXPECT_EQ(failed.layout->column_labels(),
              (std::vector<std::string>{"1 time", "2 CH1", "3 CH2"}));
}

TEST_F(Loading, StopEndsAReadThatNeverEndsAndNoWakeUpComesAfter) {
    // A pipe whose writer stays: the read would wait for ever.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const int writer = open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "t a b\n0 1 2\n", 12), 12);
    {
        Loader loader(path);
        loader.set_wake(counter());
        loader.stop();
        loader.stop(); // more than once is harmless
        EXPECT_EQ(wakes_so_far(), 0) << "a cancelled read hands nothing over";
        loader.set_wake(counter()); // nothing waits: no wake-up
        EXPECT_EQ(wakes_so_far(), 0);
    }
    close(writer);
}

TEST_F(Loading, AnUpdateThatWaitsWakesANewTakerAtOnce) {
    write("t a b\n0 1 2\n");
    Loader loader(path);
    // No wake-up yet: the update waits for one.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!loader.has_update() && std::chrono::steady_clock::now() < deadline) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(loader.has_update());
    EXPECT_EQ(wakes_so_far(), 0);
    loader.set_wake(counter());
    EXPECT_EQ(wakes_so_far(), 1);
    EXPECT_EQ(loader.take().data.size(), 1u);
}

// The lines a rewritten file's passing states call for, on a clock given by
// the test: each line at most once a second, a held one said when its second
// is over if the state still calls for it, and none for a state that passed.
TEST(Notices, APassingLineIsSaidOnceASecondAndTheLastStateAlways) {
    using Reason = ReadStop::Reason;
    using Notices = Loader::Notices;
    const ReadStop none{}, incomplete{Reason::incomplete_sample, 3}, bad{Reason::not_a_number, 7};
    struct Step {
        int ms;         // the time of the step
        bool held_only; // held lines asked for, no update
        ReadStop stop;  // the update's state
        bool empty, from_start;
        ReadStop say; // the lines due
        bool say_no_samples;
        int next_due_ms; // -1: nothing held
    };
    const Step steps[] = {
        {0, false, none, false, true, none, false, -1}, // loaded
        {50, false, none, true, true, none, true, -1},  // cut to its header: read again
        {100, false, incomplete, false, false, incomplete, false, -1},
        {150, false, none, false, false, none, false, -1},         // the sample completed
        {200, false, none, true, true, none, false, 1050},         // empty again: held
        {250, false, incomplete, false, false, none, false, 1100}, // samples: emptiness passed
        {300, false, none, false, false, none, false, -1},         // and so did the stop
        {350, false, bad, false, false, bad, false, -1},           // another stop: said at once
        {360, false, bad, false, true, none, false, -1},           // read again, the same stop
        {400, false, none, true, true, none, false, 1050},
        {1049, true, none, true, false, none, false, 1050},
        {1050, true, none, true, false, none, true, -1},                // the last state, said
        {1100, false, none, true, true, none, false, 2050},             // said 50 ms ago: held
        {1200, false, incomplete, false, false, incomplete, false, -1}, // a second after the last
        {1300, false, none, false, false, none, false, -1},
        {1400, false, incomplete, false, false, none, false, 2200},
        {2200, false, incomplete, false, false, incomplete, false, -1}, // due at the next update
    };
    Notices notices;
    const Notices::Clock::time_point zero{};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.ms) + " ms");
        const auto now = zero + std::chrono::milliseconds(s.ms);
        const Notices::Due due = s.held_only ? notices.held_due(now)
                                             : notices.update(s.stop, s.empty, s.from_start, now);
        EXPECT_EQ(due.stop.reason, s.say.reason);
        EXPECT_EQ(due.stop.line, s.say.line);
        EXPECT_EQ(due.no_samples, s.say_no_samples);
        const auto next = notices.next_due();
        EXPECT_EQ(next ? static_cast<int>((*next - zero) / std::chrono::milliseconds(1)) : -1,
                  s.next_due_ms);
    }
}

// Takes every update, handing each to `seen`, until `done` holds (asked
// after each update and ten times a second) or `seconds` pass.
bool take_until(Loader& loader, std::mutex& mutex, std::condition_variable& changed, int& wakes,
                const std::function<bool()>& done,
                const std::function<void(const Loader::Update&)>& seen, double seconds = 30) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(seconds));
    int taken_at = -1;
    while (!done()) {
        if (Clock::now() >= deadline) return false;
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait_until(lock,
                               std::min(deadline, Clock::now() + std::chrono::milliseconds(100)),
                               [&] { return wakes != taken_at; });
            taken_at = wakes;
        }
        if (loader.has_update()) seen(loader.take());
    }
    return true;
}

// Log rotation at 100 renames a second: the file is moved away and a new one
// written in its place, a moment missing and a moment empty. The newest ends
// on screen.
TEST_F(Loading, RotationEndsWithTheNewestFile) {
    write("t a b\n0 0 0\n");
    Loader loader(path);
    loader.set_wake(counter());
    ASSERT_TRUE(published(1));
    constexpr int files = 100;
    std::thread rotate([this] {
        for (int k = 1; k <= files; ++k) {
            std::rename(path.c_str(), (path + ".1").c_str());
            std::ofstream(path, std::ios::binary) << "t a b\n" << k << " 1 1\n";
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    std::atomic<bool> rotating{true};
    std::thread ender([&] {
        rotate.join();
        rotating = false;
    });
    bool shown = false; // the last update shows the newest file
    EXPECT_TRUE(take_until(
        loader, mutex, changed, wakes, [&] { return !rotating && shown; },
        [&](const Loader::Update& u) {
            if (u.kind != Kind::nothing)
                shown = u.data.size() == 1 && u.data.channel(0).times[0] == files;
        }));
    ender.join();
}

// A file rewritten in place twenty times a second passes through "no
// samples" and an incomplete sample again and again: each line is said at
// most once a second, and the state it ends in is said last.
TEST_F(Loading, RewritingInPlaceSaysEachLineOnceASecondAndTheLastState) {
    write("t a b\n0 1 2\n");
    Loader loader(path);
    loader.set_wake(counter());
    const auto start = std::chrono::steady_clock::now();
    std::thread rewrite([this] {
        for (int i = 0; i < 30; ++i) {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << "t a b\n" << std::flush;
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            out << "0 1 2\n1 2" << std::flush;
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            out << " 3\n" << std::flush;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        write("t a b\n"); // it ends empty
    });
    int no_samples = 0, stops = 0;
    bool said_since_data = false; // "No samples" said after the last update with samples
    std::atomic<bool> writing{true};
    std::thread ender([&] {
        rewrite.join();
        writing = false;
    });
    const bool ended_said = take_until(
        loader, mutex, changed, wakes, [&] { return !writing && said_since_data; },
        [&](const Loader::Update& u) {
            if (u.say_stop.reason != ReadStop::Reason::none) ++stops;
            if (u.say_no_samples) ++no_samples;
            if (u.kind == Kind::nothing) return;
            if (!u.data.empty()) said_since_data = false;
            if (u.say_no_samples && u.data.empty()) said_since_data = true;
        });
    ender.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(ended_said) << "the file ends empty: that is said last";
    EXPECT_GE(no_samples, 1);
    EXPECT_LE(no_samples, static_cast<int>(seconds) + 2) << "in " << seconds << " s";
    EXPECT_LE(stops, static_cast<int>(seconds) + 2) << "in " << seconds << " s";
}

} // namespace
