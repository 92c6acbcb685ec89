// Every record the system reads goes through a field schema: one field of the wrong kind gives
// exactly one warning naming the module, the function and the field, and that field keeps its
// default. Each reader is reached through the face a caller uses (a module's function, a scene
// change, a definition file), or called with its caller's place where no dynamic caller exists
// yet.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/App.hpp"
#include "engine/Binding.hpp"
#include "engine/Console.hpp"
#include "engine/Files.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Image.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/Sprite.hpp"
#include "engine/display/Text.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/platform/AppStore.hpp"
#include "engine/platform/NativeModules.hpp"
#include "engine/platform/ScriptedModule.hpp"
#include "engine/scene/SceneManager.hpp"
#include "game/Constants.hpp"
#include "game/ModuleNames.hpp"
#include "game/Screens/ScreenGameOver/ScreenGameOver.hpp"
#include "game/main.hpp"
#include "tests/support/Png.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLAmazonIAP.hpp"
#include "vllibrary/VLContentStack.hpp"
#include "vllibrary/VLContents/VLContentBlockedVersion/VLContentBlockedVersion.hpp"
#include "vllibrary/VLContents/VLContentBlockedVersion/VLContentBlockedVersionData.hpp"
#include "vllibrary/VLContents/VLContentYearPicker/VLContentYearPicker.hpp"
#include "vllibrary/VLDebug.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLOffers/VLOffersManager.hpp"
#include "vllibrary/VLParticleLoader.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLStyle.hpp"
#include "vllibrary/VLTextBox.hpp"
#include "vllibrary/VLUI.hpp"
#include "vllibrary/VLUpgradables.hpp"

namespace {

using vl::Value;

// Takes the base pointer, so a shared_ptr to a Rect or to an ImageSheet converts on the way in and
// the records below can carry either.
Value object(const std::shared_ptr<vl::Object>& o) { return Value(o); }

// libModule turns the id into the name that require loads, so a row reaches a reader through the
// module's table, as a dynamic caller does.
Value module(engine::App& app, const engine::ModuleId& id) { return vl::require(app, vl::libModule(app, id)); }

// The place a reader's caller gives it, for readers no dynamic caller reaches yet.
vl::Where at(engine::App& app, std::string_view module, std::string_view function) {
    // The two names come back in the warning: "SceneManager" and "gotoScene" here give "WARNING :
    // SceneManager : gotoScene - field ...". The console goes in by address and the names as
    // views, so the app and the strings must outlive the read; the rows pass literals.
    return vl::Where{&app.console(), module, function};
}

// Gives -1 for a null object as well as for one that is not a Text. No real size equals it, so a
// missing label fails a row instead of passing as a default.
double fontSizeOf(const engine::DisplayObjectPtr& o) {
    auto text = std::dynamic_pointer_cast<engine::Text>(o);
    return text ? text->fontSize() : -1;
}

// One row of the table. The test gives it an app of its own, calls read once, and then compares
// the console with warning, so a row needs both a true result and the exact text.
struct Reader {
    const char* name;
    // The whole console line, compared for equality: a change in the wording of the warnings must
    // be made here too.
    std::string warning;
    // Reads a record with one field of the wrong kind; true when the field kept its default.
    std::function<bool(engine::App&)> read;
    // Set for a row that needs the game's own scenes: main and one frame then run before the read.
    // It comes last with a default, so the other rows can leave it out.
    bool bootsGame = false;
};

// Each record is right except for one field, because a second wrong field would add a second
// warning and fail the row. Rows share no state and may stand in any order. Where the result can
// show it, a row also checks that a correct neighbouring field was still read.
const Reader kReaders[] = {
    {"the text box's options", "WARNING : VLTextBox : new - field 'size' expected number, got string",
     [](engine::App& app) {
         // The cast gives null if no text box came back, so the pointer is tested before the size.
         // 12 is the size a box has when none is usable.
         auto box = module(app, vl::modules::VLTextBox).get("new")(Value::record({{"size", "big"}})).asObjectOf<vl::VLTextBox>();
         return box && box->params().size == 12;
     }},
    {"the legacy button", "WARNING : VLUI : newButton - field 'size' expected number, got string",
     [](engine::App& app) {
         // The text is needed although it is not the field under test: the check reads the font
         // size from the button's label.
         Value b = module(app, vl::modules::VLUI)
                       .get("newButton")(Value::record({{"defaultSrc", object(engine::Rect::create(50, 20))},
                                                        {"overSrc", object(engine::Rect::create(50, 20))},
                                                        {"text", "Ok"},
                                                        {"size", "big"}}));
         auto button = b.asObjectOf<vl::LegacyButton>();
         return button && fontSizeOf(button->text()) == 20;
     }},
    {"the legacy label", "WARNING : VLUI : newLabel - field 'shadow' expected boolean, got string",
     [](engine::App& app) {
         // "yes" would count as true if any non-empty string did. The missing shadow text shows
         // that the field fell back to false instead.
         Value l = module(app, vl::modules::VLUI)
                       .get("newLabel")(Value::record(
                           {{"bounds", Value::array({0, 0, 100, 20})}, {"text", "x"}, {"shadow", "yes"}}));
         auto label = l.asObjectOf<vl::LegacyLabel>();
         return label && !label->shadowText();
     }},
    {"the legacy paragraph's format", "WARNING : VLUI : newParagraph - field 'lineHeight' expected number, got string",
     [](engine::App& app) {
         // The line height is checked through the layout it leads to: the paragraph must still be
         // built, with one child at y 10.
         Value p = module(app, vl::modules::VLUI)
                       .get("newParagraph")("one two", 20, Value::record({{"size", 10}, {"lineHeight", "tall"}}));
         auto paragraph = p.asObjectOf<vl::LegacyParagraph>();
         return paragraph && paragraph->numChildren() == 1 && paragraph->child(0)->y() == 10;
     }},
    {"the kit text", "WARNING : VLUI : createKitText - field 'x' expected number, got string",
     [](engine::App& app) {
         Value t = module(app, vl::modules::VLUI).get("createKitText")(Value::record({{"text", "7"}, {"x", "left"}}));
         auto text = t.asObjectOf<engine::DisplayObject>();
         return text && text->x() == 0;
     }},
    {"a box style", "WARNING : VLStyle : newBox - field 'left' expected number, got string",
     [](engine::App& app) {
         // The wrong field lies two records down, in the style's inset. The warning names just the
         // field, 'left', and not the path to it.
         Value style = Value::record({{"color", Value::array({1, 0, 0})}, {"inset", Value::record({{"left", "wide"}})}});
         Value b = module(app, vl::modules::VLStyle)
                       .get("newBox")(Value::record({{"style", style}, {"width", 100}, {"height", 50}}));
         auto box = b.asObjectOf<vl::Box>();
         // With no left inset applied, the background keeps the full width of 100.
         return box && box->background()->width() == 100;
     }},
    {"a body part", "WARNING : VLGeometryAndPhysics : getPartMass - field 'radius' expected number, got string",
     [](engine::App& app) {
         // The shape lists x, y pairs: (0,0), (2,0), (2,2), (0,2), a square of area 4. With
         // density 1 its mass is 4, so the bad radius must not turn the part into a circle or
         // change the result.
         Value part = Value::record({{"shape", Value::array({0, 0, 2, 0, 2, 2, 0, 2})}, {"density", 1}, {"radius", "big"}});
         return module(app, vl::modules::VLGeometryAndPhysics).get("getPartMass")(part) == Value(4);
     }},
    {"the game-over parameters", "WARNING : ScreenGameOver : create - field 'coins' expected number, got string",
     [](engine::App& app) {
         auto& scenes = app.get<engine::SceneManager>();
         // The scene change is not complete when this returns, so the screen can be read only
         // after the frames below have run.
         scenes.gotoScene(std::string(game::gameOverScreenSceneFile), {.params = Value::record({{"coins", "many"}})});
         // Stops once no transition is running and none is pending. The limit of 60 frames makes a
         // change that never ends fail the checks below instead of hanging the test.
         for (int i = 0; i < 60 && (scenes.isTransitioning() || scenes.pendingCount() > 0); ++i)
             app.runtime().runFrame(engine::Runtime::kFrameMs);
         auto screen = std::dynamic_pointer_cast<game::ScreenGameOver>(scenes.currentScene());
         // Compares with a default-constructed GameOverParams, so the row holds no copy of the
         // default that could go stale.
         return screen && screen->params().coins == game::GameOverParams{}.coins;
     },
     true},
    {"scene options", "WARNING : SceneManager : gotoScene - field 'time' expected number, got string",
     [](engine::App& app) {
         return vl::fromValue<engine::SceneOptions>(Value::record({{"effect", "crossFade"}, {"time", "fast"}}),
                                                    at(app, "SceneManager", "gotoScene"))
                    .time == 500;
     }},
    {"sheet data", "WARNING : display : newImageSheet - field 'width' expected number, got string",
     [](engine::App& app) {
         // The wrong field is inside an element of a list. The frame must survive with width 0 and
         // its height of 10, so one bad field costs neither the frame nor its other fields.
         Value frame = Value::record({{"x", 0}, {"y", 0}, {"width", "wide"}, {"height", 10}});
         auto options = vl::fromValue<engine::ImageSheetOptions>(Value::record({{"frames", Value::array({frame})}}),
                                                                 at(app, "display", "newImageSheet"));
         return options.frames.size() == 1 && options.frames[0].width == 0 && options.frames[0].height == 10;
     }},
    {"sprite sequences", "WARNING : VLUtil : newSprite - field 'time' expected number, got string",
     [](engine::App& app) {
         // The sheet is made from a real image file, written first into the app's documents
         // directory. If the write fails the row returns false, which the test reports as a
         // default not kept.
         const std::string file = app.files().pathFor("sheet.png", engine::Directory::Documents);
         if (!testing_support::writePng(file, 16, 16)) return false;
         engine::ImageSheetOptions frames;
         engine::SheetFrame whole;
         // One frame as large as the 16 x 16 image.
         whole.width = whole.height = 16;
         frames.frames.push_back(whole);
         auto sheet = engine::ImageSheet::create(app, file, frames, engine::Directory::Documents);
         Value sprite = module(app, vl::modules::VLUtil)
                            .get("newSprite")(object(sheet), Value::record({{"name", "spin"}, {"frames", Value::array({1})},
                                                                            {"time", "slow"}}));
         auto s = sprite.asObjectOf<engine::Sprite>();
         return s && s->sequences().size() == 1 && s->sequences()[0].time == 0;
     }},
    {"a particle definition", "WARNING : VLParticleLoader : newEmitter - field 'maxParticles' expected number, got string",
     [](engine::App& app) {
         // Here the wrong field is in the definition file, while the parameters passed to
         // newEmitter are right. The record is therefore saved as JSON first and read back by the
         // loader.
         Value d = Value::record({{"configName", "test"},
                                  {"textureFileName", "particle_spark.png"},
                                  {"duration", 1},
                                  {"maxParticles", "many"}});
         auto& files = app.files();
         if (!files.writeAtomic(files.pathFor("wrong.json", engine::Directory::Documents), vl::encodeJson(d))) return false;
         // baseDir must name the directory the file was just written to, here by its string name.
         Value e = module(app, vl::modules::VLParticleLoader)
                       .get("newEmitter")(Value::record({{"filePath", "wrong.json"}, {"baseDir", "DocumentsDirectory"}}));
         auto emitter = e.asObjectOf<vl::Emitter>();
         return emitter && emitter->definition().maxParticles == 100;
     }},
    {"a fixture", "WARNING : physics : addBody - field 'isSensor' expected boolean, got string",
     [](engine::App& app) {
         // The result is negated: the row passes when isSensor stays false, although a non-empty
         // string was given.
         return !vl::fromValue<engine::FixtureDef>(Value::record({{"radius", 5}, {"isSensor", "yes"}}),
                                                   at(app, "physics", "addBody"))
                     .isSensor;
     }},
    {"a store transaction", "WARNING : store : finishTransaction - field 'isError' expected boolean, got string",
     [](engine::App& app) {
         // A non-empty "no" taken as true would turn this purchase into an error. The state is
         // checked too, to show that the rest of the record was read.
         auto t = engine::StoreTransaction::fromValue(Value::record({{"state", "purchased"}, {"isError", "no"}}),
                                                      at(app, "store", "finishTransaction"));
         return t.state == "purchased" && !t.isError;
     }},
    // Readers of the same kind beyond the fourteen.
    {"the particle loader's parameters", "WARNING : VLParticleLoader : newEmitter - field 'startColor' expected table, got string",
     [](engine::App& app) {
         // The reverse of the definition row: the file is one of the game's assets and the
         // parameter is wrong. The check asks only that an emitter is still made; the test's
         // comparison covers the warning.
         Value e = module(app, vl::modules::VLParticleLoader)
                       .get("newEmitter")(Value::record({{"filePath", "assets/Particles/VLSampleSparks.json"}, {"startColor", "red"}}));
         return e.asObjectOf<vl::Emitter>() != nullptr;
     }},
    {"a gradient style", "WARNING : VLStyle : newGradient - field 'orientation' expected string, got number",
     [](engine::App& app) {
         // A number where a string belongs, the opposite of most rows. The direction must fall
         // back to "up" while the three-part colour is still read, with its alpha filled in as 1.
         Value style = Value::record({{"initialColor", Value::array({1, 0, 0})}, {"orientation", 5}});
         Value r = module(app, vl::modules::VLStyle).get("newGradient")(Value::record({{"style", style}}));
         auto rect = r.asObjectOf<engine::DisplayObject>();
         // get_if gives null when the fill is not a gradient, so a plain colour fails the row.
         const auto* gradient = rect ? std::get_if<engine::Gradient>(&rect->fill()) : nullptr;
         return gradient && gradient->direction == "up" && gradient->from == (engine::Color{1, 0, 0, 1});
     }},
    {"the debug strip's settings", "WARNING : VLDebug : showFPS - field 'fontSize' expected number, got string",
     [](engine::App& app) {
         // The result of the call is not used; the settings it stored are read back from the app's
         // DebugModule.
         module(app, vl::modules::VLDebug).get("showFPS")(Value::record({{"fontSize", "big"}}));
         return app.get<vl::DebugModule>().displayConfig().fontSize == vl::DebugDisplayConfig{}.fontSize;
     }},
    {"a transition", "WARNING : VLCompatibleTransition : performTransition - field 'time' expected number, got string",
     [](engine::App& app) {
         // Half way through the default 500 ms.
         auto target = engine::Rect::create(10, 10);
         Value host = module(app, vl::modules::VLGameObject).get("addFeaturesTo")(Value::table()).get("gameObject");
         module(app, vl::modules::VLCompatibleTransition)
             .get("performTransition")(host, object(target), Value::record({{"time", "fast"}, {"x", 100}}));
         // Both bounds are strict for a reason: a time read as 0 would have x at 100 by now, and a
         // transition that never started would leave it at 0.
         app.runtime().advanceTime(250);
         return target->x() > 0 && target->x() < 100;
     }},
    {"the forced-update popup's stylesheet", "WARNING : VLContentBlockedVersion : new - field 'x' expected number, got string",
     [](engine::App& app) {
         // Starts from the full default stylesheet so that the title's x is the one wrong field.
         // The set on the next line must reach this sheet through the table that get returns; on a
         // copy the change would be lost and no warning would come.
         Value sheet = vl::blockedVersion::defaultStylesheet(app);
         sheet.get("positions").set("Title", Value::record({{"x", "left"}, {"y", -20}}));
         auto stack = vl::ContentStack::create(app);
         stack->gameObject_start();
         auto popup = std::dynamic_pointer_cast<vl::ContentBlockedVersion>(stack->pushContentAndStart(
             Value(vl::libModule(app, vl::modules::VLContents::VLContentBlockedVersion::VLContentBlockedVersion)),
             {Value::record({{"stylesheet", sheet}})}));
         // x falls back to 0 alone; y keeps the -20 given beside it.
         return popup && popup->title()->x() == 0 && popup->title()->y() == -20;
     }},
    {"the year picker's parameters", "WARNING : VLContentYearPicker : new - field 'targetAge' expected number, got string",
     [](engine::App& app) {
         auto stack = vl::ContentStack::create(app);
         Value picker = module(app, vl::modules::VLContents::VLContentYearPicker::VLContentYearPicker)
                            .get("new")(Value(stack), Value::record({{"targetAge", "old"}}));
         auto content = vl::objectOf<vl::ContentYearPicker>(picker);
         // 15 is the target age when none is usable.
         return content && content->targetAge() == 15;
     }},
    {"a timed offer's configuration", "WARNING : VLOffersManager : new - field 'delay' expected number, got string",
     [](engine::App& app) {
         // "deal" is named in the priority list and configured under the same key. Only its delay
         // is wrong; the duration beside it is a number.
         Value config = Value::record(
             {{"offersPriority", Value::array({"deal"})},
              {"offersConfig", Value::record({{"deal", Value::record({{"duration", 1}, {"delay", "a day"}})}})},
              {"saveFilename", "offers.json"},
              {"clock", Value::record({{"notificationsPrefix", "offers"}})}});
         auto manager = vl::objectOf<vl::OffersManager>(module(app, vl::modules::VLOffers::VLOffersManager).get("new")(config));
         // The offer must still exist, with a delay of 0, so a bad delay does not drop it.
         return manager && manager->offer("deal") && manager->offer("deal")->config().delay == 0;
     }},
    {"an upgradable's configuration", "WARNING : VLUpgradables : new - field 'maxLevel' expected number, got string",
     [](engine::App& app) {
         Value config = Value::record({{"maxLevel", "ten"}});
         // The level goes in under the integer key 1, apart from the named fields, so it is set
         // after the record is built.
         config.set(1, Value::record({{"info", Value::table()}}));
         auto upgradable = vl::objectOf<vl::Upgradable>(module(app, vl::modules::VLUpgradables).get("new")("magnet", config));
         return upgradable && upgradable->getMaxLevel() == 1;
     }},
    {"a store product from a native", "WARNING : VLNAmazonIAP : loadItems - field 'price' expected number, got string",
     [](engine::App& app) {
         engine::ScriptedModule native("VLNAmazonIAP");
         native.returns("loadItems");
         // The scripted native must be installed before loadProducts runs, and it must stay alive
         // until its recorded call has been read below.
         app.get<engine::NativeModules>().install("VLNAmazonIAP", native.value());
         std::vector<engine::StoreProduct> heard;
         (void)app.get<vl::VLAmazonIAP>().loadProducts({"x.pack"}, [&](const engine::ProductList& list) {
             // heard is captured by reference and stays empty until the native's answer is played
             // back.
             heard = list.products;
         });
         // Takes the callback that the library handed to loadItems and calls it as the native
         // would, with one product whose price is a string.
         native.argument("loadItems", 1).call({Value::record({{"productIdentifier", "x.pack"}, {"price", "cheap"}})});
         // The product is kept and its price is left unset, so a caller can tell an unknown price
         // from a price of zero.
         return heard.size() == 1 && heard[0].productIdentifier == "x.pack" && !heard[0].price;
     }},
};

// Runs the rows one after another and uses EXPECT checks, so a failing row does not stop those
// after it.
TEST(RecordReaders, AWrongKindFieldIsOneWarningAndKeepsItsDefault) {
    for (const Reader& r : kReaders) {
        SCOPED_TRACE(r.name);
        testing_support::TestApp t;
        auto& console = t->console();
        // Capture starts before the game boots, so the lines of the start-up can be taken and
        // dropped before the read.
        console.capture();
        if (r.bootsGame) {
            game::runMain(*t);
            t->runtime().runFrame(engine::Runtime::kFrameMs);
        }
        (void)console.take();
        // Starts false, so a read that raises also counts as a default not kept.
        bool kept = false;
        // errorOf turns a raised error into its text and gives "no error" otherwise: a wrong field
        // must warn, not raise.
        const std::string error = testing_support::errorOf([&] { kept = r.read(*t); });
        EXPECT_EQ(error, "no error");
        EXPECT_TRUE(kept) << "the default was not kept";
        // The warnings about fields (a booted game has its own, such as sound the test device
        // does not play).
        std::vector<std::string> warnings;
        for (const auto& line : console.take())
            if (line.rfind("WARNING", 0) == 0 && line.find(" - field '") != std::string::npos) warnings.push_back(line);
        // Comparing whole lists catches a missing warning, a repeated one and one about another
        // field.
        EXPECT_EQ(warnings, std::vector<std::string>{r.warning});
    }
}

}  // namespace
