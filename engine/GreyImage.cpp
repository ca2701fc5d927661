/*
 * Saves and loads 8-bit binary PGM images. savePgm writes the header and pixels through an
 * AtomicFile, created, written and committed in that order; loadPgm reads the header numbers, then
 * exactly width times height pixel bytes.
 */
#include "GreyImage.h"

#include "store/AtomicFile.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

// Reads the next header number of a PGM file, skipping blanks and comments.
bool readNumber(std::istream& in, int* value)
{
    in >> std::ws;
    // A comment runs to its line's end and may be followed by more blanks or comments.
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
    char header[32];
    const int headerSize = std::snprintf(header, sizeof header, "P5\n%d %d\n255\n", width, height);
    AtomicFile file(path);
    if (file.create(*error) && file.write(header, std::size_t(headerSize), *error) &&
        file.write(pixels.data(), pixels.size(), *error) && file.commit(*error)) {
        return true;
    }
    *error = "cannot write " + path + ": " + *error;
    return false;
}

bool GreyImage::loadPgm(const std::string& path, GreyImage* image, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    // Only a maximum of 255 and sides from 1 to 4096 pixels are accepted.
    if (!(in >> magic) || magic != "P5" || !readNumber(in, &width) || !readNumber(in, &height) ||
        !readNumber(in, &maximum) || maximum != 255 || width <= 0 || height <= 0 || width > 4096 ||
        height > 4096) {
        *error = path + " is not an 8-bit binary PGM image";
        return false;
    }
    // Only one byte is skipped, not all whitespace: a first pixel whose value is a blank character
    // would otherwise be lost.
    in.get(); // the single blank after the header
    GreyImage loaded(width, height);
    if (!in.read(reinterpret_cast<char*>(loaded.pixels.data()), std::streamsize(loaded.pixels.size()))) {
        *error = path + " is cut short";
        return false;
    }
    *image = std::move(loaded);
    return true;
}

} // namespace engine
