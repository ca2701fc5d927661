#include "SyntheticFinger.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char* argv[])
{
    if (argc == 5 && std::string(argv[1]) == "generate") {
        ftrsim::SyntheticFinger finger(std::uint32_t(std::atoi(argv[2])));
        std::string error;
        if (!finger.impression(std::uint32_t(std::atoi(argv[3]))).savePgm(argv[4], &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    return 2;
}
