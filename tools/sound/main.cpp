// skyhopper_soundgen: synthesises every sound file into the asset root.
//   skyhopper_soundgen --out ASSET_ROOT [--jobs N] [--stamp FILE]
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "tools/sound/Sounds.hpp"
#include "tools/sound/Vorbis.hpp"

namespace fs = std::filesystem;

namespace {

// The stream serial number of a file: a hash of its path, the same on every run.
std::uint32_t serialOf(const std::string& path) {
    std::uint32_t h = 2166136261u;
    // FNV-1a in 32 bits: xor the byte, then multiply, with unsigned overflow wrapping. The
    // unsigned char keeps bytes above 127 from being sign-extended, so the hash does not depend on
    // the platform's char.
    for (unsigned char c : path) h = (h ^ c) * 16777619u;
    return h;
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    // The bytes go to a neighbour of the target that is then renamed over it, so a failed write
    // leaves the old file as it was.
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out.flush()) return false;
    }
    fs::rename(tmp, path, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    std::string outDir, stamp;
    unsigned threads = 8;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i], v = argv[i + 1];
        if (a == "--out") outDir = v;
        else if (a == "--stamp") stamp = v;
        else if (a == "--jobs") threads = static_cast<unsigned>(std::stoul(v));
        else {
            std::cerr << "unknown option " << a << "\n";
            return 2;
        }
    }
    if (outDir.empty()) {
        std::cerr << "usage: skyhopper_soundgen --out DIR [--jobs N] [--stamp FILE]\n";
        return 2;
    }
    const auto sounds = synth::allSounds();
    std::atomic<std::size_t> next{0};
    std::atomic<bool> ok{true};
    std::mutex errors;
    auto worker = [&] {
        // The shared counter hands each index to one worker; a worker stops once it draws an index
        // past the end.
        for (std::size_t i = next++; i < sounds.size(); i = next++) {
            const auto& s = sounds[i];
            try {
                const synth::Buffer samples = s.make();
                // Buffers longer than kRate * 4 samples get the lower quality, which keeps the
                // long files smaller.
                const float quality = samples.size() > static_cast<std::size_t>(synth::kRate * 4) ? 0.3f : 0.5f;
                if (!writeFile(outDir + "/" + s.path, synth::encodeVorbis(samples, serialOf(s.path), quality)))
                    throw std::runtime_error("cannot write " + s.path);
            } catch (const std::exception& e) {
                // Caught inside the loop, so the remaining sounds are still made; an exception
                // leaving the thread function would end the program.
                std::lock_guard<std::mutex> lock(errors);
                std::cerr << "error: " << s.path << ": " << e.what() << "\n";
                ok = false;
            }
        }
    };
    std::vector<std::thread> pool;
    // --jobs 0 still starts one worker.
    for (unsigned t = 0; t < std::max(1u, threads); ++t) pool.emplace_back(worker);
    for (auto& t : pool) t.join();
    if (!ok) return 1;
    // Reached after all sounds succeeded, so a failed run leaves the stamp untouched.
    if (!stamp.empty() && !writeFile(stamp, "sounds\n")) return 1;
    return 0;
}
