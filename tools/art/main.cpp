// skyhopper_artgen: draws the game's sprite sheets and images as vector art and renders them.
//   skyhopper_artgen --out ASSET_ROOT --work SVG_DIR [--rsvg PROGRAM] [--jobs N] [--stamp FILE]
//                    [--only SHEET]                                     just that sheet
//   skyhopper_artgen --preview DIR [--work SVG_DIR] [--rsvg PROGRAM]   contact sheets and mock-ups
#include <cstdlib>
#include <iostream>
#include <string>

#include "tools/art/Generate.hpp"

int main(int argc, char** argv) {
    art::Options options;
    std::string stamp, preview;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "missing value after " << a << "\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--out") options.outDir = value();
        else if (a == "--work") options.workDir = value();
        else if (a == "--rsvg") options.rsvg = value();
        else if (a == "--jobs") options.threads = static_cast<unsigned>(std::stoul(value()));
        else if (a == "--stamp") stamp = value();
        else if (a == "--preview") preview = value();
        else if (a == "--only") options.only = value();
        else {
            std::cerr << "unknown option " << a << "\n";
            return 2;
        }
    }
    if (!preview.empty()) {
        if (options.workDir.empty()) options.workDir = preview + "/svg";
        return art::writePreviews(options, preview) ? 0 : 1;
    }
    if (options.outDir.empty() || options.workDir.empty()) {
        std::cerr << "usage: skyhopper_artgen --out DIR --work DIR [--rsvg PROGRAM] [--jobs N] [--stamp FILE]\n";
        return 2;
    }
    if (!art::generateAll(options)) return 1;
    if (!stamp.empty()) art::writeFile(stamp, "art\n");
    return 0;
}
