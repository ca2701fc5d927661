#pragma once

#include <cstdint>

// Shows one 320 x 480 frame in the registered display.
void UpdateImage(const std::uint8_t* bytes);
