/*
 * Checks the VLUtil helpers by calling their C++ forms and, for some, the globals that loading the
 * module installs. Tests that need app state build their own TestApp, so console lines, alerts,
 * key counters and globals start fresh. Effects are observed from outside: through the console,
 * the alert queue, the event listener of ErrorEvents, or a `seen` list that fake targets append
 * to. Several checks depend on call order, because a later expectation counts events or lines left
 * by earlier calls in the same test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Files.hpp"
#include "engine/display/Display.hpp"
#include "engine/display/Group.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/platform/NativeUi.hpp"
#include "tests/support/TestApp.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLUtil.hpp"

namespace {

using vl::Value;

// Collects the "unhandledError" events of an App.
struct ErrorEvents {
    // The listener captures `this` and is not removed here, so the collector must stay at one
    // address while the app can raise errors. The tests declare it right after the app and never
    // copy it.
    explicit ErrorEvents(engine::App& app) {
        (void)app.runtime().addEventListener("unhandledError", [this](const Value& e) {
            events.push_back(e);
            return true;
        });
    }
    std::vector<Value> events;
};

TEST(SafeCall, AnErrorBecomesExactlyOneUnhandledErrorEvent) {
    testing_support::TestApp t;
    ErrorEvents errors(*t);
    // `ran` separates two causes of a false result: a callable that threw, and one that was never
    // called.
    bool ran = false;
    EXPECT_FALSE(vl::safeCall(*t, [&] {
        ran = true;
        throw vl::Error("ERROR : VLAds : show - no network");
    }));
    EXPECT_TRUE(ran);
    ASSERT_EQ(errors.events.size(), 1u);
    const Value& e = errors.events[0];
    EXPECT_EQ(e["name"], Value("unhandledError"));
    EXPECT_EQ(e["errorMessage"], Value("ERROR : VLAds : show - no network"));
    EXPECT_EQ(e["safeCall"], Value(true));
    EXPECT_TRUE(e["stackTrace"].isString());

    // A call that succeeds returns true and adds no event, so the count stays at the one from the
    // throw above.
    EXPECT_TRUE(vl::safeCall(*t, [] {}));
    EXPECT_EQ(errors.events.size(), 1u);
}

TEST(SafeCall, FunctionValuesReturnTheirResultOrNothing) {
    testing_support::TestApp t;
    ErrorEvents errors(*t);
    Value twice = vl::Function([](const vl::Args& a) { return Value(a.at(0).asNumber() * 2); });
    // The overload for function values returns an optional result: 21 is passed as the first
    // argument, doubled, and comes back as 42. On an error the result is empty.
    auto r = vl::safeCall(*t, twice, {21});
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, Value(42));
    EXPECT_FALSE(vl::safeCall(*t, Value(), {}));  // calling nothing is an error too
    ASSERT_EQ(errors.events.size(), 1u);

    // The global, once VLUtil has loaded.
    ASSERT_FALSE(vl::require(*t, "vllibrary.VLUtil").isNil());
    Value boom = vl::Function([](const vl::Args&) -> Value { throw vl::Error("boom"); });
    // The global has no optional to return, so a failed call gives nil. Its event is the second
    // one, after the one from calling nil above.
    EXPECT_TRUE(vl::global(*t, "safeCall")(boom).isNil());
    ASSERT_EQ(errors.events.size(), 2u);
    EXPECT_EQ(errors.events[1]["errorMessage"], Value("boom"));
    // A listener that raises does not let the error travel on.
    (void)t->runtime().addEventListener("unhandledError", [](const Value&) -> bool { throw vl::Error("listener"); });
    EXPECT_FALSE(vl::safeCall(*t, [] { throw vl::Error("again"); }));
}

// The two texts are joined differently: by a space on the console, by a blank line in the alert.
// The second alert must wait behind the first and not replace it, hence the count of two with
// nothing dismissed in between.
TEST(VLUtil, ErrorAlertsPrintAndShowOneOkAlertEach) {
    testing_support::TestApp t;
    vl::showRecoverableError(*t, "bad thing", "at x");
    vl::showSeriousError(*t, "worse thing", "at y");
    EXPECT_TRUE(t->console().contains("VL - Recoverable error: bad thing at x"));
    EXPECT_TRUE(t->console().contains("VL - Serious error: worse thing at y"));
    auto& ui = t->get<engine::NativeUi>();
    ASSERT_EQ(ui.alertCount(), 2u);  // one on screen, one queued
    const auto& first = ui.alerts()[0];
    EXPECT_EQ(first.title, "Recoverable error");
    EXPECT_EQ(first.message, "bad thing\n\nat x");
    EXPECT_EQ(first.buttons, (std::vector<std::string>{"Ok!"}));
    EXPECT_EQ(ui.alerts()[1].title, "Serious error");
}

// A nil counts as an argument even at the end of a list. Binding {1, nil} and calling with (nil,
// 4) must pass on [1, nil, nil, 4]; if the bound list lost its trailing nil, the later arguments
// would move one place to the left.
TEST(VLUtil, BindKeepsBothArgumentListsWhole) {
    vl::Args seen;
    Value f = vl::Function([&](const vl::Args& a) {
        seen = a;
        return Value("result");
    });
    Value bound = vl::bind(f, {1, Value()});
    EXPECT_EQ(bound(Value(), 4), Value("result"));
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], Value(1));
    EXPECT_TRUE(seen[1].isNil());
    EXPECT_TRUE(seen[2].isNil());
    EXPECT_EQ(seen[3], Value(4));
}

TEST(VLUtil, TextsAndLists) {
    // Text keeps its quotes so that the string "1" and the number 1 give different results.
    // Without them two different values would share one text.
    EXPECT_EQ(vl::injectiveToString(Value("1")), "\"1\"");
    EXPECT_EQ(vl::injectiveToString(Value(1)), "1");
    // 10000 acts as a ceiling: an empty list gives it, and so does a list whose elements are all
    // larger, such as {12000, 20000}. A real minimum is returned when it lies below that, as 3
    // does.
    EXPECT_EQ(vl::minElement(Value::table()), 10000);
    EXPECT_EQ(vl::minElement(Value::array({12000, 20000})), 10000);
    EXPECT_EQ(vl::minElement(Value::array({12, 3, 7})), 3);
    // The seed is the first ten digits of the clock value read backwards: 1234567890123 reversed
    // is 3210987654321, cut to 3210987654. The digits that change fastest thus lead, and two
    // starts close in time get seeds far apart.
    EXPECT_EQ(vl::seedFromClockMs(1234567890123ull), 3210987654ull);
    EXPECT_DOUBLE_EQ(vl::makeTimeStamp("1970-01-02T00:00:00Z"), 86400);
    // The offset is subtracted to reach UTC: 10:00:00.5 at +02:00 is 08:00:00.5, and 08:00 at
    // -01:30 is 09:30. Fractions of a second are kept, and the offset is read with or without its
    // colon.
    EXPECT_DOUBLE_EQ(vl::makeTimeStamp("2020-01-01T10:00:00.5+02:00"), vl::makeTimeStamp("2020-01-01T08:00:00Z") + 0.5);
    EXPECT_DOUBLE_EQ(vl::makeTimeStamp("2020-01-01T08:00:00-0130"), vl::makeTimeStamp("2020-01-01T09:30:00Z"));
    EXPECT_THROW(vl::makeTimeStamp("yesterday"), vl::Error);

    Value shape = Value::record({{"density", 1}});
    Value filter = Value::record({{"categoryBits", 2}});
    // The same shape is listed twice on purpose. Each entry gets a copy that keeps its other
    // fields and gains the filter, while the original must stay without one, since other bodies
    // may share it.
    Value copies = vl::setCollisionFilterForShapes(filter, {shape, shape});
    ASSERT_EQ(copies.asTable()->length(), 2u);
    EXPECT_EQ(copies[1]["filter"], filter);
    EXPECT_EQ(copies[2]["density"], Value(1));
    EXPECT_TRUE(shape["filter"].isNil());
}

TEST(VLUtil, RelativePath) {
    // The origin's last segment is dropped first, then one more for each "../". From "x.y.Z",
    // "../a.B" goes to "x.y", then "x", giving "x.a.B". Climbing past the root stops there:
    // "../../C" from "x.Z" is simply "C".
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"../vlspine.VLSkeleton", "vllibrary.VLSkeleton", "vlspine.VLSkeleton"},
        {"ButtonBaseSkeleton", "vllibrary.VLWidget.ButtonBase", "vllibrary.VLWidget.ButtonBaseSkeleton"},
        {"../a.B", "x.y.Z", "x.a.B"},
        {"C", "Main", "C"},
        {"../../C", "x.Z", "C"},
    };
    for (auto [path, origin, out] : cases) EXPECT_EQ(vl::relativePath(path, origin), out) << path << " @ " << origin;
}

TEST(VLUtil, ReferencePointsToAnchors) {
    // Anchors run from 0 to 1 with y growing downwards, so the bottom left is (0, 1) and the top
    // centre (0.5, 0). An unknown name or a value that is not text gives an empty result instead
    // of an error.
    auto a = vl::convertReferencePointConstantsToAnchor(Value(vl::referencePointName(vl::ReferencePoint::BottomLeft)));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->anchorX, 0);
    EXPECT_EQ(a->anchorY, 1);
    EXPECT_FALSE(vl::convertReferencePointConstantsToAnchor(Value("somewhere")));
    EXPECT_FALSE(vl::convertReferencePointConstantsToAnchor(Value(3)));
    Value table = vl::anchorForReferencePointTable();
    EXPECT_EQ(table["referencePointTopCenter"]["anchorX"], Value(0.5));
    EXPECT_EQ(table["referencePointTopCenter"]["anchorY"], Value(0));
}

TEST(VLUtil, PrintTableEndsCyclesAndHonoursDepth) {
    testing_support::TestApp t;
    Value r = Value::record({{"name", "hero"}, {"n", 1}});
    // The record now contains itself. The dump must print the second meeting as a star and the
    // table's identity instead of descending again, or it would never end.
    r.set("self", r);
    auto parts = vl::printTableChunks(*t, r);
    ASSERT_EQ(parts.size(), 1u);
    const std::string& p = parts[0];
    EXPECT_EQ(p.rfind("printTable call :\n    " + r.toString() + " {\n", 0), 0u);
    EXPECT_NE(p.find("        [\"n\"] = 1,"), std::string::npos);
    EXPECT_NE(p.find("        [\"name\"] = \"hero\","), std::string::npos);
    EXPECT_NE(p.find("            *" + r.toString()), std::string::npos);
    // The tail is six characters: a newline, four spaces and the closing brace. Nothing may follow
    // the brace of the outermost table.
    EXPECT_EQ(p.substr(p.size() - 6), "\n    }");
    r.set("self", Value());  // tables are reference counted: break the cycle

    Value nested = Value::record({{"inner", Value::record({{"deep", 1}})}, {"skip", 2}});
    vl::PrintTableOptions o;
    // At depth 1 the outer entries are printed, but the inner table is replaced by a marker, so
    // "deep" must not appear. A skipped key is still named and only its value is left out. Entries
    // sit two levels in, which is four spaces with an indent of 2.
    o.maxDepth = 1;
    o.skipKeys = {Value("skip")};
    o.indentSize = 2;
    std::string d = vl::printTableChunks(*t, nested, o)[0];
    EXPECT_NE(d.find("(max depth limit reached)"), std::string::npos);
    EXPECT_EQ(d.find("deep"), std::string::npos);
    EXPECT_NE(d.find("    [\"skip\"] = (skipped),"), std::string::npos);

    // A value that is no table is printed under the same heading. This is the sole console entry
    // because printTableChunks returns its text without printing it.
    vl::printTable(*t, Value(5));
    EXPECT_EQ(t->console().lines(), (std::vector<std::string>{"printTable call :\n    5"}));
}

TEST(VLUtil, PrintTableSplitsLongDumpsIntoChunks) {
    testing_support::TestApp t;
    Value big = Value::table();
    for (int i = 0; i < 8000; ++i) big.asTable()->push(Value(i));
    auto parts = vl::printTableChunks(*t, big);
    ASSERT_EQ(parts.size(), 2u);
    // A continuation chunk carries its own heading, so it can be recognised in a log where other
    // lines may stand between the two.
    EXPECT_EQ(parts[1].rfind("printTable call (cont.) :\n", 0), 0u);
}

TEST(VLUtil, KeyEnumerator) {
    testing_support::TestApp release;
    // Without debug the given names are ignored and keys are numbers. Groups have a counter of
    // their own, and keys within a group start again at 1, so a key is unique only inside its
    // group: "a" and "c" are both 1 here.
    EXPECT_EQ(vl::newKey(*release, "a"), Value(1));
    EXPECT_EQ(vl::newKey(*release, "b"), Value(2));
    Value group = vl::newKeyGroup(*release);
    EXPECT_EQ(group, Value(1));
    EXPECT_EQ(vl::newKey(*release, "c", group), Value(1));
    EXPECT_EQ(vl::newKeyGroup(*release), Value(2));

    engine::AppOptions debugOptions;
    debugOptions.debug = true;
    testing_support::TestApp debug(debugOptions);
    // In debug mode the name itself is the key, which keeps dumps readable.
    EXPECT_EQ(vl::newKey(*debug, "a"), Value("a"));
    EXPECT_EQ(vl::newKeyGroup(*debug, {"g"}), Value("g"));
}

TEST(VLUtil, DistributeAlongAxis) {
    testing_support::TestApp t;
    Value a = Value::record({{"width", 10}}), b = Value::record({{"width", 10}});
    vl::distributeAlongAxis(*t, Value::record({{"objects", Value::array({a, b})}, {"coordinate", "x"}, {"segmentSize", 100}}));
    // The segment is centred on 0. Two widths of 10 leave 80 of 100 free, shared by three equal
    // spaces of 80/3. The first centre is -50 + 80/3 + 5 = -55/3, and the second mirrors it.
    // Positions are written into the given records.
    EXPECT_NEAR(a["x"].asNumber(), -55.0 / 3, 1e-9);
    EXPECT_NEAR(b["x"].asNumber(), 55.0 / 3, 1e-9);
    vl::distributeAlongAxis(*t, Value::record({{"objects", Value::array({a, b})},
                                               {"coordinate", "x"},
                                               {"segmentSize", 100},
                                               {"leftSpaceSizeFactor", 0},
                                               {"rightSpaceSizeFactor", 0}}));
    EXPECT_NEAR(a["x"].asNumber(), -45, 1e-9);  // the ends touch the segment's ends
    EXPECT_NEAR(b["x"].asNumber(), 45, 1e-9);
}

TEST(VLUtil, TouchHandOver) {
    testing_support::TestApp t;
    auto touch = [](const char* phase, double dx) {
        return Value::record({{"phase", phase}, {"x", 100 + dx}, {"y", 50}, {"xStart", 100}, {"yStart", 50}});
    };
    // A drag is handed over from a distance of 8 on, the limit included. The phase matters too: a
    // touch that has ended does not count, even 50 away.
    EXPECT_FALSE(vl::isOutOfBoundsForScroll(touch("moved", 7.9)));
    EXPECT_TRUE(vl::isOutOfBoundsForScroll(touch("moved", 8)));
    EXPECT_FALSE(vl::isOutOfBoundsForScroll(touch("ended", 50)));

    std::vector<std::string> seen;
    auto target = [&](const char* name) {
        Value r = Value::record({{"x", 0}});
        r.set("dispatchEvent", vl::Function([&seen, name](const vl::Args& a) {
                  // The function is called as a method, so argument 0 is the target itself and
                  // argument 1 the event.
                  seen.push_back(std::string(name) + ":" + a.at(1)["phase"].asString());
                  return Value(true);
              }));
        return r;
    };
    Value item = target("item"), list = target("list");
    Value itemListener = vl::Function([&](const vl::Args&) {
        seen.push_back("itemListener");
        return Value(false);
    });
    // A move of 2 goes to the item's own listener. A move of 9 bypasses it: the item is sent
    // "cancelled" first, so it can let go of its pressed state, and then the list receives the
    // move. The call returns true although the item's listener would return false.
    Value listener = vl::newTouchEventListenerForScrollListObjects(*t, list, itemListener);
    Value near = touch("moved", 2);
    near.set("target", item);
    listener(item, near);
    Value far = touch("moved", 9);
    far.set("target", item);
    EXPECT_EQ(listener(item, far), Value(true));
    EXPECT_EQ(seen, (std::vector<std::string>{"itemListener", "item:cancelled", "list:moved"}));
}

TEST(VLUtil, DepressButtonReleasesEachStateButtonBelowTheScreen) {
    testing_support::TestApp t;
    vl::setGlobal(*t, "screenHeight", Value(480));
    std::vector<std::string> seen;
    auto button = [&](const char* name, double bottom) {
        Value b = Value::record({{"x", 0}, {"contentBounds", Value::record({{"yMax", bottom}})}});
        b.set("dispatchEvent", vl::Function([&seen, name](const vl::Args& a) {
                  const Value& e = a.at(1);
                  seen.push_back(std::string(name) + ":" + e["name"].asString() + ":" + e["phase"].asString() + ":" +
                                 e["x"].toString() + "," + e["y"].toString());
                  return Value(true);
              }));
        return b;
    };
    // The touch is placed at the screen height plus the button's lower edge, 480 + 20 = 500, which
    // lies outside the button wherever it stands. A record with `buttons` passes the touch to each
    // of them with its own edge, hence 490 and 510.
    vl::depressButton(*t, button("plain", 20));
    Value multi = Value::record({{"buttons", Value::array({button("off", 10), button("on", 30)})}});
    vl::depressButton(*t, multi, "ended");
    EXPECT_EQ(seen, (std::vector<std::string>{"plain:touch:moved:0,500", "off:touch:ended:0,490", "on:touch:ended:0,510"}));
    // The deprecation warning comes once per call, not once per button: two calls, three touches,
    // two lines.
    EXPECT_EQ(t->console().lines(),
              (std::vector<std::string>(
                  2, "WARNING : VLUtil : depressButton - depressButton is deprecated, use button:loseFocus() instead")));

    // Through the global, the phase defaults to "moved".
    seen.clear();
    ASSERT_FALSE(vl::require(*t, "vllibrary.VLUtil").isNil());
    vl::global(*t, "depressButton")(button("g", 0));
    EXPECT_EQ(seen, (std::vector<std::string>{"g:touch:moved:0,480"}));
}

TEST(VLUtil, DepressButtonReachesEngineButtonsThroughTheirFields) {
    testing_support::TestApp t;
    vl::setGlobal(*t, "screenHeight", Value(480));
    auto& stage = *t->get<engine::Display>().stage();
    std::vector<std::string> seen;
    auto button = [&](const char* name, double y) {
        auto b = engine::Rect::create(40, 20);
        b->setY(y);
        stage.insert(b);
        (void)b->addEventListener("touch", [&seen, name](const Value& e) {
            seen.push_back(std::string(name) + ":" + e["phase"].asString() + ":" + e["y"].toString());
            return true;
        });
        return b;
    };
    // A state button: a group whose ad-hoc field `buttons` lists its two faces.
    auto off = button("off", 100), on = button("on", 200);
    auto toggle = engine::Group::create();
    stage.insert(toggle);
    // The field is set through a temporary Value, and depressButton reads it through another one,
    // so it must be stored with the group and not with the wrapper.
    Value(toggle).set("buttons", Value::array({Value(off), Value(on)}));
    stage.setFocus(on);
    vl::depressButton(*t, Value(toggle), "ended");
    // A height of 20 around y 100 puts the lower edge at 110, so the touch is at 480 + 110 = 590;
    // the other is at 480 + 210 = 690. The focus held by `on` does not keep the touch from `off`,
    // and it is gone afterwards.
    EXPECT_EQ(seen, (std::vector<std::string>{"off:ended:590", "on:ended:690"}));
    EXPECT_FALSE(stage.focus());
    // A record with a numeric x is a record, not a display object.
    EXPECT_TRUE(vl::isDisplayObject(Value(off)));
    EXPECT_FALSE(vl::isDisplayObject(Value::record({{"x", 1}})));
}

TEST(CopyFile, Results) {
    testing_support::TestApp t;
    auto docs = engine::Directory::Documents;
    auto path = [&](const char* n) { return t->files().pathFor(n, docs); };
    ASSERT_TRUE(engine::Files::writeAtomic(path("src.db"), "source bytes"));
    ASSERT_TRUE(engine::Files::writeAtomic(path("dst.db"), "old bytes"));

    // The cases build on one another: the refused copy must leave "old bytes" in place, and only
    // the call with the overwrite flag replaces them. A destination that cannot be opened gives
    // Failed and a console line, not an exception.
    EXPECT_EQ(vl::copyFile(*t, "missing.db", docs, "x.db", docs), vl::CopyFileResult::SourceMissing);
    EXPECT_EQ(vl::copyFile(*t, "src.db", docs, "dst.db", docs), vl::CopyFileResult::DestinationExists);
    EXPECT_EQ(*engine::Files::read(path("dst.db")), "old bytes");
    EXPECT_EQ(vl::copyFile(*t, "src.db", docs, "dst.db", docs, true), vl::CopyFileResult::Copied);
    EXPECT_EQ(*engine::Files::read(path("dst.db")), "source bytes");
    EXPECT_EQ(vl::copyFile(*t, "src.db", docs, "no/such/dir/x.db", docs), vl::CopyFileResult::Failed);
    EXPECT_TRUE(t->console().contains("writeFileName open error!"));
    // In Value form a missing source is nil and a failed copy is false. Both are falsy, but a
    // caller can still tell them apart.
    EXPECT_TRUE(vl::toValue(vl::CopyFileResult::SourceMissing).isNil());
    EXPECT_EQ(vl::toValue(vl::CopyFileResult::Failed), Value(false));
}

TEST(CopyFile, AnUnreadableSourceLeavesTheDestinationWhole) {
    testing_support::TestApp t;
    auto docs = engine::Directory::Documents;
    std::string src = t->files().pathFor("locked.db", docs), dst = t->files().pathFor("copy.db", docs);
    ASSERT_TRUE(engine::Files::writeAtomic(src, "secret"));
    ASSERT_TRUE(engine::Files::writeAtomic(dst, "precious"));
    // A directory in place of the source's content: it exists as a path but cannot be read.
    std::filesystem::remove(src);
    std::filesystem::create_directory(src);
    EXPECT_FALSE(vl::doesFileExist(*t, "locked.db", docs));
    // Overwriting is allowed here, so the old content survives only if the source is read before
    // the destination is touched. Opening the destination first would have emptied it.
    EXPECT_EQ(vl::copyFile(*t, "locked.db", docs, "copy.db", docs, true), vl::CopyFileResult::SourceMissing);
    EXPECT_EQ(*engine::Files::read(dst), "precious");
}

TEST(VLUtil, ModuleInstallsGlobalsAndSeedsOnce) {
    engine::AppOptions seeded;
    seeded.seed = 99;
    testing_support::TestApp a(seeded), b(seeded);
    Value ua = vl::require(*a, "vllibrary.VLUtil");
    vl::require(*b, "vllibrary.VLUtil");
    ASSERT_TRUE(ua.isObject());
    EXPECT_TRUE(ua["distributeAlongAxis"].isFunction());
    EXPECT_TRUE(ua["safeCall"].isFunction());
    // Both apps use seed 99 and load the module, so their next random numbers must agree. If
    // loading reseeded from the clock, the two sequences would part.
    EXPECT_EQ(a->random().next(), b->random().next());  // a seeded run replays
    for (const char* name : {"kfEmpty", "kfIdentity", "setRandomSeed", "injectiveToString", "printTable",
                             "minElement", "isDisplayObject", "makeTimeStamp", "setCollisionFilterForShapes", "bind",
                             "newKeyGroup", "newKey", "depressButton", "doesFileExist", "copyFile", "safeCall",
                             "convertReferencePointConstantsToAnchor", "convertReferenceToAnchor", "relativePath"})
        EXPECT_TRUE(vl::global(*a, name).isFunction()) << name;
    EXPECT_TRUE(vl::global(*a, "anchorForReferencePoint").isTable());
}

}  // namespace
