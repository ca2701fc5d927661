#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// One frame of the sensor: one byte a pixel, rows top to bottom, 0 black and 255 white.
struct GreyImage
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    GreyImage() = default;
    GreyImage(int w, int h, std::uint8_t fill = 255) : width(w), height(h), pixels(std::size_t(w) * h, fill)
    {
    }

    std::uint8_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
    std::uint8_t& at(int x, int y) { return pixels[std::size_t(y) * width + x]; }

    // Binary PGM (P5) files, the format the tool writes and places.
    bool savePgm(const std::string& path, std::string* error) const;
    static bool loadPgm(const std::string& path, GreyImage* image, std::string* error);
};

} // namespace engine
