/*
 * Turns the sheet and image definitions into PNG files, with a JSON frame table beside each sheet.
 * generateAll collects the definitions, lays out every sheet first, then queues one job per sheet
 * and resolution and one per single image for runParallel. A sheet job writes an SVG into the work
 * folder and the JSON into the output folder, has an external program render the SVG, and finally
 * pads the frames in the PNG. The Layout from layoutSheet is shared by the SVG, the JSON and the
 * padding, which keeps the three in agreement. Files are written under a temporary name and then
 * renamed.
 */
#include "tools/art/Generate.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <thread>

// Handed to posix_spawnp so that the renderer inherits this process's environment.
extern char** environ;

namespace art {

namespace fs = std::filesystem;

// Returns one layout per resolution, in the order of kResolutions, with rects in the same order as
// sheet.frames. Throws if the frames don't fit, which generateAll reports before any job starts.
std::vector<Layout> layoutSheet(const SheetDef& sheet) {
    std::vector<Layout> out;
    if (sheet.ownPacking) {
        for (const OwnPacking& p : *sheet.ownPacking) {
            // With its own packing, every frame takes the size given for that resolution, and the
            // width and height in the FrameDef serve only as the drawing's view box.
            std::vector<Size2> sizes(sheet.frames.size(), Size2{p.frameWidth, p.frameHeight});
            auto rects = packRows(sizes, p.contentWidth, p.contentHeight, p.margin);
            if (!rects) throw std::runtime_error(sheet.name + ": frames do not fit their own packing");
            out.push_back({p.contentWidth, p.contentHeight, *rects});
        }
        return out;
    }
    std::vector<Size2> sizes;
    for (const FrameDef& f : sheet.frames) sizes.push_back({f.width, f.height});
    // Packs once at base size and multiplies the result, so a frame keeps the same relative place
    // in each resolution. A base rect at 10, 4 of 43 x 43 becomes 20, 8 of 86 x 86 at factor 2.
    auto base = pack(sizes, sheet.contentWidth, sheet.contentHeight);
    if (!base) throw std::runtime_error(sheet.name + ": frames do not fit " + std::to_string(sheet.contentWidth) + " x " +
                                        std::to_string(sheet.contentHeight));
    for (const Resolution& r : kResolutions) {
        Layout l{sheet.contentWidth * r.factor, sheet.contentHeight * r.factor, {}};
        for (const Rect& b : *base) l.rects.push_back({b.x * r.factor, b.y * r.factor, b.w * r.factor, b.h * r.factor});
        out.push_back(std::move(l));
    }
    return out;
}

namespace {

// Quotes a frame name as a JSON key, putting a backslash before quotes and backslashes; other
// characters pass through unchanged.
std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

// Here resolution is an index into kResolutions, not the scale factor. Positions and sizes are
// pixels of that resolution's image.
std::string sheetJson(const SheetDef& sheet, const Layout& layout, int resolution) {
    const int factor = kResolutions[static_cast<std::size_t>(resolution)].factor;
    std::string s = "{\"sheet\":{\"frames\":[";
    for (std::size_t i = 0; i < sheet.frames.size(); ++i) {
        const FrameDef& f = sheet.frames[i];
        const Rect& r = layout.rects[i];
        if (i) s += ",";
        s += "\n{\"x\":" + std::to_string(r.x) + ",\"y\":" + std::to_string(r.y) + ",\"width\":" + std::to_string(r.w) +
             ",\"height\":" + std::to_string(r.h);
        // A trimmed frame also records where it sat on its page. The offset is held in base units
        // and multiplied, while the page size is looked up per resolution and so need not be an
        // exact multiple.
        if (f.trimOffset && sheet.pageSizes) {
            const auto& page = (*sheet.pageSizes)[static_cast<std::size_t>(resolution)];
            s += ",\"sourceX\":" + std::to_string((*f.trimOffset)[0] * factor) +
                 ",\"sourceY\":" + std::to_string((*f.trimOffset)[1] * factor) +
                 ",\"sourceWidth\":" + std::to_string(page[0]) + ",\"sourceHeight\":" + std::to_string(page[1]);
        }
        s += "}";
    }
    // Despite the key names, these are the pixel dimensions of this resolution's image, matching
    // the rects above.
    s += "],\n\"sheetContentWidth\":" + std::to_string(layout.imageWidth) +
         ",\"sheetContentHeight\":" + std::to_string(layout.imageHeight) + "},\n\"frameIndex\":{";
    for (std::size_t i = 0; i < sheet.frames.size(); ++i) {
        if (i) s += ",";
        // Frame numbers start at 1, so the first entry of the frames array is number 1.
        s += "\n" + jsonString(sheet.frames[i].name) + ":" + std::to_string(i + 1);
    }
    return s + "}}\n";
}

// The painter has to run before defs() and body() are read, since it fills the Frame. Sheets pass
// a different id for each frame because their art shares one SVG document, where ids must be
// unique.
std::string frameArt(const FrameDef& frame, const std::string& id, int width, int height) {
    Frame f(id, width, height);
    frame.paint(f);
    return "<defs>" + f.defs() + "</defs>" + f.body();
}

// Maps the view box vx, vy, vw, vh onto the cell x, y, w, h. Without a preserved aspect ratio the
// axes scale separately, so a 15 x 18 seed fills its 59 x 73 cell exactly; hidden overflow keeps
// art from spilling into neighbouring frames.
std::string viewport(double x, double y, double w, double h, double vx, double vy, double vw, double vh,
                     const std::string& content) {
    return "<svg x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) + "\" height=\"" + num(h) +
           "\" viewBox=\"" + num(vx) + " " + num(vy) + " " + num(vw) + " " + num(vh) +
           "\" preserveAspectRatio=\"none\" overflow=\"hidden\">" + content + "</svg>\n";
}

// The first pair is the output size in pixels, the second the units the content is drawn in: 640 x
// 960 over 320 x 480 doubles the drawing. An empty background adds no rect and leaves the image
// transparent.
std::string document(double w, double h, double viewW, double viewH, const std::string& content,
                     const std::string& background) {
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(w) + "\" height=\"" + num(h) +
                    "\" viewBox=\"0 0 " + num(viewW) + " " + num(viewH) + "\">\n";
    if (!background.empty())
        s += "<rect width=\"" + num(viewW) + "\" height=\"" + num(viewH) + "\" fill=\"" + background + "\"/>\n";
    return s + content + "</svg>\n";
}

// Workers draw job indices from one atomic counter, so each job runs once and long jobs don't hold
// up a fixed share. A failed job doesn't stop the others; it only makes the final result false.
bool runParallel(const std::vector<std::function<bool()>>& jobs, unsigned threads) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> ok{true};
    auto worker = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            try {
                if (!jobs[i]()) ok = false;
            } catch (const std::exception& e) {
                // An exception leaving a thread's function would end the program, so it becomes an
                // error line and a failed result. The static mutex is shared by all workers and
                // keeps these lines from mixing.
                static std::mutex m;
                std::lock_guard<std::mutex> lock(m);
                std::cerr << "error: " << e.what() << "\n";
                ok = false;
            }
        }
    };
    std::vector<std::thread> pool;
    // A thread count of 0 still gives one worker.
    for (unsigned t = 0; t < std::max(1u, threads); ++t) pool.emplace_back(worker);
    // The workers use next, ok and jobs by reference, so they must all finish before this function
    // returns.
    for (auto& t : pool) t.join();
    return ok;
}

// Writes beside the target and renames, so a failed write leaves an earlier file at path
// untouched. Throws on failure; inside a job, runParallel catches it.
void writeFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushing brings out write errors before the rename, and the inner scope closes the
        // stream first.
        if (!out.flush()) throw std::runtime_error("cannot write " + tmp);
    }
    fs::rename(tmp, path);
}

// Runs the renderer as a child process and waits for it. Arguments go straight to the program
// without a shell, so spaces in paths need no quoting.
bool renderSvg(const Options& options, const std::string& svgPath, const std::string& pngPath) {
    fs::create_directories(fs::path(pngPath).parent_path());
    const std::string tmp = pngPath + ".tmp";
    std::vector<std::string> args = {options.rsvg, "--format", "png", "--output", tmp, svgPath};
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which must therefore stay alive and unchanged
    // until the spawn. The array has to end in a null pointer.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, options.rsvg.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        std::cerr << "error: cannot start " << options.rsvg << "\n";
        return false;
    }
    int status = 0;
    // Success needs a normal exit with code 0; a child ended by a signal counts as a failure. In
    // either failure the rename below is skipped and an earlier PNG stays in place.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "error: " << options.rsvg << " failed on " << svgPath << "\n";
        return false;
    }
    fs::rename(tmp, pngPath);
    return true;
}

namespace {

// Pads the frames of a rendered sheet: each frame's edge pixels repeated into half the free
// space round it (Pack.hpp).
bool extrudeFrames(const std::string& pngPath, const Layout& layout) {
    SDL_Surface* loaded = IMG_Load(pngPath.c_str());
    if (!loaded) {
        std::cerr << "error: cannot read " << pngPath << ": " << IMG_GetError() << "\n";
        return false;
    }
    // Fixes the byte order to red, green, blue, alpha, whatever format the PNG was loaded in, so
    // that the buffer holds four bytes per pixel.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) return false;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h) * 4);
    // Copies row by row because a surface's pitch may be larger than width times 4, while the
    // buffer is tightly packed.
    for (int y = 0; y < s->h; ++y)
        std::copy_n(static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch,
                    static_cast<std::size_t>(s->w) * 4, rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(s->w) * 4);
    const int w = s->w, h = s->h;
    SDL_FreeSurface(s);
    // The rects are already in this resolution's pixels, so they apply to the image directly.
    extrude(rgba, w, h, layout.rects, extrusionRoom(layout.rects, 4));
    // This surface borrows the buffer instead of copying it, so rgba must outlive it.
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!out) return false;
    const std::string tmp = pngPath + ".tmp";
    const bool ok = IMG_SavePNG(out, tmp.c_str()) == 0;
    SDL_FreeSurface(out);
    if (!ok) {
        std::cerr << "error: cannot write " << tmp << ": " << IMG_GetError() << "\n";
        return false;
    }
    fs::rename(tmp, pngPath);
    return true;
}

// The single source of a sheet's file names, so its SVG, JSON and PNG differ only in extension.
std::string sheetFile(const SheetDef& s, int resolution, const char* ext) {
    return s.folder + "/" + s.name + "-sheet" + kResolutions[static_cast<std::size_t>(resolution)].suffix + ext;
}

// The SVG of one resolution of a sheet: each frame in its own clipped viewport.
std::string sheetSvg(const SheetDef& sheet, const Layout& layout) {
    std::string body;
    for (std::size_t i = 0; i < sheet.frames.size(); ++i) {
        const FrameDef& f = sheet.frames[i];
        const Rect& r = layout.rects[i];
        const std::string id = "f" + std::to_string(i + 1);
        // A trimmed frame paints its whole page, and the viewport shows just the window at the
        // trim offset. Page size 0 is used at every resolution because painters draw in base
        // units; the enlargement comes from the cell size.
        if (f.trimOffset && sheet.pageSizes) {
            const auto& page = (*sheet.pageSizes)[0];
            body += viewport(r.x, r.y, r.w, r.h, (*f.trimOffset)[0], (*f.trimOffset)[1], f.width, f.height,
                             frameArt(f, id, page[0], page[1]));
        } else {
            body += viewport(r.x, r.y, r.w, r.h, 0, 0, f.width, f.height, frameArt(f, id, f.width, f.height));
        }
    }
    // Output size and view box are equal here, as the layout is already in pixels.
    return document(layout.imageWidth, layout.imageHeight, layout.imageWidth, layout.imageHeight, body);
}

}  // namespace

bool generateAll(const Options& options) {
    // Once, before the threads: the PNG reader and writer the padding uses.
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
        std::cerr << "error: no PNG support: " << IMG_GetError() << "\n";
        return false;
    }
    std::vector<SheetDef> sheets;
    // Each list is a copy, since the braced list's elements are const; its sheets can then be
    // moved out. A non-empty only must equal the sheet's whole name, and it also leaves out the
    // single images and data files.
    for (auto list : {gameSheets(), menuSheets(), contentSheets()})
        for (auto& s : list)
            if (options.only.empty() || s.name == options.only) sheets.push_back(std::move(s));
    std::vector<ImageDef> images;
    if (options.only.empty()) images = singleImages();

    // Runs parallel to sheets, with layouts[i] belonging to sheets[i]. Doing every layout before
    // the jobs means a sheet that doesn't fit stops the run before anything is written.
    std::vector<std::vector<Layout>> layouts;
    try {
        for (const SheetDef& sheet : sheets) layouts.push_back(layoutSheet(sheet));
    } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << "\n";
        return false;
    }

    std::vector<std::function<bool()>> jobs;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        for (int res = 0; res < 3; ++res) {
            // The job holds references into sheets and layouts, so neither vector may change from
            // here until runParallel returns. The loop variable res is captured by value because
            // it changes.
            jobs.push_back([&options, &sheet = sheets[i], &layout = layouts[i][static_cast<std::size_t>(res)], res] {
                const std::string svg = options.workDir + "/" + sheetFile(sheet, res, ".svg");
                writeFile(svg, sheetSvg(sheet, layout));
                writeFile(options.outDir + "/" + sheetFile(sheet, res, ".json"), sheetJson(sheet, layout, res));
                const std::string png = options.outDir + "/" + sheetFile(sheet, res, ".png");
                // Padding works on the rendered PNG, so it runs only after a successful render.
                return renderSvg(options, svg, png) && extrudeFrames(png, layout);
            });
        }
    }
    for (const ImageDef& image : images) {
        jobs.push_back([&options, &image] {
            // Wraps the image as a frame so that frameArt can paint it. It is drawn in content
            // units and scaled by the document: a launch image of 320 x 480 units can come out at
            // 640 x 960 pixels.
            const FrameDef f{image.path, image.contentWidth, image.contentHeight, image.paint, {}};
            const std::string svg = options.workDir + "/" + image.path + ".svg";
            writeFile(svg, document(image.pixelWidth, image.pixelHeight, image.contentWidth, image.contentHeight,
                                    frameArt(f, "f", image.contentWidth, image.contentHeight)));
            return renderSvg(options, svg, options.outDir + "/" + image.path);
        });
    }
    if (options.only.empty())
        for (const DataFile& file : dataFiles()) writeFile(options.outDir + "/" + file.path, file.text);
    return runParallel(jobs, options.threads);
}

}  // namespace art
