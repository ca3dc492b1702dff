// Tarvenholt entry point.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // Both paths print the same line and return 0; TVH_VERSION must expand to a C string for %s.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("tarvenholt %s\n", TVH_VERSION);
            return 0;
        }
    }
    std::printf("tarvenholt %s\n", TVH_VERSION);
    return 0;
}
