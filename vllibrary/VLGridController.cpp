/*
 * Fills the visible part of a tiled plane with images, creating tiles as cells come into view and
 * releasing them as they leave, and stacks such grids into a parallax. Each update lets the stage
 * add and remove tiles through the grid's two hooks, then measures which cells the frame and the
 * tiles cover, then buffers the free cells in and around that area for the next round. The
 * occupied map ties these steps together by keeping a cell from being buffered while it has a
 * tile. A parallax moves its layers' groups by their own factors and updates each grid after every
 * move.
 */
#include "vllibrary/VLGridController.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <variant>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Pool.hpp"
#include "engine/Random.hpp"
#include "engine/display/DisplayObject.hpp"
#include "engine/display/Group.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLScreenDimensions.hpp"
#include "vllibrary/VLStyle.hpp"

namespace vl {

namespace {

// 1 + ((index - 1) mod count), never negative.
int wrapped(int index, int count) {
    // The % operator keeps the sign of its left side, hence the correction: with count 5, index 0
    // gives -1, then 4, then column 5, while index 6 gives 0 and so 1. The count must be above
    // zero, which the caller checks.
    const int m = (index - 1) % count;
    return 1 + (m < 0 ? m + count : m);
}

// Widens `boundary` to take in the cell (column, row); an empty one becomes that cell.
template <class Boundary>
void gridWiden(std::optional<Boundary>& boundary, int column, int row) {
    if (!boundary) {
        // The fields go in the order minCol, maxCol, minRow, maxRow, so each index is given twice.
        boundary = Boundary{column, column, row, row};
        return;
    }
    boundary->minCol = std::min(boundary->minCol, column);
    boundary->maxCol = std::max(boundary->maxCol, column);
    boundary->minRow = std::min(boundary->minRow, row);
    boundary->maxRow = std::max(boundary->maxRow, row);
}

const engine::DisplayObject* gridTileObject(const Value& tile) {
    return tile.isObject() ? detail::castObject<engine::DisplayObject>(tile.asObject().get()) : nullptr;
}

// A tile's position: a display object's own, else the placeholder record's `x` and `y`.
engine::Point tilePosition(const Value& tile) {
    if (const auto* object = gridTileObject(tile)) return {object->x(), object->y()};
    // Placeholders have no display object but still hold a cell, so their record must keep the x
    // and y it was built with.
    return {tile.get("x").numberOr(0), tile.get("y").numberOr(0)};
}

}  // namespace

GridController::GridController(engine::App& app, GridParams params) : app_(app), params_(std::move(params)) {
    if (!params_.group) throw Error("ERROR : VLGridController : newGridController - a grid needs its group");
    // A table of images takes precedence over the dimensions callback. The column count comes from
    // the first row alone, so every other row needs at least as many entries.
    if (!params_.images.empty()) {
        rows_ = static_cast<int>(params_.images.size());
        columns_ = static_cast<int>(params_.images.front().size());
    } else if (params_.getGridDimensions) {
        std::tie(columns_, rows_) = params_.getGridDimensions();
    }
    const ScreenGeometry g = screenGeometry(app);
    const GridParams& p = params_;
    StageConfiguration c;
    // Offsets are counted in tiles, not in screen units: with screenLeft 0, width 100 and
    // offsetLeft 1, the edge lies at -100, one whole tile outside the screen.
    c.stageOffsetLeft = g.screenLeft - p.offsetLeft * p.width;
    c.stageOffsetRight = g.screenRight + p.offsetRight * p.width;
    c.stageOffsetTop = g.screenTop - p.offsetTop * p.height;
    c.stageOffsetBottom = g.screenBottom + p.offsetBottom * p.height;
    // An exit offset left unset takes the matching entry offset, so tiles then enter and leave at
    // the same edge.
    c.stageExitOffsetLeft = g.screenLeft - p.exitOffsetLeft.value_or(p.offsetLeft) * p.width;
    c.stageExitOffsetRight = g.screenRight + p.exitOffsetRight.value_or(p.offsetRight) * p.width;
    c.stageExitOffsetTop = g.screenTop - p.exitOffsetTop.value_or(p.offsetTop) * p.height;
    c.stageExitOffsetBottom = g.screenBottom + p.exitOffsetBottom.value_or(p.offsetBottom) * p.height;
    stage_ = VLStage::create(app, params_.group, c);
}

std::shared_ptr<GridController> GridController::create(engine::App& app, GridParams params) {
    auto grid = std::make_shared<GridController>(app, std::move(params));
    // The grid owns the stage and the stage keeps these hooks, so a shared pointer in them would
    // form a cycle that keeps both alive. The hooks are set here because a weak pointer to the
    // grid does not exist until its constructor has finished.
    std::weak_ptr<GridController> weak = grid;
    grid->stage_->addItem = [weak](VLStage&, const Value& cell) {
        auto g = weak.lock();
        return g ? g->buildTile(cell) : Value();
    };
    grid->stage_->removeItem = [weak](VLStage&, const Value& tile) {
        if (auto g = weak.lock()) g->releaseTile(tile);
    };
    // The starting cells are buffered before the first update, which hands them to the stage; the
    // hooks above must already be in place by then.
    grid->loadCoordinate(grid->params_.xInitial, grid->params_.yInitial);
    grid->update();
    return grid;
}

std::pair<int, int> GridController::indexForPosition(double x, double y) const {
    // Floor is needed because a plain cast rounds toward zero: with width 100, x = -10 must give
    // column 0, but truncation would put it in column 1. Column 1 covers 0 up to but not including
    // 100, and x = 100 is column 2.
    return {1 + static_cast<int>(std::floor(x / params_.width)), 1 + static_cast<int>(std::floor(y / params_.height))};
}

engine::Point GridController::positionForIndex(int column, int row) const {
    // Gives the centre of the cell, not its corner: with width 100, column 1 is at 50 and column 0
    // at -50. The centre maps back to the same cell in indexForPosition.
    return {(column - 1) * params_.width + params_.width / 2, (row - 1) * params_.height + params_.height / 2};
}

std::pair<std::optional<int>, std::optional<int>> GridController::imageIndexForIndex(int column, int row) const {
    auto axis = [](int index, int count, bool loops) -> std::optional<int> {
        // An axis without images yields nothing, which also keeps a zero count away from the
        // modulo in wrapped. With 3 columns, index 4 becomes 1 when the axis loops and has no
        // image when it does not.
        if (count <= 0) return std::nullopt;
        if (loops) return wrapped(index, count);
        if (index >= 1 && index <= count) return index;
        return std::nullopt;
    };
    return {axis(column, columns_, params_.loopsX), axis(row, rows_, params_.loopsY)};
}

bool GridController::getOccupiedForColumnRow(int column, int row) const {
    // A cell without an entry counts as free, just like one whose entry is false.
    auto it = occupied_.find({column, row});
    return it != occupied_.end() && it->second;
}

void GridController::loadCoordinate(double x, double y) {
    stage_->clearBuffer();
    const auto [column, row] = indexForPosition(x, y);
    // The part of the first cell that lies before (x, y). With width 100, screen width 320 and x =
    // 130, the first column is 2 and 30 is wasted; the count is 1 + ceil((320 - 100 + 30) / 100) =
    // 4, so columns 2 to 5 span 100 to 500 and cover the needed 130 to 450.
    const double wastedW = x - (column - 1) * params_.width, wastedH = y - (row - 1) * params_.height;
    const ScreenGeometry g = screenGeometry(app_);
    const int columns = 1 + static_cast<int>(std::ceil((g.screenWidth - params_.width + wastedW) / params_.width));
    const int rows = 1 + static_cast<int>(std::ceil((g.screenHeight - params_.height + wastedH) / params_.height));
    for (int c = column; c < column + columns; ++c)
        for (int r = row; r < row + rows; ++r) addBufferParamsForColumnRow(c, r);
}

void GridController::addIndexToBoundary(int column, int row) { gridWiden(boundary_, column, row); }

void GridController::updateBoundary() { updateBoundaryIn(stage_->getInsertFrame()); }

void GridController::updateBoundaryIn(const StageRect& frame) {
    const auto [minCol, minRow] = indexForPosition(frame.left, frame.top);
    const auto [maxCol, maxRow] = indexForPosition(frame.right, frame.bottom);
    // Starts over from the frame at each call instead of widening the old boundary, so the
    // boundary can also shrink as tiles leave.
    boundary_ = Boundary{minCol, maxCol, minRow, maxRow};
    // The tiles' cells are taken again only when the tiles or one's geometry changed: with the
    // same items, the sum of their geometry versions (each only grows) is the same only when
    // every version is. Placeholder records, read by name, are always read again.
    const std::vector<Value>& tiles = stage_->items();
    TileObjects& taken = tileObjects_;
    if (!taken.taken || taken.itemChanges != stage_->itemChanges()) {
        // Taken again with the items: while the stage's count of item changes stands, it holds
        // the same items, so the objects taken stay alive and in order.
        taken.taken = taken.displayed = true;
        taken.itemChanges = stage_->itemChanges();
        taken.objects.clear();
        for (const Value& tile : tiles) {
            const engine::DisplayObject* object = gridTileObject(tile);
            // One placeholder is enough to give up on the version check for the whole set, since a
            // plain record has no geometry version. The object list may then be incomplete, and it
            // is not read while `displayed` is false.
            if (!object) {
                taken.displayed = false;
                break;
            }
            taken.objects.push_back(object);
        }
    }
    const bool displayed = taken.displayed;
    std::uint64_t versions = 0;
    if (displayed)
        for (const engine::DisplayObject* object : taken.objects) versions += object->geometryVersion();
    std::optional<Boundary> fresh;
    // Points at the remembered cells when they still hold, otherwise at the set gathered below, so
    // the code after the branch is the same for both.
    const std::optional<Boundary>* cells = &fresh;
    if (displayed && tileCells_ && tileCells_->itemChanges == stage_->itemChanges() && tileCells_->versions == versions) {
        cells = &tileCells_->cells;
    } else {
        for (const Value& tile : tiles) {
            const engine::Point at = tilePosition(tile);
            const auto [c, r] = indexForPosition(at.x, at.y);
            gridWiden(fresh, c, r);
        }
        // Dropped first, so that a set with a placeholder leaves no remembered cells behind for a
        // later call to match.
        tileCells_.reset();
        if (displayed) tileCells_ = TileCells{stage_->itemChanges(), versions, fresh};
    }
    // With no tiles on the stage the boundary is just the frame's cells.
    if (!*cells) return;
    // The union of the tiles' cells reaches as far as its two corners.
    addIndexToBoundary((*cells)->minCol, (*cells)->minRow);
    addIndexToBoundary((*cells)->maxCol, (*cells)->maxRow);
}

void GridController::addBufferParamsForColumnRow(int column, int row) {
    // Occupied cells and cells without an image are turned away here, so callers may offer whole
    // ranges without checking them. Without the first test a cell could get a second tile.
    if (getOccupiedForColumnRow(column, row)) return;
    const auto [imageColumn, imageRow] = imageIndexForIndex(column, row);
    if (!imageColumn || !imageRow) return;
    const engine::Point centre = positionForIndex(column, row);
    // Pooled blocks: the ring of cells is buffered again whenever the boundary moves.
    auto cell = std::allocate_shared<GridCell>(engine::PoolAllocator<GridCell>{});
    // The trigger area is the cell itself, centred on the same point and one tile in size,
    // whatever offset the image is given later.
    cell->x = cell->triggerX = centre.x;
    cell->y = cell->triggerY = centre.y;
    cell->column = column;
    cell->row = row;
    cell->imageColumn = *imageColumn;
    cell->imageRow = *imageRow;
    cell->triggerWidth = params_.width;
    cell->triggerHeight = params_.height;
    stage_->addParamsToBuffer(Value(std::static_pointer_cast<Object>(cell)));
}

// Buffers the free cells of the boundary, then a ring one cell wide around it, so neighbours are
// ready before the frame reaches them. For columns 1 to 3 and rows 1 to 2 that offers 6 cells
// inside, 4 at the sides, 6 above and below and 4 corners, 20 in all. The buffer is emptied first
// because cells from an earlier boundary may no longer be near.
void GridController::updateBoundaryBuffer() {
    if (!boundary_) return;
    stage_->clearBuffer();
    const Boundary b = *boundary_;
    for (int r = b.minRow; r <= b.maxRow; ++r)
        for (int c = b.minCol; c <= b.maxCol; ++c) addBufferParamsForColumnRow(c, r);
    const int left = b.minCol - 1, right = b.maxCol + 1, bottom = b.maxRow + 1, top = b.minRow - 1;
    auto columnInside = [&](int c) { return c >= 1 && c <= columns_; };
    auto rowInside = [&](int r) { return r >= 1 && r <= rows_; };
    const bool lx = params_.loopsX, ly = params_.loopsY;
    for (int c : {left, right})
        if (lx || columnInside(c))
            for (int r = b.minRow; r <= b.maxRow; ++r) addBufferParamsForColumnRow(c, r);
    for (int r : {bottom, top})
        if (ly || rowInside(r))
            for (int c = b.minCol; c <= b.maxCol; ++c) addBufferParamsForColumnRow(c, r);
    // The sides and rows above leave the corners out, so each ring cell is offered once. A corner
    // is offered when both axes loop or when it lies inside the grid.
    for (auto [c, r] : {std::pair{left, bottom}, {left, top}, {right, bottom}, {right, top}})
        if ((lx && ly) || (columnInside(c) && rowInside(r))) addBufferParamsForColumnRow(c, r);
}

Value GridController::buildTile(const Value& cell) {
    // A cell this grid buffered is read typed; a record an owner buffered, by name.
    const auto* typed = dynamic_cast<const GridCell*>(cell.isObject() ? cell.asObject().get() : nullptr);
    auto number = [&](const char* field, double GridCell::*member) {
        return typed ? typed->*member : cell.get(field).asNumber();
    };
    auto whole = [&](const char* field, int GridCell::*member) {
        return typed ? typed->*member : static_cast<int>(cell.get(field).asNumber());
    };
    const int column = whole("column", &GridCell::column), row = whole("row", &GridCell::row);
    addIndexToBoundary(column, row);
    // Marked before the image is fetched, so a callback that asks about this cell already finds it
    // taken. The mark also stands when the result is a placeholder, which keeps an empty cell from
    // being buffered again and again.
    setOccupiedForColumnRow(true, column, row);
    const int ic = whole("imageColumn", &GridCell::imageColumn), ir = whole("imageRow", &GridCell::imageRow);
    // Image indexes count from 1 and the table from 0, hence the subtraction. With neither a table
    // nor a callback the entry is empty and the cell becomes a placeholder.
    const GridImage entry = !params_.images.empty() ? params_.images[ir - 1][ic - 1]
                            : params_.getImageForCoordinates ? params_.getImageForCoordinates(*this, ic, ir)
                                                             : GridImage{};
    const double x = number("x", &GridCell::x), y = number("y", &GridCell::y);
    engine::DisplayObjectPtr object;
    // A function is called for each tile and returns the display object, while a table is taken as
    // image parameters for the style module. If either leaves the object null, the placeholder
    // below stands in.
    if (entry.image.isFunction())
        object = entry.image().asObjectOf<engine::DisplayObject>();
    else if (entry.image.isTable())
        object = app_.get<StyleModule>().newImage(
            fromValue<ImageParams>(entry.image, Where{&app_.console(), "VLGridController", "addItem"}));
    if (!object)  // a placeholder: the cell it stands for
        return Value::record({{"x", x}, {"y", y}, {"width", params_.width}, {"height", params_.height}});
    auto& random = app_.get<engine::Random>();
    // The random draw is scaled by the variation and added to the fixed offset. Both axes draw
    // even when their variation is 0, so each displayed tile uses up two numbers of the App's
    // shared generator.
    const double ox = entry.offsetX + random.real() * entry.offsetXVariation;
    const double oy = entry.offsetY + random.real() * entry.offsetYVariation;
    object->setX(x + ox);
    object->setY(y + oy);
    Value tile(std::static_pointer_cast<Object>(object));
    std::optional<std::size_t> at;
    // The callback sees the tile at its final position but not yet in the group. Its result is a
    // position counted from 0; without one the tile is inserted with no index.
    if (params_.getZIndexForItem) at = params_.getZIndexForItem(*this, tile, column, row);
    if (at)
        params_.group->insert(*at, object);
    else
        params_.group->insert(object);
    return tile;
}

void GridController::releaseTile(const Value& tile) {
    // A placeholder is not a display object, so for it only the cell is freed.
    if (auto object = tile.asObjectOf<engine::DisplayObject>()) object->removeSelf();
    freeCellOf(tile);
}

void GridController::freeCellOf(const Value& tile) {
    // The cell is worked out from the tile's position, since no index is stored with it: with
    // width 100, a tile at x = 150 frees column 2. Its random and fixed offsets must therefore
    // keep it within half a tile of the centre; at 210 it would count as column 3. Moving a tile
    // by hand has the same effect.
    const engine::Point at = tilePosition(tile);
    const auto [c, r] = indexForPosition(at.x, at.y);
    setOccupiedForColumnRow(false, c, r);
}

void GridController::update() {
    // Holds the grid for the whole update, since callbacks run by the stage might drop the last
    // outside reference to it.
    auto self = shared_from_this();
    // The stage's update took the group's world matrix after its last listener: the frame is
    // measured with it rather than walking the group's parents again.
    if (const std::optional<engine::Matrix> world = stage_->update())
        updateBoundaryIn(stage_->getInsertFrame(*world));
    else
        updateBoundary();
    // Rebuilding can be skipped only when all three inputs stand: the same boundary, no cell taken
    // or freed, and no change to the buffer by anyone else, such as loadCoordinate. Both branches
    // above set the boundary, so reading it here is valid.
    if (built_ && built_->boundary == *boundary_ && built_->occupiedChanges == occupiedChanges_ &&
        built_->bufferChanges == stage_->bufferChanges())
        return;
    updateBoundaryBuffer();
    // The buffer's change count is read after the rebuild, because the rebuild itself changes the
    // buffer; a count taken before would not match next time.
    built_ = BuiltBuffer{*boundary_, occupiedChanges_, stage_->bufferChanges()};
}

// ---- parallax ----

std::shared_ptr<Parallax> Parallax::create(engine::App& app, std::vector<ParallaxLayer> layers, double velocity,
                                           engine::Point orientation) {
    auto p = std::make_shared<Parallax>(app);
    for (ParallaxLayer& layer : layers) {
        auto group = engine::Group::create();
        // A zIndex of 1 is the bottom position, 0. The position is capped at the present number of
        // children, so a first layer with zIndex 5 also lands at 0, and the order in which layers
        // are given matters.
        p->insert(std::min(layer.zIndex > 0 ? layer.zIndex - 1 : 0, p->numChildren()), group);
        // The group must be set before the grid is made, as the grid's constructor raises without
        // one.
        layer.grid.group = group;
        auto grid = GridController::create(app, layer.grid);
        grid->velocityFactorX = layer.velocityFactorX;
        grid->velocityFactorY = layer.velocityFactorY;
        group->setX(layer.layerXOffset);
        group->setY(layer.layerYOffset);
        // The grid already updated itself while its group stood at the origin; the layer offsets
        // have moved it since, so the visible cells are measured again.
        grid->update();
        p->layers_.push_back(grid);
    }
    p->velocity = velocity;
    p->orientation = orientation;
    return p;
}

void Parallax::move(double dx, double dy) {
    for (const auto& layer : layers_) {
        // The parallax itself stays where it is and only the layers shift: a factor of 0.5 turns
        // dx = 10 into 5.
        layer->group()->translate(dx * layer->velocityFactorX, dy * layer->velocityFactorY);
        layer->update();
    }
}

void Parallax::setPosition(double x, double y) {
    // The distance must be taken before setX and setY overwrite the old position.
    const double dx = x - this->x(), dy = y - this->y();
    setX(x);
    setY(y);
    for (const auto& layer : layers_) {
        // The layers already travel with their parent, so each is pulled back by the part it
        // should not follow. With dx = 10 and factor 0.5 the layer moves by -5 inside the parent
        // and by 5 overall; with factor 1 it is not shifted at all.
        layer->group()->translate(-(dx - dx * layer->velocityFactorX), -(dy - dy * layer->velocityFactorY));
        layer->update();
    }
}

void Parallax::loadPosition(double x, double y) {
    for (const auto& layer : layers_) {
        // Runs before the cells are loaded, because loadCoordinate passes over cells still marked
        // occupied. Loading only fills the buffer; tiles are built by a later update of the layer.
        layer->finish();
        layer->loadCoordinate(x, y);
    }
}

void Parallax::start() {
    // The listener is tied to a weak pointer, so it neither keeps the parallax alive nor runs on
    // it once it is gone. The velocity is a distance per frame, not scaled by elapsed time:
    // velocity 2 with orientation (-1, 0) moves by -2 on each frame. Both are read afresh each
    // time, so changes take effect on the next frame.
    std::weak_ptr<Object> self = weak_from_this();
    frames_ = app_.runtime().on<engine::EnterFrameEvent>(
        self, [this](const engine::EnterFrameEvent&) { move(velocity * orientation.x, velocity * orientation.y); });
}

// ---- the style factory ----

std::shared_ptr<Parallax> StyleModule::newParallax(const ParallaxParams& p) {
    const Value style = getStyle(p.style, getStyleSheet(p.styleSheet, "parallax"), "newParallax");
    // fromRecord writes defaults and the layers' groups into the record it is given, here the one
    // getStyle returned.
    return ParallaxModule::fromRecord(app(), style, Where{&app().console(), "VLStyle", "newParallax"});
}

Value parallaxValue(StyleModule& style, const ParallaxParams& params) {
    return Value(std::static_pointer_cast<Object>(style.newParallax(params)));
}

// ---- the dynamic face ----

void GridImage::schema(Schema<GridImage>& s) {
    s.field("image", &GridImage::image)
        .field("offsetX", &GridImage::offsetX)
        .field("offsetY", &GridImage::offsetY)
        .field("offsetXVariation", &GridImage::offsetXVariation)
        .field("offsetYVariation", &GridImage::offsetYVariation)
        .completesRecord();
}

namespace {

Value gridValue(GridController& grid) { return Value(grid.shared_from_this()); }

// Anything that is not a number counts as 0, which as a grid dimension means no images on that
// axis.
int whole(const Value& v) { return static_cast<int>(std::floor(v.numberOr(0))); }

// A value for both axes, or a record of `x` and `y` (an axis left out takes the default).
template <class T>
struct PerAxis {
    std::optional<T> x{}, y{};
    static void schema(Schema<PerAxis>& s) { s.field("x", &PerAxis::x).field("y", &PerAxis::y); }
};
template <class T>
using EitherAxis = std::variant<T, PerAxis<T>>;
template <class T>
std::pair<T, T> axes(const EitherAxis<T>& v, T byDefault) {
    // A single value serves both axes, while a record may name just one: loops = {x = false} gives
    // (false, true) with the default true.
    if (const T* both = std::get_if<T>(&v)) return {*both, *both};
    const auto& each = std::get<PerAxis<T>>(v);
    return {each.x.value_or(byDefault), each.y.value_or(byDefault)};
}

// A layer record's own fields (its grid fields are the grid's).
struct LayerRecord {
    double layerXOffset = 0, layerYOffset = 0;
    EitherAxis<double> velocityFactor = 1.0;
    double zIndex = 1;
    static void schema(Schema<LayerRecord>& s) {
        s.field("layerXOffset", &LayerRecord::layerXOffset).field("layerYOffset", &LayerRecord::layerYOffset);
        s.field("velocityFactor", &LayerRecord::velocityFactor).field("zIndex", &LayerRecord::zIndex);
    }
};

struct Orientation {
    double x = -1, y = 0;
    static void schema(Schema<Orientation>& s) { s.field("x", &Orientation::x).field("y", &Orientation::y); }
};
struct ParallaxRecord {
    double velocity = 1;
    Orientation orientation{};
    static void schema(Schema<ParallaxRecord>& s) {
        s.field("velocity", &ParallaxRecord::velocity).field("orientation", &ParallaxRecord::orientation);
    }
};

}  // namespace

void GridParams::schema(Schema<GridParams>& s) {
    using P = GridParams;
    using ImageFor = std::function<Value(const Value&, int, int)>;
    using Dimensions = std::function<Value()>;
    using ZIndexFor = std::function<Value(const Value&, const Value&, int, int)>;
    s.field<EitherAxis<bool>>("loops", [](P& p, const EitherAxis<bool>& v) { std::tie(p.loopsX, p.loopsY) = axes(v, true); });
    s.field<ImageFor>("getImageForCoordinates", [](P& p, ImageFor f, const Where& where) {
        // An empty function leaves the parameter unset, so that the tests for it in the grid still
        // tell whether there is a callback. The result is converted at each call, with the
        // captured `where` naming the source of a bad record.
        if (f)
            p.getImageForCoordinates = [f, where](GridController& g, int column, int row) {
                return fromValue<GridImage>(f(gridValue(g), column, row), where);
            };
    });
    s.field<Dimensions>("getGridDimensions", [](P& p, Dimensions f) {
        // Two results in one record: {columns, rows} as a list, or named.
        if (f)
            p.getGridDimensions = [f]() {
                Value r = f();
                // The presence of `columns` alone decides the form; a named record without `rows`
                // then has 0 rows, not the list's second entry.
                if (!r.get("columns").isNil()) return std::pair{whole(r.get("columns")), whole(r.get("rows"))};
                return std::pair{whole(r.get(1)), whole(r.get(2))};
            };
    });
    s.field<ZIndexFor>("getZIndexForItem", [](P& p, ZIndexFor f) {
        if (f)
            p.getZIndexForItem = [f](GridController& g, const Value& tile, int column, int row) -> std::optional<std::size_t> {
                Value at = f(gridValue(g), tile, column, row);
                // Rejected before the cast, since a value below 1 would wrap to a huge index after
                // the subtraction. A result of 1 becomes 0, and nil means no particular position.
                if (!at.isNumber() || at.asNumber() < 1) return std::nullopt;
                return static_cast<std::size_t>(at.asNumber()) - 1;  // 1-based on the dynamic side
            };
    });
    s.field("group", &P::group)
        .field("images", &P::images)
        .field("width", &P::width)
        .field("height", &P::height)
        .field("offsetLeft", &P::offsetLeft)
        .field("offsetRight", &P::offsetRight)
        .field("offsetTop", &P::offsetTop)
        .field("offsetBottom", &P::offsetBottom)
        .field("exitOffsetLeft", &P::exitOffsetLeft)
        .field("exitOffsetRight", &P::exitOffsetRight)
        .field("exitOffsetTop", &P::exitOffsetTop)
        .field("exitOffsetBottom", &P::exitOffsetBottom)
        .field("xInitial", &P::xInitial)
        .field("yInitial", &P::yInitial)
        .completesRecord();
}

GridParams gridParamsFrom(const Value& record, const Where& where) {
    // The default is written into the caller's own record, so it is visible there afterwards. A
    // record that says nothing about `loops` loops on both axes.
    if (record.isTable() && record.get("loops").isNil()) record.set("loops", true);
    return fromValue<GridParams>(record, where);
}

ParallaxLayer parallaxLayerFrom(const Value& record, const Where& where) {
    ParallaxLayer layer;
    layer.grid = gridParamsFrom(record, where);
    if (!record.isTable()) return layer;
    // One record carries both the grid's fields and the layer's, so it is read twice; these
    // defaults are filled in between the two readings.
    for (auto [key, value] : {std::pair{"layerXOffset", 0.0}, {"layerYOffset", 0.0}, {"velocityFactor", 1.0}, {"zIndex", 1.0}})
        if (record.get(key).isNil()) record.set(key, value);
    const auto own = fromValue<LayerRecord>(record, where);
    layer.layerXOffset = own.layerXOffset;
    layer.layerYOffset = own.layerYOffset;
    std::tie(layer.velocityFactorX, layer.velocityFactorY) = axes(own.velocityFactor, 1.0);
    // Raised to at least 1 before the cast, as a negative number has no valid unsigned form: -2
    // gives 1 and 2.7 gives 2.
    layer.zIndex = static_cast<std::size_t>(std::max(1.0, own.zIndex));
    return layer;
}

void GridCell::bind(Binder<GridCell>& b) {
    // These property names match the fields buildTile reads by name, so a buffered cell and a
    // plain record look alike to dynamic code.
    b.name("VLGridController")
        .property("x", &GridCell::x)
        .property("y", &GridCell::y)
        .property("column", &GridCell::column)
        .property("imageColumn", &GridCell::imageColumn)
        .property("row", &GridCell::row)
        .property("imageRow", &GridCell::imageRow)
        .property("triggerX", &GridCell::triggerX)
        .property("triggerY", &GridCell::triggerY)
        .property("triggerWidth", &GridCell::triggerWidth)
        .property("triggerHeight", &GridCell::triggerHeight);
}

void GridController::bind(Binder<GridController>& b) {
    using G = GridController;
    b.name("VLGridController")
        .method("loadCoordinate", &G::loadCoordinate)
        .method("indexForPosition",
                [](G& g, double x, double y) {
                    auto [c, r] = g.indexForPosition(x, y);
                    return Value::record({{"column", c}, {"row", r}});
                })
        .method("imageIndexForIndex",
                [](G& g, int column, int row) {
                    auto [c, r] = g.imageIndexForIndex(column, row);
                    Value out = Value::table();
                    // An axis without an image gets no key, so the caller reads nil for it.
                    if (c) out.set("imageColumn", *c);
                    if (r) out.set("imageRow", *r);
                    return out;
                })
        .method("positionForIndex",
                [](G& g, int column, int row) {
                    auto p = g.positionForIndex(column, row);
                    return Value::record({{"x", p.x}, {"y", p.y}});
                })
        .method("addIndexToBoundary", &G::addIndexToBoundary)
        .method("updateBoundary", &G::updateBoundary)
        .method("addBufferParamsForColumnRow", &G::addBufferParamsForColumnRow)
        .method("updateBoundaryBuffer", &G::updateBoundaryBuffer)
        .method("setOccupiedForColumnRow", &G::setOccupiedForColumnRow)
        .method("getOccupiedForColumnRow", &G::getOccupiedForColumnRow)
        .method("update", &G::update)
        .method("finish", &G::finish)
        .property("stage", [](const G& g) { return Value(std::static_pointer_cast<Object>(g.stage_)); })
        .property("group", [](const G& g) { return Value(std::static_pointer_cast<Object>(g.group())); })
        .property("columns", &G::columns)
        .property("rows", &G::rows)
        .property("velocityFactorX", &G::velocityFactorX)
        .property("velocityFactorY", &G::velocityFactorY);
}

void Parallax::bind(Binder<Parallax>& b) {
    using P = Parallax;
    b.name("VLParallax")
        .include<engine::Group>()
        .method("move", &P::move)
        .method("setPosition", &P::setPosition)
        .method("loadPosition", &P::loadPosition)
        .method("start", &P::start)
        .method("stop", &P::stop)
        .property("velocity", &P::velocity)
        .property("orientation", [](const P& p) { return Value::record({{"x", p.orientation.x}, {"y", p.orientation.y}}); })
        .property("layers", [](const P& p) {
            // A new list is built at each read; changing it does not add or remove layers.
            Value list = Value::table();
            for (const auto& layer : p.layers()) list.asTable()->push(Value(std::static_pointer_cast<Object>(layer)));
            return list;
        });
}

void GridControllerModule::bind(Binder<GridControllerModule>& b) {
    b.name("VLGridController").function("newGridController", [](engine::App& app, const Value& params, const Where& where) {
        // Anything but a table becomes an empty record, which then fails for want of a group.
        Value record = params.isTable() ? params : Value::table();
        return GridController::create(app, gridParamsFrom(record, where));
    });
}

std::shared_ptr<Parallax> ParallaxModule::fromRecord(engine::App& app, const Value& params, const Where& where) {
    if (!params.isTable() || !params.get("layers").isTable()) throw Error(where.error("params.layers must be a list of layer records"));
    // Defaults go into the caller's table, as with the layer records, so later reads of it show
    // the values in use.
    if (params.get("velocity").isNil()) params.set("velocity", 1);
    if (params.get("orientation").isNil()) params.set("orientation", Value::record({{"x", -1}, {"y", 0}}));
    const Value records = params.get("layers");
    std::vector<ParallaxLayer> layers;
    // Dynamic lists count from 1. Every layer record is converted before any group is created, so
    // a bad one raises before anything is displayed.
    for (std::size_t i = 1; i <= records.asTable()->length(); ++i) layers.push_back(parallaxLayerFrom(records.get(i), where));
    const auto own = fromValue<ParallaxRecord>(params, where);
    auto parallax = Parallax::create(app, std::move(layers), own.velocity, {own.orientation.x, own.orientation.y});
    // Hands each layer's new group back through its record, record 1 to layer 0 and so on. The
    // second bound matters because image callbacks run during creation and could have lengthened
    // the list. A record used again still holds the old group, which Parallax::create replaces.
    for (std::size_t i = 1; i <= records.asTable()->length() && i <= parallax->layers().size(); ++i)
        if (records.get(i).isTable())
            records.get(i).set("group", Value(std::static_pointer_cast<Object>(parallax->layers()[i - 1]->group())));
    return parallax;
}

void ParallaxModule::bind(Binder<ParallaxModule>& b) {
    b.name("VLParallax").function("new", [](engine::App& app, const Value& params, const Where& where) {
        return fromRecord(app, params, where);
    });
}

VL_REGISTER_MODULE(modules::VLGridController, moduleValue<GridControllerModule>);
VL_REGISTER_MODULE(modules::VLParallax, moduleValue<ParallaxModule>);

}  // namespace vl
