/*
 * Encodes RGBA pixels with libpng into a newly created temporary file, then renames it to the
 * wanted path. writePng drives the steps in order: check the buffer size, open the temporary,
 * encode, close, rename. Once the temporary exists, each failing step unlinks it and reports the
 * errno text, so the target is touched only by the final rename.
 */
#include "png_write.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qw {

namespace {

// Another writer's leftovers may hold a name; a few more are tried.
constexpr int TEMPORARY_NAME_TRIES = 16;

// Reads errno, so call it before any cleanup such as close or unlink, which may change it.
std::string systemReason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Opens a file of our own beside path: created here, never through a link.
int openTemporary(const std::string& path, std::string& name, std::string& error) {
    for (int i = 0; i < TEMPORARY_NAME_TRIES; ++i) {
        // The process id keeps concurrent programs apart; the counter steps past names already
        // taken.
        name = path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(i);
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0)
            return fd;
        // Only a taken name is worth another try; a missing directory or a refused permission
        // would fail the same way each time.
        if (errno != EEXIST)
            break;
    }
    error = systemReason("cannot create a file there");
    return -1;
}

bool encode(FILE* file, int width, int height, const std::vector<uint8_t>& rgba) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        // info is null on either path into this branch, so only png can need freeing, and libpng
        // accepts a null one.
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // With no error callback given, libpng reports failure by jumping back here, and setjmp then
    // returns nonzero. It must precede the other png calls; png and info are set before it, so
    // they are still valid for the cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);  // speed over size: test and gallery pictures
    png_write_info(png, info);
    // Row y starts at byte y * width * 4, so row 1 of a picture 2 wide starts at byte 8. The
    // size_t casts keep the product out of int range limits.
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(&rgba[size_t(y) * size_t(width) * 4]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error) {
    // The exact size match is what lets encode index each row without checks of its own: 3x2 needs
    // 24 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) {
        error = "no picture to write";
        return false;
    }
    std::string temporary;
    int fd = openTemporary(path, temporary, error);
    if (fd < 0)
        return false;
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        // A failed fdopen leaves fd open, so it is closed by hand here; after success fclose
        // closes it.
        error = systemReason("cannot write");
        ::close(fd);
        unlink(temporary.c_str());
        return false;
    }
    bool encoded = encode(file, width, height, rgba);
    // Saved because fclose may overwrite the errno of a failed encode.
    int writeErrno = errno;
    // fclose flushes the last buffered bytes, so a full disk may show up only here.
    bool closed = std::fclose(file) == 0;
    if (!encoded || !closed) {
        errno = encoded ? errno : writeErrno;
        error = systemReason("cannot write");
        unlink(temporary.c_str());
        return false;
    }
    // Both names are in the same directory, so the rename stays on one file system and replaces
    // the target in one step.
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        error = systemReason("cannot put the file in place");
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace qw
