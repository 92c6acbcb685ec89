#pragma once
// VLWidget.ScrollPages.Models.LineMosaic: the scroll pages' model. It keeps an ordered list of
// page builders (each knowing its page's extent on both axes and how to make it), lays them out
// in lines across the scroll axis, and makes the pages of the lines inside the window and
// destroys the others.
//
// Layout, in list order: a builder joins the current line while the line's room along the
// limited axis (`maxLimitedSize`) holds it, else it starts a new line after the last; pages are
// packed from 0 along the limited axis, a line is as long as its longest page (growing lines keep
// their near edge) and lines follow each other from 0 along the scroll axis. A line is visible
// when, shifted by the content offset, it overlaps the window `minScrollableSize` ..
// `maxScrollableSize` (touching counts). A page stands at its builder's `limitedCoord` across
// and at its line's centre along; a page that is a game object runs while the scroll pages run.
// Insertion keeps the list sorted by `comparator` (a bisection; by default every new builder goes
// last).
//
// Ownership: the model owns its builders; the content group owns the pages (the model refers to
// them weakly).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Binding.hpp"
#include "engine/display/DisplayObject.hpp"
#include "vllibrary/VLWidget/ScrollPages/ScrollPages.hpp"

namespace engine {
class App;
}

namespace vl {

class PageBuilder;
using PageBuilderPtr = std::shared_ptr<PageBuilder>;

// One page to be: its extent on each axis and its maker; the model writes its place.
class PageBuilder : public Object {
public:
    struct Size {
        double x = 0, y = 0;
    };
    PageBuilder(Size size, std::function<engine::DisplayObjectPtr(const PageBuilderPtr& builder)> build)
        : scrollSize(size), build(std::move(build)) {}
    VL_BOUND(PageBuilder);
    std::string typeName() const override { return "pageBuilder"; }
    double sizeAlong(const std::string& axis) const { return axis == "x" ? scrollSize.x : scrollSize.y; }

    Size scrollSize;
    std::function<engine::DisplayObjectPtr(const PageBuilderPtr& builder)> build;
    Value record{};  // the caller's record, for a builder given as one
    // ---- written by the model ----
    double mosaicPageIndex = 0, mosaicLineIndex = 0, limitedCoord = 0;
};

enum class MosaicOrder { Less, Equal, Greater };

struct LineMosaicConfig {
    std::string limitedCoord = "x", scrollableCoord = "y";
    double maxLimitedSize = 0;     // room of a line across
    double maxScrollableSize = 0;  // the window's far edge along, scroll-pages coordinates
    double minScrollableSize = 0;  // its near edge
    // The order of two builders; absent: every comparison answers Less.
    std::function<MosaicOrder(const PageBuilder& a, const PageBuilder& b)> comparator{};
};

struct MosaicLine {
    double scrollCoord = 0, scrollSize = 0;
    std::vector<PageBuilder*> builders{};  // non-owning
};

class LineMosaic : public ScrollPagesModel {
public:
    using Config = LineMosaicConfig;
    static std::shared_ptr<LineMosaic> create(const ScrollPagesPtr& scrollPages, Config config);
    VL_BOUND(LineMosaic);
    std::string typeName() const override { return "LineMosaic"; }

    // Puts the builder at its search position and lays out again (it makes no page).
    void insertBuilder(const PageBuilderPtr& builder);
    // The builder at `index` (from 1): its page destroyed, the builder removed, the layout made
    // again; nothing where no builder stands.
    void removeBuilder(double index);
    // Sorts by the comparator and lays out again (a comparator is needed).
    void reorderBuilders();
    // The builder's index (from 1), nothing when it is not in the list.
    std::optional<double> getBuilderIndex(const PageBuilder& builder) const;
    // Deprecated: prints a warning and returns the search position for the builder.
    double indexOfBuilder(const PageBuilder& builder) const;
    void recalculateLinesAndSize();
    // Makes the missing pages of visible builders; returns the builders whose pages it made.
    std::vector<PageBuilderPtr> loadVisiblePages();
    void unloadInvisiblePages();
    // Destroys and makes again a visible builder's page.
    void reloadBuilder(const PageBuilderPtr& builder);
    struct Target {
        double limitedCoord, scrollCoord;
    };
    Target getTargetPositionForBuilder(const PageBuilder& builder) const;
    // The first builder of the line holding the focus point -offset; nothing outside every line.
    std::optional<double> getBuilderIndexForPosition(double offset) const;
    // The same, before the first line 1 and after the last the last line's first builder.
    std::optional<double> getBuilderIndexForPositionClamped(std::optional<double> offset) const;

    // ---- fields ----
    const std::vector<PageBuilderPtr>& builders() const { return builders_; }
    const std::vector<MosaicLine>& lines() const { return lines_; }
    double totalScrollableSize() const { return total_; }
    const Config& config() const { return config_; }
    // The page of a builder while it exists.
    engine::DisplayObjectPtr pageOf(const PageBuilder& builder) const;
    bool isVisible(const PageBuilder& builder) const;
    // The content group's coordinate along the scroll axis.
    double contentOffset() const;
    engine::App& app() const { return app_; }

private:
    LineMosaic(engine::App& app, std::weak_ptr<ScrollPages> pages, Config config)
        : app_(app), pages_(std::move(pages)), config_(std::move(config)) {}
    std::size_t searchPosition(const PageBuilder& builder) const;
    MosaicOrder compare(const PageBuilder& a, const PageBuilder& b) const;
    engine::DisplayObjectPtr loadPage(const PageBuilderPtr& builder);
    void unloadPage(const PageBuilder& builder);
    const MosaicLine* lineOf(const PageBuilder& builder) const;

    engine::App& app_;
    std::weak_ptr<ScrollPages> pages_;
    Config config_;
    std::vector<PageBuilderPtr> builders_;
    std::vector<std::pair<const PageBuilder*, std::weak_ptr<engine::DisplayObject>>> pageOf_;
    std::vector<MosaicLine> lines_;
    double total_ = 0;
};

// A builder from a record {scrollSize = {x, y}, build(builder)} (the record is the builder the
// caller knows; the model writes its place into it too).
PageBuilderPtr pageBuilderOf(const Value& record);

// The module "vllibrary.VLWidget.ScrollPages.Models.LineMosaic": `new(scrollPages, config)`.
class LineMosaicModule : public ModuleObject {
public:
    using ModuleObject::ModuleObject;
    VL_BOUND(LineMosaicModule);
    std::string typeName() const override { return "LineMosaic"; }
};

}  // namespace vl
