#include "window/save_picture.h"

#include "support/surfaces.h"

#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

TEST(PictureName, FileNameWithoutFolderAndExtensionThenTheNumber) {
    EXPECT_EQ(picture_name("TAVO.DAT", 1), "TAVO-1.png");
    EXPECT_EQ(picture_name("data/run 1.dat", 2), "run 1-2.png");
    EXPECT_EQ(picture_name("/abs/measure", 12), "measure-12.png");
    EXPECT_EQ(picture_name("a.b.c", 3), "a.b-3.png");
}

// Runs in a folder of its own, as the program does in the user's.
class InFolder : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tavo-save-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        previous = here;
        ASSERT_EQ(chdir(folder.c_str()), 0);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(previous.c_str()), 0);
        [[maybe_unused]] int ignored = std::system(("rm -rf '" + folder + "'").c_str());
    }
    std::string folder, previous;
};

// The names in the current folder: what saving left.
std::set<std::string> names() {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        found.insert(entry.path().filename().string());
    return found;
}

void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST_F(InFolder, TakesTheFirstFreeNumberAndNeverOverwrites) {
    Surface picture = make_surface(40, 30, 0x7C48E8);
    std::FILE* taken = std::fopen("TAVO-2.png", "w"); // someone else's file
    ASSERT_NE(taken, nullptr);
    std::fputs("keep", taken);
    std::fclose(taken);
    const SavedPicture first = save_picture(picture.get(), "TAVO.DAT");
    EXPECT_EQ(first.name, "TAVO-1.png");
    EXPECT_EQ(first.error, "");
    const SavedPicture second = save_picture(picture.get(), "data/TAVO.DAT");
    EXPECT_EQ(second.name, "TAVO-3.png");
    EXPECT_EQ(second.error, "");
    // The other file is untouched; the saved ones are real PNGs of the picture.
    std::FILE* other = std::fopen("TAVO-2.png", "r");
    char text[8] = {};
    ASSERT_EQ(std::fread(text, 1, 4, other), 4u);
    std::fclose(other);
    EXPECT_STREQ(text, "keep");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, "TAVO-3.png"));
    EXPECT_EQ(image.width, 40u);
    EXPECT_EQ(image.height, 30u);
    png_image_free(&image);

    // A name held by a link to nothing is taken too: the link is not followed.
    ASSERT_EQ(symlink("elsewhere.png", "TAVO-4.png"), 0);
    const SavedPicture third = save_picture(picture.get(), "TAVO.DAT");
    EXPECT_EQ(third.name, "TAVO-5.png");
    EXPECT_EQ(third.error, "");
    EXPECT_EQ(names(), (std::set<std::string>{"TAVO-1.png", "TAVO-2.png", "TAVO-3.png",
                                              "TAVO-4.png", "TAVO-5.png"}))
        << "no temporary file is left";
}

// Names that lead to the measurement file, by a symbolic or a hard link, are
// taken like any other: the measurement is never written.
TEST_F(InFolder, NeverWritesTheMeasurementFile) {
    Surface picture = make_surface(40, 30, 0x7C48E8);
    write_text("TAVO.DAT", "t V1 V2\n0 1 2\n");
    ASSERT_EQ(symlink("TAVO.DAT", "TAVO-1.png"), 0);
    ASSERT_EQ(link("TAVO.DAT", "TAVO-2.png"), 0);
    const SavedPicture saved = save_picture(picture.get(), "TAVO.DAT");
    EXPECT_EQ(saved.name, "TAVO-3.png");
    EXPECT_EQ(saved.error, "");
    std::ifstream data("TAVO.DAT");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(data), {}), "t V1 V2\n0 1 2\n");
    EXPECT_EQ(names(),
              (std::set<std::string>{"TAVO.DAT", "TAVO-1.png", "TAVO-2.png", "TAVO-3.png"}));
}

// A name that would be longer than a file name may be (255 bytes) is cut at
// a whole character before its number, and the picture saved under it, with
// nothing left behind.
TEST_F(InFolder, ALongNameIsCutToFit) {
    Surface picture = make_surface(40, 30, 0x7C48E8);
    const std::string stem(254, 'm');
    const SavedPicture saved = save_picture(picture.get(), stem + ".dat");
    EXPECT_EQ(saved.error, "");
    EXPECT_EQ(saved.name, std::string(249, 'm') + "-1.png");
    EXPECT_EQ(names(), std::set<std::string>{saved.name});
    const SavedPicture again = save_picture(picture.get(), stem + ".dat");
    EXPECT_EQ(again.name, std::string(249, 'm') + "-2.png");
}

// Names at and past the longest a file name may be, in bytes: kept whole
// where they fit, else cut to 255 bytes or less at the start of a character
// (here the 2-byte "ä" and the 4-byte "𝄞").
TEST(PictureName, LongNamesAreCutAtACharacterToFit) {
    const std::string umlauts = [] {
        std::string s;
        for (int i = 0; i < 130; ++i) s += "\xc3\xa4";
        return s;
    }();
    const struct {
        std::string file;
        int number;
        std::string name;
    } cases[] = {
        {std::string(249, 'a') + ".dat", 1, std::string(249, 'a') + "-1.png"}, // 255: fits
        {std::string(250, 'a') + ".dat", 1, std::string(249, 'a') + "-1.png"},
        {"dir/" + std::string(300, 'a'), 10, std::string(248, 'a') + "-10.png"},
        {umlauts + ".dat", 7, umlauts.substr(0, 248) + "-7.png"},             // 248 = 124 × 2
        {"x" + umlauts + ".dat", 7, "x" + umlauts.substr(0, 248) + "-7.png"}, // all 249
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.size());
        const std::string name = picture_name(c.file, c.number);
        EXPECT_EQ(name, c.name);
        EXPECT_LE(name.size(), 255u);
    }
    std::string clefs;
    for (int i = 0; i < 70; ++i) clefs += "\xf0\x9d\x84\x9e";
    EXPECT_EQ(picture_name(clefs, 3), clefs.substr(0, 248) + "-3.png"); // 248 = 62 × 4
}

TEST(SavePicture, ReportsWhyItCouldNotSave) {
    Surface picture = make_surface(40, 30, 0);
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir("/proc"), 0); // no files can be made here, not even by root
    const SavedPicture saved = save_picture(picture.get(), "TAVO.DAT");
    ASSERT_EQ(chdir(here), 0);
    EXPECT_EQ(saved.name, "TAVO-1.png");
    EXPECT_NE(saved.error, "");
}

} // namespace
