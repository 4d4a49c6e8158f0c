// tarvik-driverfile NAME PATH: writes the genuine driver file called NAME.

#include <cstdio>
#include <fstream>
#include <vector>

#include "machine/DriverFile.h"

// Exits 2 on a wrong argument count and 1 when opening, writing or closing PATH fails; the stream
// state is checked after close, so any of these failures shows there.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tarvik-driverfile NAME PATH\n");
        return 2;
    }
    std::vector<uint8_t> content = machine::DriverFileContent(argv[1]);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(content.data()), std::streamsize(content.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "tarvik-driverfile: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
