#include "data/BlockReader.h"

#include "files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <random>
#include <string>
#include <thread>

namespace {

using namespace test_files;

// A regular file open for reading, closed at the end.
struct OpenFile {
    int fd;
    explicit OpenFile(const std::string& path) : fd(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~OpenFile() {
        if (fd >= 0) close(fd);
    }
};

// Lines of random lengths, now and then one longer than claim() looks back.
std::string random_lines(std::mt19937& rng, std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) {
        const std::size_t length = rng() % 50 == 0 ? 70000 + rng() % 5000 : rng() % 80;
        text.append(length, static_cast<char>('a' + rng() % 26));
        text += '\n';
    }
    if (rng() % 2) text += "unfinished";
    return text;
}

// Blocks claimed (and filled on other threads) or read by next(), as a
// parallel reader takes them: together they are the text, each claimed one
// starts after a line feed and ends with one, and every block's offsets and
// flags say where it lies.
TEST(BlockReader, ClaimedBlocksCutTheTextAsNextDoes) {
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string path = folder.file("text");
    std::mt19937 rng(11);
    for (const std::size_t want : {std::size_t{1}, std::size_t{7}, std::size_t{100},
                                   std::size_t{4096}, std::size_t{100000}}) {
        const std::string text = random_lines(rng, 400000);
        write_file(path, text);
        OpenFile file(path);
        ASSERT_GE(file.fd, 0);
        BlockSource source;
        source.fd = file.fd;
        source.regular = true;
        BlockReader reader(source, std::size_t{1} << 20);
        // The layout's look-ahead comes first, as when a file is read.
        const std::string_view ahead =
            reader.look_ahead(1000, [](std::string_view s) { return s.size() >= 500; });
        ASSERT_GE(ahead.size(), 500u);
        std::string joined;
        std::size_t claims = 0;
        bool last_final = false;
        for (;;) {
            TextBlock b;
            std::uint64_t from = 0;
            if (reader.claim(b, want, from)) {
                ++claims;
                ASSERT_EQ(from, joined.size());
                ASSERT_TRUE(b.clean_start);
                ASSERT_TRUE(b.ends_with_line_feed);
                ASSERT_FALSE(b.final);
                long long got = -1;
                std::thread([&] { got = reader.fill(b, from); }).join();
                ASSERT_EQ(got, static_cast<long long>(b.length));
                ASSERT_EQ(b.text[b.length - 1], '\n');
            } else if (!reader.next(b, want)) {
                break;
            }
            ASSERT_FALSE(last_final);
            ASSERT_EQ(b.clean_start, joined.empty() || joined.back() == '\n');
            joined.append(b.text.data(), b.length);
            ASSERT_EQ(b.end_offset, joined.size());
            last_final = b.final;
        }
        EXPECT_FALSE(reader.failed());
        // A text that ends with a line feed ends after its last block.
        EXPECT_EQ(last_final, text.back() != '\n');
        EXPECT_EQ(joined, text) << "in blocks of " << want;
        EXPECT_GT(claims, 0u) << "in blocks of " << want;
    }
}

// A file cut short after a block was claimed: fill() gives what is left.
TEST(BlockReader, FillOfAFileCutShortGivesWhatIsLeft) {
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string path = folder.file("text");
    std::string text;
    for (int i = 0; i < 2000; ++i) text += std::to_string(i) + " 1 2\n";
    write_file(path, text);
    OpenFile file(path);
    BlockSource source;
    source.fd = file.fd;
    source.regular = true;
    BlockReader reader(source, 1 << 20);
    TextBlock b;
    std::uint64_t from = 0;
    ASSERT_TRUE(reader.claim(b, 5000, from));
    ASSERT_GT(b.length, 4000u);
    ASSERT_EQ(truncate(path.c_str(), 1000), 0);
    EXPECT_EQ(reader.fill(b, from), 1000);
    EXPECT_EQ(std::string(b.text.data(), 1000), text.substr(0, 1000));
}

// Streams are read as they come: nothing is claimed.
TEST(BlockReader, StreamsAreNeverClaimed) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "1 2 3\n", 6), 6);
    close(fds[1]);
    BlockSource source;
    source.fd = fds[0];
    source.regular = false;
    BlockReader reader(source, 1 << 20);
    TextBlock b;
    std::uint64_t from = 0;
    EXPECT_FALSE(reader.claim(b, 4, from));
    ASSERT_TRUE(reader.next(b, 4));
    EXPECT_EQ(std::string(b.text.data(), b.length), "1 2 3\n");
    close(fds[0]);
}

} // namespace
