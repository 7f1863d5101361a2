/*
 * Checks that a picture written as PNG reads back with the same pixels, and that failed writes
 * give a reason and leave no file. Each test works in a fresh temporary folder that is deleted
 * afterwards. The results are read back through libpng and the file system, independently of the
 * writer.
 */
#include <gtest/gtest.h>

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/png_write.h"

namespace {

namespace fs = std::filesystem;

class PngWrite : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place with a unique name.
        char pattern[] = "/tmp/qw-png-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A 3x2 picture: each pixel its own colour, alpha varying.
    static std::vector<uint8_t> picture() {
        // Four bytes per pixel and 24 in all. Pixel 3, for example, is 120, 135, 21, 252, so
        // swapped channels, rows or pixels would show.
        std::vector<uint8_t> rgba;
        for (int i = 0; i < 6; ++i)
            rgba.insert(rgba.end(), {uint8_t(40 * i), uint8_t(255 - 40 * i), uint8_t(i * 7), uint8_t(255 - i)});
        return rgba;
    }

    // Returns an empty vector if libpng cannot read the file, leaving width and height as they
    // were.
    static std::vector<uint8_t> readBack(const std::string& path, int& width, int& height) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str()))
            return {};
        // Must be set before the buffer is sized, as PNG_IMAGE_SIZE depends on the format.
        image.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> out(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr))
            return {};
        width = int(image.width);
        height = int(image.height);
        return out;
    }

    // Names in the folder, to see that no temporary file is left behind.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.push_back(e.path().filename());
        return names;
    }

    std::string dir_;
};

TEST_F(PngWrite, WritesThePixelsAndReplacesALinkWithoutFollowingIt) {
    // A link at the path to a file elsewhere: the link goes, the file stays.
    const std::string target = dir_ + "/target.txt", path = dir_ + "/shot.png";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the picture is written.
    std::ofstream(target) << "keep me";
    ASSERT_EQ(0, symlink(target.c_str(), path.c_str()));

    std::string error;
    ASSERT_TRUE(qw::writePng(path, 3, 2, picture(), error)) << error;
    int width = 0, height = 0;
    EXPECT_EQ(picture(), readBack(path, width, height));
    EXPECT_EQ(3, width);
    EXPECT_EQ(2, height);
    struct stat st{};
    // lstat describes the path itself. stat would follow a leftover link and report the regular
    // file behind it.
    ASSERT_EQ(0, lstat(path.c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "the link should have been replaced by the picture";
    EXPECT_EQ(0644u, st.st_mode & 0777);
    std::ifstream kept(target);
    EXPECT_EQ("keep me", std::string(std::istreambuf_iterator<char>(kept), {}));
    EXPECT_EQ(2u, entries().size()) << "no temporary file may stay";
}

TEST_F(PngWrite, FailsWithAReasonAndLeavesNothing) {
    // A 3x2 picture needs 3 * 2 * 4 = 24 bytes, so 20 is one pixel short. The first two cases have
    // valid pixels and fail because of the path.
    struct Case {
        std::string path;
        int width, height;
        size_t bytes;
        const char* reason;
    } cases[] = {
        {dir_ + "/missing/shot.png", 3, 2, 24, "No such file or directory"},
        {dir_, 3, 2, 24, "cannot put the file in place"},  // a folder is there
        {dir_ + "/short.png", 3, 2, 20, "no picture"},
        {dir_ + "/empty.png", 0, 2, 0, "no picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<uint8_t> rgba(c.bytes, 0x80);
        std::string error;
        EXPECT_FALSE(qw::writePng(c.path, c.width, c.height, rgba, error));
        EXPECT_NE(std::string::npos, error.find(c.reason)) << error;
    }
    EXPECT_TRUE(entries().empty()) << "no temporary file may stay";
}

}  // namespace
