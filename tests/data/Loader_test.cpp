#include "data/Loader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>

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

    write("3 4 5\n", std::ios::app);
    ASSERT_TRUE(published(3));
    u = loader.take();
    EXPECT_EQ(u.kind, Kind::grown);
    EXPECT_EQ(u.data.size(), 4u);
    EXPECT_EQ(u.data.generation(), first) << "the same store, grown";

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

    // Replaced, then appended to: still the restart, with both.
    replace("t a b\n20 1 1\n");
    ASSERT_TRUE(published(6));
    write("21 2 2\n", std::ios::app);
    ASSERT_TRUE(published(7));
    u = loader.take();
    EXPECT_EQ(u.kind, Kind::restarted);
    EXPECT_EQ(u.data.size(), 2u);
    EXPECT_NE(u.data.generation(), second);
    EXPECT_EQ(u.data.channel(0).times[1], 21.0);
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

} // namespace
