/*
 * Keeps an ordered list of page builders, packs them into lines and makes page objects for the
 * lines inside a window. Inserting, removing and reordering end in recalculateLinesAndSize, which
 * writes page number, line number and coordinate into the builders; the visibility, target and
 * position lookups read those results. As the content moves, callers unload the pages that left
 * the window and load those that came in, with pageOf_ linking builders to their pages weakly.
 * Script code may describe a builder by a plain record, which is wrapped on insertion and kept up
 * to date with the layout.
 */
#include "vllibrary/VLWidget/ScrollPages/Models/LineMosaic.hpp"

#include <algorithm>
#include <cmath>

#include "engine/App.hpp"
#include "engine/Console.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "vllibrary/VLModuleNames.hpp"

namespace vl {

std::shared_ptr<LineMosaic> LineMosaic::create(const ScrollPagesPtr& pages, Config config) {
    if (!pages) throw Error("ERROR : LineMosaic : new - scroll pages expected");
    return std::shared_ptr<LineMosaic>(new LineMosaic(pages->app(), pages, std::move(config)));
}

MosaicOrder LineMosaic::compare(const PageBuilder& a, const PageBuilder& b) const {
    // Without a comparator, listed builders count as less than the new one, so searchPosition runs
    // to the end and insertion appends.
    return config_.comparator ? config_.comparator(a, b) : MosaicOrder::Less;
}

std::size_t LineMosaic::searchPosition(const PageBuilder& builder) const {
    // Binary search over 1-based places in a list that must already be in comparator order. It
    // returns a match, or else the place to insert at, up to size + 1. For 10, 20, 30 and a new 25
    // it probes 2 (less), then 3 (greater), and returns 3.
    std::size_t from = 1, to = builders_.size();
    while (from <= to) {
        const std::size_t probe = (from + to) / 2;
        const MosaicOrder order = compare(*builders_[probe - 1], builder);
        if (order == MosaicOrder::Equal) return probe;
        if (order == MosaicOrder::Less) from = probe + 1;
        else to = probe - 1;
    }
    return from;
}

void LineMosaic::insertBuilder(const PageBuilderPtr& builder) {
    if (!builder) return;
    const std::size_t at = searchPosition(*builder);
    builders_.insert(builders_.begin() + static_cast<std::ptrdiff_t>(at - 1), builder);
    recalculateLinesAndSize();
}

void LineMosaic::removeBuilder(double index) {
    if (!(index >= 1 && index <= static_cast<double>(builders_.size()))) return;
    const auto at = builders_.begin() + static_cast<std::ptrdiff_t>(index - 1);
    // This copy keeps the builder alive past the erase, while lines_ still holds a raw pointer to
    // it until the recalculation.
    const PageBuilderPtr builder = *at;
    unloadPage(*builder);
    builders_.erase(at);
    recalculateLinesAndSize();
}

void LineMosaic::reorderBuilders() {
    // Without a comparator compare answers Less for both orders of a pair, which std::stable_sort
    // does not allow. Builders that compare Equal keep their order.
    if (!config_.comparator) throw Error("ERROR : LineMosaic : reorderBuilders - a comparator is needed");
    std::stable_sort(builders_.begin(), builders_.end(),
                     [this](const PageBuilderPtr& a, const PageBuilderPtr& b) { return compare(*a, *b) == MosaicOrder::Less; });
    recalculateLinesAndSize();
}

std::optional<double> LineMosaic::getBuilderIndex(const PageBuilder& builder) const {
    // The search can land on another builder that compares Equal, or past the end when there is no
    // comparator or the order is out of date. The hit is therefore checked by identity, with a
    // full scan as the fallback.
    const std::size_t at = searchPosition(builder);
    if (at >= 1 && at <= builders_.size() && builders_[at - 1].get() == &builder) return static_cast<double>(at);
    for (std::size_t i = 0; i < builders_.size(); ++i)
        if (builders_[i].get() == &builder) return static_cast<double>(i + 1);
    return std::nullopt;
}

double LineMosaic::indexOfBuilder(const PageBuilder& builder) const {
    app_.get<engine::Console>().print("WARNING :: LineMosaic :: indexOfBuilder :: This function is deprecated. Use getBuilderIndex instead");
    // Returns the bare search result: for an unlisted builder this is an insertion place, possibly
    // size + 1.
    return static_cast<double>(searchPosition(builder));
}

// Fills lines in list order. With maxLimitedSize 300 and four pages 100 wide and 50, 80, 50 and 40
// long, the first line starts with centre 25 and size 50, and the second page stretches it to
// centre 40 and size 80. The fourth page would make 400, so it opens a line centred at 80 + 20 =
// 100, and the total is 120. Across the line the pages are centred at 50, 150, 250 and again 50.
void LineMosaic::recalculateLinesAndSize() {
    lines_.clear();
    double total = 0, used = 0;
    for (std::size_t i = 0; i < builders_.size(); ++i) {
        PageBuilder& b = *builders_[i];
        const double limited = b.sizeAlong(config_.limitedCoord), along = b.sizeAlong(config_.scrollableCoord);
        // The first page of a line is accepted whatever its width, so one wider than
        // maxLimitedSize gets a line to itself.
        if (lines_.empty() || used + limited > config_.maxLimitedSize) {
            lines_.push_back(MosaicLine{total + along / 2, along, {}});
            total += along;
            used = limited;
        } else {
            used += limited;
            MosaicLine& line = lines_.back();
            if (along > line.scrollSize) {
                const double grow = along - line.scrollSize;
                line.scrollCoord += grow / 2;  // its near edge stays
                total += grow;
                line.scrollSize = along;
            }
        }
        lines_.back().builders.push_back(&b);
        b.mosaicPageIndex = static_cast<double>(i + 1);
        b.mosaicLineIndex = static_cast<double>(lines_.size());
        b.limitedCoord = used - limited / 2;
        // Script code reads the layout from its own record, so the results are copied there on
        // each recalculation.
        if (b.record.isTable()) {
            b.record.set("mosaicPageIndex", b.mosaicPageIndex);
            b.record.set("mosaicLineIndex", b.mosaicLineIndex);
            b.record.set("limitedCoord", b.limitedCoord);
        }
    }
    total_ = total;
}

const MosaicLine* LineMosaic::lineOf(const PageBuilder& builder) const {
    const double line = builder.mosaicLineIndex;
    // The pointer returned below points into lines_ and is valid only until the next
    // recalculation.
    if (line < 1 || line > static_cast<double>(lines_.size())) return nullptr;
    return &lines_[static_cast<std::size_t>(line) - 1];
}

double LineMosaic::contentOffset() const {
    auto pages = pages_.lock();
    if (!pages) return 0;
    return config_.scrollableCoord == "x" ? pages->content()->x() : pages->content()->y();
}

bool LineMosaic::isVisible(const PageBuilder& builder) const {
    const MosaicLine* line = lineOf(builder);
    if (!line) return false;
    // The whole line decides, so pages sharing a line come and go together, and touching the
    // window's edge counts as visible. With a window of -200 to 200 and a line of 100 centred at
    // 500, offset -260 puts its near edge at 190, which is visible; offset -240 puts it at 210,
    // which is not.
    const double c = line->scrollCoord + contentOffset(), half = line->scrollSize / 2;
    return !(c + half < config_.minScrollableSize) && !(c - half > config_.maxScrollableSize);
}

engine::DisplayObjectPtr LineMosaic::pageOf(const PageBuilder& builder) const {
    for (const auto& [b, page] : pageOf_)
        if (b == &builder) return page.lock();
    return nullptr;
}

LineMosaic::Target LineMosaic::getTargetPositionForBuilder(const PageBuilder& builder) const {
    const MosaicLine* line = lineOf(builder);
    return {builder.limitedCoord, line ? line->scrollCoord : 0};
}

engine::DisplayObjectPtr LineMosaic::loadPage(const PageBuilderPtr& builder) {
    auto pages = pages_.lock();
    // Whether the builder already has a page is not checked here: loadVisiblePages asks pageOf
    // first and reloadBuilder unloads first. A builder without a build function, or one whose
    // function returns null, leaves no entry.
    if (!pages || !builder->build) return nullptr;
    auto page = builder->build(builder);
    if (!page) return nullptr;
    pageOf_.emplace_back(builder.get(), page);
    pages->content()->insert(page);
    const Target t = getTargetPositionForBuilder(*builder);
    if (config_.limitedCoord == "x") page->setPosition(t.limitedCoord, t.scrollCoord);
    else page->setPosition(t.scrollCoord, t.limitedCoord);
    if (auto game = std::dynamic_pointer_cast<GameObject>(page)) pages->gameObject_insert(game, {.owned = true});
    return page;
}

void LineMosaic::unloadPage(const PageBuilder& builder) {
    auto at = std::find_if(pageOf_.begin(), pageOf_.end(), [&](const auto& entry) { return entry.first == &builder; });
    if (at == pageOf_.end()) return;
    auto page = at->second.lock();
    // The entry goes before the page is stopped and removed, so a nested call for the same builder
    // finds nothing to do.
    pageOf_.erase(at);
    if (!page) return;
    if (auto game = std::dynamic_pointer_cast<GameObject>(page)) {
        if (const auto& parent = game->gameObject_parent()) parent->gameObject_remove(game);
        game->gameObject_stop();
    }
    page->removeSelf();
}

std::vector<PageBuilderPtr> LineMosaic::loadVisiblePages() {
    std::vector<PageBuilderPtr> made;
    const auto list = builders_;  // a page's builder may change the list
    for (const auto& builder : list)
        if (isVisible(*builder) && !pageOf(*builder) && loadPage(builder)) made.push_back(builder);
    return made;
}

void LineMosaic::unloadInvisiblePages() {
    // Collected first, because unloadPage erases from pageOf_ and would invalidate the loop over
    // it.
    std::vector<const PageBuilder*> gone;
    for (const auto& [builder, page] : pageOf_) {
        bool listed = false;
        for (const auto& b : builders_) listed = listed || b.get() == builder;
        // An unlisted builder may already be gone, so its fields are read only after it was found
        // in the list; unloadPage compares just its address.
        if (!listed || !isVisible(*builder)) gone.push_back(builder);
    }
    for (const PageBuilder* builder : gone) unloadPage(*builder);
}

void LineMosaic::reloadBuilder(const PageBuilderPtr& builder) {
    if (!builder || !isVisible(*builder)) return;
    unloadPage(*builder);
    loadPage(builder);
}

std::optional<double> LineMosaic::getBuilderIndexForPosition(double offset) const {
    // Lines are half open, so a shared edge belongs to the later one: with lines from 0 to 100 and
    // 100 to 200, offset -100 finds the second. The answer is the first page of the line, and a
    // position beyond the lines gives none.
    const double p = -offset;
    for (const MosaicLine& line : lines_)
        if (line.scrollCoord - line.scrollSize / 2 <= p && p < line.scrollCoord + line.scrollSize / 2 && !line.builders.empty())
            return line.builders.front()->mosaicPageIndex;
    return std::nullopt;
}

std::optional<double> LineMosaic::getBuilderIndexForPositionClamped(std::optional<double> offset) const {
    if (!offset || lines_.empty()) return std::nullopt;
    if (-*offset < 0) return 1.0;
    if (auto index = getBuilderIndexForPosition(*offset)) return index;
    // Past the end the last line's first page is the answer: nine pages in lines of three give 7,
    // not 9.
    return lines_.back().builders.empty() ? std::nullopt : std::optional(lines_.back().builders.front()->mosaicPageIndex);
}

// ---- records ----

PageBuilderPtr pageBuilderOf(const Value& record) {
    // Wrapping a table makes a new builder on each call. To find the one already in the model, use
    // listedBuilder, which compares records.
    if (auto typed = record.asObjectOf<PageBuilder>()) return typed;
    if (!record.isTable()) return nullptr;
    const Value size = record.get("scrollSize");
    PageBuilder::Size s{size.isTable() ? size.get("x").numberOr(0) : 0, size.isTable() ? size.get("y").numberOr(0) : 0};
    const Value build = record.get("build");
    // The script's build function gets its own record back as the argument. If it is not a
    // function, no page is made.
    auto builder = std::make_shared<PageBuilder>(s, [build, record](const PageBuilderPtr&) {
        return build.isFunction() ? build.call({record}).asObjectOf<engine::DisplayObject>() : nullptr;
    });
    builder->record = record;
    return builder;
}

namespace {
// The model's builder of a value: the typed builder, or the one made for that record.
PageBuilderPtr listedBuilder(const LineMosaic& model, const Value& v) {
    for (const auto& b : model.builders())
        if ((b->record.isTable() && b->record == v) || Value(std::static_pointer_cast<Object>(b)) == v) return b;
    return nullptr;
}
// Hands script code the same table it inserted, so it can recognise its own builders.
Value builderValue(const PageBuilderPtr& b) { return b->record.isTable() ? b->record : Value(std::static_pointer_cast<Object>(b)); }
}  // namespace

void PageBuilder::bind(Binder<PageBuilder>& b) {
    using P = PageBuilder;
    b.name("LineMosaic")
        .property("mosaicPageIndex", [](const P& p) { return p.mosaicPageIndex; })
        .property("mosaicLineIndex", [](const P& p) { return p.mosaicLineIndex; })
        .property("limitedCoord", [](const P& p) { return p.limitedCoord; })
        .property("scrollSize", [](const P& p) { return Value::record({{"x", p.scrollSize.x}, {"y", p.scrollSize.y}}); });
}

void LineMosaic::bind(Binder<LineMosaic>& b) {
    using M = LineMosaic;
    auto index = [](std::optional<double> i) { return i ? Value(*i) : Value(); };
    b.name("LineMosaic")
        .method("insertBuilder",
                [](M& m, const Value& builder) {
                    // A record already listed is skipped; otherwise a second builder would be
                    // wrapped around the same table and take up another place.
                    if (!listedBuilder(m, builder)) m.insertBuilder(pageBuilderOf(builder));
                })
        .method("removeBuilder", &M::removeBuilder)
        .method("reorderBuilders", &M::reorderBuilders)
        .method("getBuilderIndex",
                [index](const M& m, const Value& builder) {
                    auto listed = listedBuilder(m, builder);
                    return listed ? index(m.getBuilderIndex(*listed)) : Value();
                })
        .method("indexOfBuilder",
                [](const M& m, const Value& builder) {
                    auto listed = listedBuilder(m, builder);
                    return listed ? m.indexOfBuilder(*listed) : m.indexOfBuilder(*pageBuilderOf(builder));
                })
        .method("recalculateLinesAndSize", &M::recalculateLinesAndSize)
        .method("loadVisiblePages",
                [](M& m) {
                    std::vector<Value> out;
                    for (const auto& made : m.loadVisiblePages()) out.push_back(builderValue(made));
                    return out;
                })
        .method("unloadInvisiblePages", &M::unloadInvisiblePages)
        .method("reloadBuilder",
                [](M& m, const Value& builder) {
                    if (auto listed = listedBuilder(m, builder)) m.reloadBuilder(listed);
                })
        .method("getTargetPositionForBuilder",
                [](const M& m, const Value& builder) {
                    auto listed = listedBuilder(m, builder);
                    if (!listed) return Value();
                    const auto t = m.getTargetPositionForBuilder(*listed);
                    return Value::record({{"limitedCoord", t.limitedCoord}, {"scrollCoord", t.scrollCoord}});
                })
        .method("getBuilderIndexForPosition", [index](const M& m, double offset) { return index(m.getBuilderIndexForPosition(offset)); })
        .method("getBuilderIndexForPositionClamped",
                [index](const M& m, std::optional<double> offset) { return index(m.getBuilderIndexForPositionClamped(offset)); })
        .property("builders",
                  [](const M& m) {
                      std::vector<Value> out;
                      for (const auto& builder : m.builders()) out.push_back(builderValue(builder));
                      return out;
                  })
        .property("totalScrollableSize", &M::totalScrollableSize);
}

void LineMosaicModule::bind(Binder<LineMosaicModule>& b) {
    b.name("LineMosaic").function("new", [](LineMosaicModule& m, const ScrollPagesPtr& pages, const Value& config) {
        LineMosaicConfig c;
        c.limitedCoord = config.get("limitedCoord").stringOr("x");
        c.scrollableCoord = config.get("scrollableCoord").stringOr("y");
        // Left out, this is 0, and then pages with a positive width each get their own line.
        c.maxLimitedSize = config.get("maxLimitedSize").numberOr(0);
        c.maxScrollableSize = config.get("maxScrollableSize").numberOr(0);
        c.minScrollableSize = config.get("minScrollableSize").numberOr(0);
        if (const Value f = config.get("comparator"); f.isFunction())
            c.comparator = [f](const PageBuilder& a, const PageBuilder& b) {
                const Value r = f.call({builderValue(std::static_pointer_cast<PageBuilder>(
                                            std::const_pointer_cast<Object>(a.shared_from_this()))),
                                        builderValue(std::static_pointer_cast<PageBuilder>(
                                            std::const_pointer_cast<Object>(b.shared_from_this())))});
                // Just the strings "eq" and "lt" are recognised; another result, nil included,
                // counts as Greater and places the new builder before the one it was compared
                // with.
                return r == Value("eq") ? MosaicOrder::Equal : r == Value("lt") ? MosaicOrder::Less : MosaicOrder::Greater;
            };
        (void)m;
        return LineMosaic::create(pages, std::move(c));
    });
}

VL_REGISTER_MODULE(modules::VLWidget::ScrollPages::Models::LineMosaic, moduleValue<LineMosaicModule>);

}  // namespace vl
