// layercheck RULES ROOT: prints each include that breaks the layering table, as
// file:line: message, and exits 1 when there is any.
#include <cstdio>
#include <exception>

#include "layercheck.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: layercheck RULES ROOT\n");
        return 2;
    }
    try {
        const auto found = layercheck::check(argv[1], argv[2]);
        for (const auto& v : found)
            std::printf("%s/%s:%d: %s\n", argv[2], v.file.c_str(), v.line, v.message.c_str());
        if (found.empty()) std::printf("layercheck: every include follows %s\n", argv[1]);
        return found.empty() ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "layercheck: %s\n", e.what());
        return 2;
    }
}
