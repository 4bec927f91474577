// The floor of a whole-process load: read a file and undo the mask on every byte, nothing
// else. bench/tool_pair.py times the bank tool's `check` beside it.
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::FILE* f = std::fopen(argv[1], "rb");
    if (!f) return 1;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    std::vector<char> image(std::size_t(size > 0 ? size : 0));
    const bool ok = std::fread(image.data(), 1, image.size(), f) == image.size();
    std::fclose(f);
    unsigned sum = 0;
    for (std::size_t p = 0; p < image.size(); ++p) {
        image[p] = char(image[p] ^ char((p + 1) & 0xFF));
        sum += unsigned(static_cast<unsigned char>(image[p]));
    }
    std::printf("%u\n", sum);  // keeps the loop from being optimised away
    return ok ? 0 : 1;
}
