#include "window/save_picture.h"

#include "support/surfaces.h"

#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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
