#pragma once

// What CTest sets for a test, built into the test program too, so that it runs the same when
// started by hand: the time zone the tests' dates are written in, the offscreen platform and the
// paths of the helper programs. Values already in the environment win. Call from initMain().
class TestEnvironment
{
public:
    // builtIn: "NAME=VALUE|NAME=VALUE", the test target's TAVRIN_TEST_ENVIRONMENT.
    static void prepare(const char* builtIn);
};
