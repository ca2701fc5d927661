/*
 * Writes and reads 8-bit binary PGM images. savePgm writes the whole file beside the target and
 * renames it over the path only once it is written. loadPgm parses the header, allowing comment
 * lines, and reads exactly width times height pixels.
 */
#include "GreyImage.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ftrsim {

namespace {

// Reads the next header number of a PGM file, skipping blanks and comments.
bool readNumber(std::istream& in, int* value)
{
    in >> std::ws;
    // In a PGM header, a comment runs from a '#' to the end of its line.
    while (in.peek() == '#') {
        std::string comment;
        std::getline(in, comment);
        in >> std::ws;
    }
    return static_cast<bool>(in >> *value);
}

} // namespace

bool GreyImage::savePgm(const std::string& path, std::string* error) const
{
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << "P5\n" << width << ' ' << height << "\n255\n";
        out.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
        // A stream that failed to open also fails here, so this one check covers both cases.
        if (!out.flush()) {
            *error = "cannot write " + path;
            return false;
        }
    }
    std::error_code code;
    // The error_code form reports a failed rename through code instead of throwing.
    std::filesystem::rename(temporary, path, code);
    if (code) {
        *error = "cannot write " + path + ": " + code.message();
        return false;
    }
    return true;
}

bool GreyImage::loadPgm(const std::string& path, GreyImage* image, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    // Only a maximum of 255 and sides from 1 to 4096 are accepted.
    if (!(in >> magic) || magic != "P5" || !readNumber(in, &width) || !readNumber(in, &height) ||
        !readNumber(in, &maximum) || maximum != 255 || width <= 0 || height <= 0 || width > 4096 ||
        height > 4096) {
        *error = path + " is not an 8-bit binary PGM image";
        return false;
    }
    in.get(); // the single blank after the header
    GreyImage loaded(width, height);
    // A file shorter than the pixel count fails the read and leaves *image unchanged.
    if (!in.read(reinterpret_cast<char*>(loaded.pixels.data()), std::streamsize(loaded.pixels.size()))) {
        *error = path + " is cut short";
        return false;
    }
    *image = std::move(loaded);
    return true;
}

} // namespace ftrsim
