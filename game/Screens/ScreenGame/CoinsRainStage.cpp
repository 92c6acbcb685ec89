/*
 * Rains coins from the top of the screen by feeding a VLStage one record per coin. startSpawning
 * queues the records with rising ticks, and update passes the current tick to the stage, advances
 * it and arms the timer for the next round. The stage calls back into newCoin through the builder
 * stored in each record. startSpawning does not start the ticking itself: update or keepUpdating
 * has to be called as well.
 */
#include "game/Screens/ScreenGame/CoinsRainStage.hpp"

#include <limits>

#include "engine/App.hpp"
#include "engine/Modules.hpp"
#include "game/ModuleNames.hpp"
#include "game/Screens/ScreenGame/Item.hpp"
#include "vllibrary/VLScreenDimensions.hpp"

namespace game {

// The object must be owned by a shared_ptr, as here, because keepUpdating and startSpawning call
// shared_from_this.
std::shared_ptr<CoinsRainStage> CoinsRainStage::create(engine::App& app, std::shared_ptr<engine::Group> group) {
    return std::make_shared<CoinsRainStage>(app, std::move(group));
}

CoinsRainStage::CoinsRainStage(engine::App& app, std::shared_ptr<engine::Group> group)
    : TimerControls(app), app_(app) {
    const vl::ScreenGeometry g = vl::screenGeometry(app);
    vl::StageConfiguration c;
    c.minimumBufferSize = 0;
    // The bounds lie 40 units outside the screen at the sides and the bottom, so a screen from 0
    // to 320 gives -40 and 360. The top is left unbounded.
    c.stageOffsetLeft = g.screenLeft - 40;
    c.stageOffsetRight = g.screenRight + 40;
    c.stageOffsetTop = -std::numeric_limits<double>::infinity();
    c.stageOffsetBottom = g.screenBottom + 40;
    stage_ = vl::VLStage::create(app, std::move(group), c);
}

void CoinsRainStage::update() {
    // A spawn line below the screen's top (the camera came back down since the rain was
    // queued) is lifted to it.
    const double top = stage_->getStageOffset().y;
    // y grows downwards, so a larger triggerY is a lower line. A record without one reads as `top`
    // and is left alone.
    for (const vl::Value& record : stage_->itemParamsBuffer())
        if (record.get("triggerY").numberOr(top) > top) record.set("triggerY", top);
    stage_->update(currentTick_);
    currentTick_ += 1;
    keepUpdating();
}

// Arms one round; update calls this again, which makes the loop. The weak pointer keeps the timer
// from holding the rain alive.
void CoinsRainStage::keepUpdating() {
    std::weak_ptr<CoinsRainStage> weak = std::static_pointer_cast<CoinsRainStage>(shared_from_this());
    startTimer(kTimerId, kUpdateDelay, [weak](const auto&) {
        if (auto self = weak.lock()) self->update();
    });
}

void CoinsRainStage::startSpawning(int coinsToSpawn) {
    // The records' ticks count from 1, so the counter goes back to 1 with them. For 3 coins they
    // are 1, 2 and 3; a count of 0 or less queues nothing.
    currentTick_ = 1;
    const double line = stage_->getStageOffset().y;
    const double centerX = vl::screenGeometry(app_).centerX;
    // This object owns the stage, whose queued records hold the builder, so a strong pointer in it
    // would close an ownership cycle.
    std::weak_ptr<CoinsRainStage> weak = std::static_pointer_cast<CoinsRainStage>(shared_from_this());
    const vl::Value builder = vl::Function([weak](const vl::Args& args) -> vl::Value {
        auto self = weak.lock();
        if (!self || args.empty()) return {};
        return self->newCoin(args[0]);
    });
    for (int i = 1; i <= coinsToSpawn; ++i)
        stage_->addParamsToBuffer(
            vl::Value::record({{"triggerX", centerX}, {"triggerY", line}, {"triggerTick", i}, {"newItem", builder}}));
}

// Holding the timer also stops the tick count, so coins still queued wait for resume.
void CoinsRainStage::pause() {
    pauseCoins();
    pauseTimer(vl::Value(kTimerId));
}

void CoinsRainStage::resume() {
    resumeCoins();
    resumeTimer(vl::Value(kTimerId));
}

void CoinsRainStage::stop() {
    pause();
    stopTimer(vl::Value(kTimerId));
}

void CoinsRainStage::finish() {
    stop();
    stage_->finish();
}

vl::Value CoinsRainStage::newCoin(const vl::Value& record) {
    const vl::ScreenGeometry g = vl::screenGeometry(app_);
    auto coin = Item::create(app_, kCoinType1);
    // The column is random and the record's triggerX is not used: on a screen from 0 to 320 a draw
    // of 0.25 gives x = 80. The height is the triggerY that update may have lifted.
    coin->setPosition(g.screenLeft + app_.random().real() * g.screenWidth, record.get("triggerY").numberOr(0));
    coin->lockInPlace(false);
    if (auto body = coin->body()) {
        body->setGravityScale(kGravityScale);
        body->setLinearVelocity(0, kStartVelocity);
    }
    return vl::Value(coin);
}

void CoinsRainStage::pauseCoins() {
    for (const vl::Value& item : stage_->items())
        if (auto coin = item.asObjectOf<Item>()) coin->pause();
}

void CoinsRainStage::resumeCoins() {
    for (const vl::Value& item : stage_->items())
        if (auto coin = item.asObjectOf<Item>()) coin->resume();
}

// ---- the dynamic face ----

void CoinsRainStage::bind(vl::Binder<CoinsRainStage>& b) {
    b.name("CoinsRainStage")
        .include<vl::TimerControls>()
        .property("currentTick", &CoinsRainStage::currentTick)
        .property("super", [](const CoinsRainStage& c) { return c.super(); })
        .method("init", &CoinsRainStage::init)
        .method("update", &CoinsRainStage::update)
        .method("keepUpdating", &CoinsRainStage::keepUpdating)
        .method("startSpawning", &CoinsRainStage::startSpawning)
        .method("pause", &CoinsRainStage::pause)
        .method("resume", &CoinsRainStage::resume)
        .method("stop", &CoinsRainStage::stop)
        .method("finish", &CoinsRainStage::finish)
        .method("removeItemOnUpdate", [](CoinsRainStage& c, const vl::Value& item) { c.super()->removeItemOnUpdate(item); });
}

void CoinsRainStageModule::bind(vl::Binder<CoinsRainStageModule>& b) {
    b.name("CoinsRainStage").function("new", [](engine::App& app, const std::shared_ptr<engine::Group>& group) {
        return CoinsRainStage::create(app, group);
    });
}

VL_REGISTER_MODULE(modules::Screens::CoinsRainStage, vl::moduleValue<CoinsRainStageModule>);

}  // namespace game
