#pragma once

#include <atomic>

// Set by the window thread to stop the scanner operation and the punch loop; read by the punch
// thread and the scanner callback.
extern std::atomic<bool> bCancelOperation;
