#include "window/save_samples.h"

#include "data/MeasurementFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

TEST(SamplesName, BesideThePictureNames) {
    EXPECT_EQ(samples_name("TAVO.DAT", 1), "TAVO-1.csv");
    EXPECT_EQ(samples_name("data/run 1.dat", 2), "run 1-2.csv");
    EXPECT_EQ(samples_name("a.b.c", 3), "a.b-3.csv");
    // As short as a file name must be, in bytes.
    EXPECT_EQ(samples_name(std::string(254, 'm') + ".dat", 12), std::string(248, 'm') + "-12.csv");
}

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> names() {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        found.insert(entry.path().filename().string());
    return found;
}

// In a folder of its own, as the program runs in the user's: the first free
// name, never one that a file or a link has, the measurement file included.
TEST(SaveSamples, TakesTheFirstFreeNameAndNeverReplacesAFile) {
    char pattern[] = "/tmp/tavo-save-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(folder.c_str()), 0);

    std::ofstream("TAVO.DAT") << "t V1 V2\n0 1 2\n1 3 nan\n2 5 6\n";
    MeasurementFile file("TAVO.DAT");
    ASSERT_TRUE(file.open() && file.read());
    const Snapshot data = Snapshot::of(file.samples());
    std::ofstream("TAVO-2.csv") << "keep";
    ASSERT_EQ(symlink("TAVO.DAT", "TAVO-3.csv"), 0);

    const SavedPicture first = save_samples(file.layout(), data, {1, 2}, "TAVO.DAT");
    const SavedPicture second = save_samples(file.layout(), data, {0, 0.5}, "TAVO.DAT");
    EXPECT_EQ(first.name, "TAVO-1.csv");
    EXPECT_EQ(first.error, "");
    EXPECT_EQ(second.name, "TAVO-4.csv");
    EXPECT_EQ(second.error, "");
    EXPECT_EQ(read_all("TAVO-1.csv"), "t,V1,V2\ns,V,V\n1,3,\n2,5,6\n");
    EXPECT_EQ(read_all("TAVO-4.csv"), "t,V1,V2\ns,V,V\n0,1,2\n");
    EXPECT_EQ(read_all("TAVO-2.csv"), "keep");
    EXPECT_EQ(read_all("TAVO.DAT"), "t V1 V2\n0 1 2\n1 3 nan\n2 5 6\n");
    EXPECT_EQ(names(), (std::set<std::string>{"TAVO.DAT", "TAVO-1.csv", "TAVO-2.csv", "TAVO-3.csv",
                                              "TAVO-4.csv"}))
        << "no temporary file is left";

    // Where no file can be made: the reason, and nothing left.
    ASSERT_EQ(chdir("/proc"), 0);
    const SavedPicture failed = save_samples(file.layout(), data, {0, 2}, "TAVO.DAT");
    EXPECT_EQ(failed.name, "TAVO-1.csv");
    EXPECT_NE(failed.error, "");

    ASSERT_EQ(chdir(here), 0);
    [[maybe_unused]] int ignored = std::system(("rm -rf '" + folder + "'").c_str());
}

} // namespace
