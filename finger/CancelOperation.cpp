/*
 * Defines the shared cancel flag; it starts false.
 */
#include "CancelOperation.h"

std::atomic<bool> bCancelOperation{false};
