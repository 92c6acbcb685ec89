#include "vllibrary/VLWidget/ScrollPages/Controllers/LineMosaicSnapScroll.hpp"

#include <algorithm>
#include <cmath>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Modules.hpp"
#include "engine/Runtime.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Stage.hpp"
#include "engine/input/WheelInput.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLPausableTimer.hpp"
#include "vllibrary/VLUtil.hpp"

namespace vl {

namespace {
constexpr const char* kContentAnimation = "contentAnimation";
}

std::shared_ptr<LineMosaicSnapScroll> LineMosaicSnapScroll::create(const ScrollPagesPtr& pages, Config config) {
    if (config.leftFocusOffset != config.rightFocusOffset)
        throw Error("LineMosaicSnapScroll :: Error known issue when leftFocusOffset and rightFocusOffset are different");
    auto model = pages ? std::dynamic_pointer_cast<LineMosaic>(pages->model()) : nullptr;
    if (!model) throw Error("ERROR : LineMosaicSnapScroll : new - a line mosaic model is needed");
    auto c = addFeaturesTo(std::shared_ptr<LineMosaicSnapScroll>(new LineMosaicSnapScroll(pages->app(), pages, std::move(config))));
    c->model_ = model;
    c->focusedIndex_ = c->config_.focusedIndex;
    const double limited = model->config().maxLimitedSize, along = c->config_.scrollSize;
    const bool across = model->config().scrollableCoord == "x";
    c->area_ = engine::Rect::create(across ? along : limited, across ? limited : along);
    c->area_->setPosition((across ? along : limited) / 2 + c->config_.touchAreaOffsetX,
                          (across ? limited : along) / 2 + c->config_.touchAreaOffsetY);
    c->area_->setVisible(false);
    c->area_->setHitTestable(true);
    pages->insert(0, c->area_);
    const std::weak_ptr<LineMosaicSnapScroll> weak = c;
    c->target_ = std::make_shared<engine::ProxyTarget>(
        [weak](std::string_view name) -> std::optional<double> {
            auto self = weak.lock();
            if (!self || name != "toPos") return std::nullopt;
            return self->toPos_.value_or(self->contentOffset());
        },
        [weak](std::string_view name, double value) {
            auto self = weak.lock();
            if (!self || name != "toPos") return false;
            self->toPos_ = value;
            return true;
        });
    return c;
}

double LineMosaicSnapScroll::contentOffset() const {
    auto pages = pages_.lock();
    if (!pages) return 0;
    return horizontal() ? pages->content()->x() : pages->content()->y();
}

void LineMosaicSnapScroll::setContentOffset(double offset) {
    auto pages = pages_.lock();
    if (!pages) return;
    if (horizontal()) pages->content()->setX(offset);
    else pages->content()->setY(offset);
}

// ---- life cycle ----

void LineMosaicSnapScroll::gameObject_onStart(const Args& args) {
    ScrollPagesController::gameObject_onStart(args);
    firstUpdate_ = true;
    vel_ = 0;
    oldPos_ = -config_.startPosition.value_or(0);
    const std::weak_ptr<LineMosaicSnapScroll> weak = std::static_pointer_cast<LineMosaicSnapScroll>(shared_from_this());
    touch_ = area_->on<engine::TouchEvent>([weak](const engine::TouchEvent& e) {
        auto self = weak.lock();
        return self && self->touch(e);
    });
    wheel_ = area_->on<engine::WheelEvent>([weak](const engine::WheelEvent& e) {
        auto self = weak.lock();
        return self && self->wheel(e);
    });
    frames_ = app_.runtime().on<engine::EnterFrameEvent>([weak](const engine::EnterFrameEvent&) {
        if (auto self = weak.lock()) self->enterFrame();
    });
    enterFrame();
    model_->loadVisiblePages();
}

void LineMosaicSnapScroll::gameObject_onStop(const Args& args) {
    frames_.disconnect();
    touch_.disconnect();
    wheel_.disconnect();
    ScrollPagesController::gameObject_onStop(args);
    ImprovedTransitionControls::cancelAllTransitions();
}

void LineMosaicSnapScroll::gameObject_onPause(const Args& args) {
    ScrollPagesController::gameObject_onPause(args);
    ImprovedTransitionControls::pauseAllTransitions();
}

void LineMosaicSnapScroll::gameObject_onResume(const Args& args) {
    ImprovedTransitionControls::resumeAllTransitions();
    ScrollPagesController::gameObject_onResume(args);
}

// ---- the frame step ----

void LineMosaicSnapScroll::enterFrame() {
    std::optional<double> t = toPos_;
    if (!snapping_) {
        if (startPos_ || animating_) {
            if (t) {
                vel_ = *t - oldPos_;
                oldPos_ = *t;
            }
        } else {
            // Coasting: the speed shrinks while it is above the stop speed, then it is gone.
            const double size = std::fabs(vel_);
            vel_ = std::copysign(size > kStopSpeed ? kDecay * size : 0, vel_);
            if (!t) t = contentOffset() + vel_;
        }
    }
    const double offset = contentOffset();
    if (t && (*t != offset || firstUpdate_)) {
        firstUpdate_ = false;
        if (!animating_) toPos_.reset();
        double max = 0, min = 0;
        const auto& builders = model_->builders();
        const std::string& axis = model_->config().scrollableCoord;
        if (!builders.empty()) {
            const auto n = static_cast<double>(builders.size());
            for (double i = 0; i < std::min(config_.rightFocusOffset, n); ++i)
                max -= builders[builders.size() - 1 - static_cast<std::size_t>(i)]->sizeAlong(axis);
            for (double i = 0; i < std::min(config_.leftFocusOffset, n); ++i)
                min += builders[static_cast<std::size_t>(i)]->sizeAlong(axis);
        }
        max -= config_.borderOffset;
        min += config_.borderOffset;
        min -= model_->totalScrollableSize();
        // The rubber band beyond the bounds.
        if (*t <= min) {
            t = min - 2 * std::sqrt(min - *t);
            vel_ = 0;
        } else if (*t > max) {
            t = max + 2 * std::sqrt(*t - max);
            vel_ = 0;
        }
        setContentOffset(*t);
        model_->unloadInvisiblePages();
        model_->loadVisiblePages();
        if (config_.onEnterFrame) config_.onEnterFrame(*this, {-*t, model_->totalScrollableSize() - config_.scrollSize});
    } else if (t && *t == offset && vel_ == 0) {
        snap();
    }
}

void LineMosaicSnapScroll::snap(std::optional<double> index) {
    if (startTouchPos_ || animating_ || snapping_) return;
    if (!index) index = model_->getBuilderIndexForPositionClamped(contentOffset());
    if (!index) return;
    const auto n = static_cast<double>(model_->builders().size());
    const double left = config_.leftFocusOffset, right = config_.rightFocusOffset;
    if (*index <= 1 + left) index = std::min(1 + left, n);
    if (*index >= n - right) index = std::max(1.0, n - right);
    focusedIndex_ = *index;
    const double centre = getPositionOfBuilderInModel(*index).scrollCoord;
    if (contentOffset() == -centre) return;
    if (config_.snapSound) app_.get<VLAudio>().playSound(config_.snapSound);
    snapping_ = true;
    const std::weak_ptr<LineMosaicSnapScroll> weak = std::static_pointer_cast<LineMosaicSnapScroll>(shared_from_this());
    auto done = [weak] {
        if (auto self = weak.lock()) self->snapping_ = false;
    };
    moveToPosition({.pos = -centre, .onComplete = done, .onCancel = done, .transition = "inOutSine"});
}

// ---- operations ----

void LineMosaicSnapScroll::setScrollPosition(double position) {
    ImprovedTransitionControls::cancelTransition(Value(kContentAnimation));
    vel_ = 0;
    oldPos_ = -position;
    toPos_ = -position;
    if (isAlive()) enterFrame();
}

void LineMosaicSnapScroll::moveToPosition(ContentMove move) {
    const double offset = contentOffset();
    const double time = move.time.value_or(std::clamp(std::fabs(offset - move.pos) * move.speed, move.minTime, move.maxTime));
    ImprovedTransitionControls::cancelTransition(Value(kContentAnimation));  // its cancel callback runs before this move starts
    animating_ = true;
    toPos_ = offset;
    const std::weak_ptr<LineMosaicSnapScroll> weak = std::static_pointer_cast<LineMosaicSnapScroll>(shared_from_this());
    auto ended = [weak](std::function<void()> then) {
        return [weak, then = std::move(then)](const Value&) {
            if (auto self = weak.lock()) {
                self->vel_ = 0;
                self->animating_ = false;
            }
            if (then) then();
        };
    };
    TweenParams p;
    p.fields = {{"toPos", move.pos}};
    p.time = time;
    p.transition = move.transition;
    p.onComplete = ended(std::move(move.onComplete));
    p.onCancel = ended(std::move(move.onCancel));
    startTransition(kContentAnimation, VLTransitionImproved::to(app_, target_, std::move(p)));
}

void LineMosaicSnapScroll::focusOnItem(double index) {
    if (snapping_) return;
    const auto n = static_cast<double>(model_->builders().size());
    if (n < 1) return;
    index = std::clamp(index, 1.0, n);
    if (index == focusedIndex_) return;
    focusedIndex_ = index;
    snap(index);
}

LineMosaic::Target LineMosaicSnapScroll::getPositionOfBuilderInModel(double index) const {
    const auto& builders = model_->builders();
    if (!(index >= 1 && index <= static_cast<double>(builders.size()))) return {0, 0};
    return model_->getTargetPositionForBuilder(*builders[static_cast<std::size_t>(index) - 1]);
}

void LineMosaicSnapScroll::transitionAllPagesToTargetPosition(PagesTransition params) {
    std::vector<PageBuilderPtr> order = model_->builders();
    if (params.invertedOrder) std::reverse(order.begin(), order.end());
    const bool limitedIsX = model_->config().limitedCoord == "x";
    double delay = 0;
    for (const auto& builder : order) {
        if (std::find(params.ignoreBuilders.begin(), params.ignoreBuilders.end(), builder) != params.ignoreBuilders.end())
            continue;
        auto page = model_->pageOf(*builder);
        if (!page) continue;
        const auto target = model_->getTargetPositionForBuilder(*builder);
        const double tx = limitedIsX ? target.limitedCoord : target.scrollCoord;
        const double ty = limitedIsX ? target.scrollCoord : target.limitedCoord;
        if (page->x() == tx && page->y() == ty) continue;
        page->toFront();
        TweenParams p;
        p.x = tx;
        p.y = ty;
        p.transition = params.transition;
        p.delay = delay;
        p.time = params.transitionTime;
        if (auto start = params.onStartPageTransition) p.onStart = [start, page](const Value&) { start(page); };
        if (auto complete = params.onCompletePageTransition) p.onComplete = [complete, page](const Value&) { complete(page); };
        startTransition(VLTransitionImproved::to(app_, page, std::move(p)));
        delay += params.delayStep;
    }
    if (params.onComplete)
        startTimer(delay + params.transitionTime, [done = params.onComplete](const TimerEvent&) { done(); });
}

void LineMosaicSnapScroll::removePages(const std::vector<PageBuilderPtr>& builders, PagesTransition params,
                                       std::optional<double> newPagesX, std::optional<double> newPagesY) {
    for (const auto& builder : builders)
        if (auto index = model_->getBuilderIndex(*builder)) model_->removeBuilder(*index);
    for (const auto& made : model_->loadVisiblePages()) {
        auto page = model_->pageOf(*made);
        if (!page) continue;
        if (newPagesX) page->setX(*newPagesX);  // they fly in from there
        if (newPagesY) page->setY(*newPagesY);
    }
    const std::weak_ptr<LineMosaicSnapScroll> weak = std::static_pointer_cast<LineMosaicSnapScroll>(shared_from_this());
    params.onComplete = [weak, then = params.onComplete] {
        if (auto self = weak.lock()) self->model_->unloadInvisiblePages();
        if (then) then();
    };
    transitionAllPagesToTargetPosition(std::move(params));
}

std::function<bool(const engine::TouchEvent&)> LineMosaicSnapScroll::newTouchListenerForObjects(
    std::function<bool(const engine::TouchEvent&)> listener) {
    const std::weak_ptr<engine::Rect> area = area_;
    return [area, listener = std::move(listener)](const engine::TouchEvent& e) {
        if (e.phase == engine::TouchPhase::Moved &&
            (std::fabs(e.x - e.xStart) >= kHandOver || std::fabs(e.y - e.yStart) >= kHandOver)) {
            bool result = false;
            if (e.target) {
                engine::TouchEvent cancelled = e;
                cancelled.phase = engine::TouchPhase::Cancelled;
                result = e.target->dispatchEvent(cancelled);
            }
            if (auto to = area.lock()) {
                engine::TouchEvent handedOver = e;
                to->dispatchEvent(handedOver);
            }
            return result;
        }
        return listener ? listener(e) : false;
    };
}

// ---- input ----

bool LineMosaicSnapScroll::touch(const engine::TouchEvent& e) {
    if (snapping_) return true;  // swallowed
    const engine::StagePtr& stage = app_.get<engine::Display>().stage();
    const double coord = horizontal() ? e.x : e.y;
    switch (e.phase) {
        case engine::TouchPhase::Began:
            stage->setFocus(area_, e.id);
            startPos_ = contentOffset();
            startTouchPos_ = coord;
            setScrollPosition(getScrollPosition());
            break;
        case engine::TouchPhase::Moved:
            if (!startPos_) {
                engine::TouchEvent began = e;
                began.phase = engine::TouchPhase::Began;
                touch(began);
            }
            if (startPos_ && startTouchPos_) toPos_ = *startPos_ + (coord - *startTouchPos_);
            break;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled:
            stage->setFocus(nullptr, e.id);
            startPos_.reset();
            startTouchPos_.reset();
            break;
    }
    return true;
}

bool LineMosaicSnapScroll::wheel(const engine::WheelEvent& e) {
    const double turn = horizontal() ? (e.scrollX != 0 ? e.scrollX : e.scrollY) : e.scrollY;
    if (turn == 0) return false;
    focusOnItem(focusedIndex_ + (turn < 0 ? 1 : -1));
    return true;
}

// ---- the faces ----

namespace {
PagesTransition pagesTransitionOf(const Value& r) {
    PagesTransition p;
    if (!r.isTable()) return p;
    p.invertedOrder = r.get("invertedOrder").truthy();
    if (const Value ignore = r.get("ignoreBuilders"); ignore.isTable())
        for (const auto& [key, value] : ignore.asTable()->entries())
            if (auto b = (value.isBool() ? key : value).asObjectOf<PageBuilder>()) p.ignoreBuilders.push_back(b);
    p.transition = r.get("transition").stringOr("outQuad");
    p.transitionTime = r.get("transitionTime").numberOr(500);
    p.delayStep = r.get("delayStep").numberOr(0);
    auto page = [](const Value& f) -> std::function<void(const engine::DisplayObjectPtr&)> {
        if (!f.isFunction()) return {};
        return [f](const engine::DisplayObjectPtr& o) { f.call({Value(std::static_pointer_cast<Object>(o))}); };
    };
    p.onStartPageTransition = page(r.get("onStartPageTransition"));
    p.onCompletePageTransition = page(r.get("onCompletePageTransition"));
    if (const Value f = r.get("onComplete"); f.isFunction()) p.onComplete = [f] { f.call({}); };
    return p;
}

std::function<void()> callbackOf(const Value& f) {
    if (!f.isFunction()) return {};
    return [f] { f.call({}); };
}
}  // namespace

void LineMosaicSnapScroll::bind(Binder<LineMosaicSnapScroll>& b) {
    using C = LineMosaicSnapScroll;
    b.name("LineMosaicSnapScroll")
        .include<GameObject>()
        .method("getScrollPosition", &C::getScrollPosition)
        .method("setScrollPosition", &C::setScrollPosition)
        .method("moveToPosition",
                [](C& c, const Value& r) {
                    ContentMove m;
                    m.pos = r.get("pos").numberOr(0);
                    if (r.get("time").isNumber()) m.time = r.get("time").asNumber();
                    m.minTime = r.get("minTime").numberOr(200);
                    m.maxTime = r.get("maxTime").numberOr(800);
                    m.speed = r.get("speed").numberOr(0.5);
                    m.onComplete = callbackOf(r.get("onComplete"));
                    m.onCancel = callbackOf(r.get("onCancel"));
                    if (const Value t = r.get("transitionParams"); t.isTable()) m.transition = t.get("transition").stringOr("linear");
                    c.moveToPosition(std::move(m));
                })
        .method("focusOnItem", &C::focusOnItem)
        .method("getFocusedIndex", &C::getFocusedIndex)
        .method("getPositionOfBuilderInModel",
                [](const C& c, double index) {
                    const auto t = c.getPositionOfBuilderInModel(index);
                    return Value::record({{"limitedCoord", t.limitedCoord}, {"scrollCoord", t.scrollCoord}});
                })
        .method("transitionAllPagesToTargetPosition",
                [](C& c, const Value& params) { c.transitionAllPagesToTargetPosition(pagesTransitionOf(params)); })
        .method("removePages",
                [](C& c, const Value& builders, const Value& params, std::optional<double> x, std::optional<double> y) {
                    std::vector<PageBuilderPtr> list;
                    if (builders.isTable())
                        for (const Value& v : builders.asTable()->array())
                            for (const auto& listed : c.model()->builders())
                                if (listed->record == v || Value(std::static_pointer_cast<Object>(listed)) == v)
                                    list.push_back(listed);
                    c.removePages(list, pagesTransitionOf(params), x, y);
                })
        .method("newTouchListenerForObjects",
                [](C& c, const Value& listener) {
                    return newTouchEventListenerForScrollListObjects(c.app_, Value(std::static_pointer_cast<Object>(c.touchArea())),
                                                                     listener);
                })
        .method("enterFrame", &C::enterFrame)
        .method("snap", [](C& c, std::optional<double> index) { c.snap(index); })
        .property("touchArea", [](const C& c) { return c.touchArea(); })
        .property("vel", &C::vel)
        .property("toPos", [](const C& c) { return c.toPos(); })
        .property("oldPos", &C::oldPos)
        .property("animatingContent", &C::animatingContent)
        .property("snappingContent", &C::snappingContent)
        .property("focusedIndex", &C::getFocusedIndex)
        .property("leftFocusOffset", &C::leftFocusOffset)
        .property("rightFocusOffset", &C::rightFocusOffset);
}

void LineMosaicSnapScrollModule::bind(Binder<LineMosaicSnapScrollModule>& b) {
    b.name("LineMosaicSnapScroll").function("new", [](LineMosaicSnapScrollModule&, const ScrollPagesPtr& pages, const Value& r) {
        LineMosaicSnapScrollConfig c;
        c.scrollSize = r.get("scrollSize").numberOr(0);
        if (const Value o = r.get("touchAreaOffset"); o.isTable()) {
            c.touchAreaOffsetX = o.get("x").numberOr(0);
            c.touchAreaOffsetY = o.get("y").numberOr(0);
        }
        if (r.get("startPosition").isNumber()) c.startPosition = r.get("startPosition").asNumber();
        c.focusedIndex = r.get("focusedIndex").numberOr(1);
        c.leftFocusOffset = r.get("leftFocusOffset").numberOr(0);
        c.rightFocusOffset = r.get("rightFocusOffset").numberOr(0);
        c.borderOffset = r.get("borderOffset").numberOr(0);
        c.snapSound = r.get("snapSound").asObjectOf<SoundInfo>();
        if (const Value f = r.get("onEnterFrame"); f.isFunction())
            c.onEnterFrame = [f](LineMosaicSnapScroll& controller, const SnapScrollPosition& p) {
                f.call({Value(std::static_pointer_cast<Object>(controller.shared_from_this())),
                        Value::record({{"currentPosition", p.currentPosition}, {"totalPosition", p.totalPosition}})});
            };
        return LineMosaicSnapScroll::create(pages, std::move(c));
    });
}

VL_REGISTER_MODULE(modules::VLWidget::ScrollPages::Controllers::LineMosaicSnapScroll, moduleValue<LineMosaicSnapScrollModule>);

}  // namespace vl
