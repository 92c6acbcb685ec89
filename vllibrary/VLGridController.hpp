#pragma once
// VLGridController: an endless plane of equal cells, tiled from a small matrix of image entries
// that repeats on the axes the grid loops on; a tile exists only for the cells near the screen.
// It is an item stage (VLStage) whose items are tiles and whose buffer holds a GridCell record
// for each free cell of the boundary of the tiles present and of the ring of cells around it,
// rebuilt by an update that finds the boundary, a cell's occupation or the buffer changed.
// Cell (column, row), numbered from 1, covers x from (column - 1) x width to column x width
// (exclusive) in the group's coordinates, and y likewise; 0 and negative numbers are cells too.
//
// The matrix of GridImage entries (or getImageForCoordinates with getGridDimensions) repeats on
// the looping axes (image index 1 + ((index - 1) mod count), never negative) and ends on the
// others. The insert and remove frames are the screen (read at construction) widened by the
// margins in cells. Construction loads the screen-sized area at (xInitial, yInitial) and updates
// once; each update is the stage's update, then the boundary (the insert frame's cells widened
// by every tile's, taken again only when a tile was added, removed or changed its geometry) and
// the buffer: the boundary's free cells, then the ring around it (left and right columns,
// bottom and top rows, the four corners), each only where the axis loops or the cell lies
// inside the grid. Building marks a cell occupied; removing frees the cell of the
// tile's position. An entry without a builder gives a placeholder record {x, y, width, height},
// which the stage removes by that rectangle.
//
// VLParallax: a group of grid layers, each moved by its own fraction (`velocityFactor`) of the
// group's movement. Each layer lies in its own group inserted at its `zIndex` (1 the bottom; a
// later layer of the same index lies below); `move` translates each layer by its factor of
// (dx, dy); `setPosition` moves the group and translates each layer back by the part it does not
// follow, so a factor 0 stands still on screen; `loadPosition` finishes each layer and loads the
// coordinate (built at the next update); `start`/`stop` move it by velocity x orientation every
// frame.
//
// The dynamic modules: VLGridController.newGridController(params) and VLParallax.new(params)
// read records through the GridParams and GridImage schemas and gridParamsFrom /
// parallaxLayerFrom (the callbacks, `loops` as a flag or {x, y}, `velocityFactor` as a number or
// {x, y}), completing every record in place and giving each layer record its `group`. An
// entry's `image` is a builder or an image params record for VLStyle.newImage. Pairs of results
// (indexForPosition, positionForIndex) come back as records.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Pool.hpp"
#include "engine/Value.hpp"
#include "engine/display/Group.hpp"
#include "vllibrary/VLStage.hpp"

namespace engine {
class App;
}

namespace vl {

class GridController;

// The record the grid buffers for a free cell: `x` and `y` (the cell's centre, which is also its
// trigger's), `column`, `row`, `imageColumn`, `imageRow`, `triggerWidth` and `triggerHeight`
// (the cell's size), each a field read and written by name; the stage reads it typed. Cells are
// made in pooled blocks, since the ring of cells is buffered again whenever the boundary moves.
class GridCell : public StageRecord {
public:
    VL_BOUND(GridCell);
    std::string typeName() const override { return "gridCell"; }
    StageTrigger stageTrigger() const override { return {triggerX, triggerY, triggerWidth, triggerHeight}; }
    double x = 0, y = 0, triggerX = 0, triggerY = 0, triggerWidth = 0, triggerHeight = 0;
    int column = 0, row = 0, imageColumn = 0, imageRow = 0;
};

// What a cell shows: `image`, a builder (function value) giving the tile's display object;
// without one the tile is a placeholder record of the cell. The offsets and their variations
// must keep the tile inside its cell.
struct GridImage {
    Value image;
    double offsetX = 0, offsetY = 0, offsetXVariation = 0, offsetYVariation = 0;
    static void schema(Schema<GridImage>& s);
};

struct GridParams {
    std::shared_ptr<engine::Group> group;           // required
    std::vector<std::vector<GridImage>> images;     // by image row, then image column
    double width = 320, height = 480;
    double offsetLeft = 0, offsetRight = 0, offsetTop = 0, offsetBottom = 0;  // in cells
    std::optional<double> exitOffsetLeft, exitOffsetRight, exitOffsetTop, exitOffsetBottom;
    double xInitial = 0, yInitial = 0;
    bool loopsX = true, loopsY = true;
    // Used without an `images` matrix.
    std::function<GridImage(GridController&, int column, int row)> getImageForCoordinates;
    std::function<std::pair<int, int>()> getGridDimensions;  // columns, rows
    // A position among the group's children for a new tile (0-based), or nothing: on top.
    std::function<std::optional<std::size_t>(GridController&, const Value& tile, int column, int row)> getZIndexForItem;
    // The record fields, the callbacks (function values called with the grid controller first)
    // and `loops` (a flag or a record of `x`, `y`).
    static void schema(Schema<GridParams>& s);
};

// A grid parameter record, completed in place from the defaults, with its callbacks (function
// values, called with the grid controller first) and `loops` (a flag or a record of `x`, `y`).
GridParams gridParamsFrom(const Value& record, const Where& where);

class GridController : public Object {
public:
    GridController(engine::App& app, GridParams params);
    static std::shared_ptr<GridController> create(engine::App& app, GridParams params);
    std::string typeName() const override { return "gridController"; }
    VL_BOUND(GridController);

    VLStage& stage() { return *stage_; }
    const std::shared_ptr<engine::Group>& group() const { return params_.group; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }

    void loadCoordinate(double x, double y);
    std::pair<int, int> indexForPosition(double x, double y) const;
    std::pair<std::optional<int>, std::optional<int>> imageIndexForIndex(int column, int row) const;
    engine::Point positionForIndex(int column, int row) const;
    void addIndexToBoundary(int column, int row);
    void updateBoundary();
    void addBufferParamsForColumnRow(int column, int row);
    void updateBoundaryBuffer();
    void setOccupiedForColumnRow(bool occupied, int column, int row) {
        // A free cell is one not listed: the list holds the occupied cells only, in pooled
        // nodes, so that tiles coming and going as the camera climbs allocate nothing.
        if (occupied)
            occupied_.insert_or_assign({column, row}, true);
        else
            occupied_.erase({column, row});
        ++occupiedChanges_;
    }
    bool getOccupiedForColumnRow(int column, int row) const;
    // Frees the cell of a tile's position. Removing a tile does this after taking the tile off
    // the display; an owner that replaces the stage's `removeItem` hook (to keep its tiles for
    // later) calls it itself.
    void freeCellOf(const Value& tile);
    // The stage's update, then the boundary and its buffer. The buffer is rebuilt only when
    // the boundary, a cell's occupation or the buffer itself changed since it was last built
    // (otherwise it already holds the records a rebuild would give, the same ones).
    void update();
    void finish() { stage_->finish(); }

    struct Boundary {
        int minCol = 0, maxCol = 0, minRow = 0, maxRow = 0;
        bool operator==(const Boundary&) const = default;
    };
    const std::optional<Boundary>& boundary() const { return boundary_; }
    double velocityFactorX = 1, velocityFactorY = 1;

private:
    // updateBoundary() with the stage's insert frame given.
    void updateBoundaryIn(const StageRect& frame);
    Value buildTile(const Value& cell);
    void releaseTile(const Value& tile);
    engine::App& app_;
    GridParams params_;
    int columns_ = 0, rows_ = 0;
    std::shared_ptr<VLStage> stage_;
    std::map<std::pair<int, int>, bool, std::less<std::pair<int, int>>,
             engine::PoolAllocator<std::pair<const std::pair<int, int>, bool>>> occupied_;
    std::uint64_t occupiedChanges_ = 0;
    std::optional<Boundary> boundary_;
    // What the buffer was last built from by update: the boundary, the occupation's and the
    // buffer's change counts after it.
    struct BuiltBuffer {
        Boundary boundary;
        std::uint64_t occupiedChanges = 0, bufferChanges = 0;
    };
    std::optional<BuiltBuffer> built_;
    // The cells of the tiles present as the boundary last took them (nothing: no tiles), with
    // the stage's item changes and the sum of the tiles' geometry versions then.
    struct TileCells {
        std::uint64_t itemChanges = 0, versions = 0;
        std::optional<Boundary> cells;
    };
    std::optional<TileCells> tileCells_;
    // The tiles' display objects, in the stage's order, taken when the stage's count of item
    // changes was `itemChanges` (none kept when a tile is a placeholder record: `displayed`).
    struct TileObjects {
        bool taken = false, displayed = false;
        std::uint64_t itemChanges = 0;
        std::vector<const engine::DisplayObject*> objects;
    };
    TileObjects tileObjects_;
};

// A layer record (every grid field, `layerXOffset`, `layerYOffset`, `velocityFactor`: a
// number for both axes or a record of `x` and `y`, `zIndex`), completed in place.
struct ParallaxLayer;
ParallaxLayer parallaxLayerFrom(const Value& record, const Where& where);

struct ParallaxLayer {
    GridParams grid;
    double layerXOffset = 0, layerYOffset = 0;
    double velocityFactorX = 1, velocityFactorY = 1;
    std::size_t zIndex = 1;
};

class Parallax : public engine::Group {
public:
    // Each layer's group is made here (its grid's `group` is set to it).
    static std::shared_ptr<Parallax> create(engine::App& app, std::vector<ParallaxLayer> layers, double velocity = 1,
                                            engine::Point orientation = {-1, 0});
    explicit Parallax(engine::App& app) : app_(app) {}
    std::string typeName() const override { return "parallax"; }
    VL_BOUND(Parallax);

    void move(double dx, double dy);
    void setPosition(double x, double y);
    void loadPosition(double x, double y);
    void start();
    void stop() { frames_.disconnect(); }
    const std::vector<std::shared_ptr<GridController>>& layers() const { return layers_; }
    double velocity = 1;
    engine::Point orientation{-1, 0};

private:
    engine::App& app_;
    std::vector<std::shared_ptr<GridController>> layers_;
    engine::ScopedConnection frames_;
};

// The module "vllibrary.VLGridController": `newGridController` (params).
class GridControllerModule : public ModuleObject {
public:
    explicit GridControllerModule(engine::App& app) : ModuleObject(app) {}
    VL_BOUND(GridControllerModule);
};

// The module "vllibrary.VLParallax": `new` {layers, velocity, orientation}, the parameter
// record and each layer record completed in place, each layer record receiving its group.
class ParallaxModule : public ModuleObject {
public:
    explicit ParallaxModule(engine::App& app) : ModuleObject(app) {}
    VL_BOUND(ParallaxModule);
    static std::shared_ptr<Parallax> fromRecord(engine::App& app, const Value& params, const Where& where);
};

}  // namespace vl
