/*
 * Builds tappable, underlined text links to the terms of service and the privacy policy, singly or
 * joined in one group, and opens their pages in a web view. The label, the address and the style
 * are settled when a link is built, so a later change of locale does not reach an existing link. A
 * tap goes from the link's touch area through sound and analytics to openWebView, which makes the
 * view from a separately loaded module and signals its opening and closing to the default
 * notification centre.
 */
#include "vllibrary/VLLegalLinks.hpp"

#include "engine/App.hpp"
#include "engine/Crypto.hpp"
#include "engine/display/ColorValue.hpp"
#include "engine/display/Fonts.hpp"
#include "engine/display/Shapes.hpp"
#include "engine/display/TouchEvent.hpp"
#include "vllibrary/VLAnalytics.hpp"
#include "vllibrary/VLBuildSettingsInfo.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLI18n.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLServiceAddresses.hpp"
#include "vllibrary/VLStyle.hpp"

namespace vl {

namespace {
// Carries only what the text needs; the line fields of the style are used for the underline alone.
// An empty font name selects the system font.
Value textStyle(const ExternalLinkStyle& s) {
    return Value::record({{"font", s.font.empty() ? std::string(engine::Fonts::kSystemFont) : s.font},
                          {"size", s.size},
                          {"color", toValue(s.color)}});
}
}  // namespace

void ExternalLinkStyle::schema(Schema<ExternalLinkStyle>& s) {
    using S = ExternalLinkStyle;
    s.field("font", &S::font).field("size", &S::size).field("color", &S::color);
    s.field("lineYOffset", &S::lineYOffset).field("lineStrokeWidth", &S::lineStrokeWidth);
}

void LegalLinksParams::schema(Schema<LegalLinksParams>& s) {
    using P = LegalLinksParams;
    s.field("alignPolicy", &P::alignPolicy).field("breakLine", &P::breakLine);
    s.field("stylesheet", &P::stylesheet).field("buttonSound", &P::buttonSound);
}

// Parsed from the stylesheet's text.ExternalLink at each call, so the joining text and both links
// of a joined group get the same style from the same sheet.
ExternalLinkStyle LegalLinksParams::linkStyle() const {
    return fromValue<ExternalLinkStyle>(stylesheet.get("text").get("ExternalLink"));
}

// ---- addresses ----

std::string LegalLinks::pageAddress(const std::string& host) const {
    // The values are escaped so that a character such as & in them cannot split the query. The
    // host must come without a closing slash, because "/?app=" is added directly.
    const std::string bundle = app().get<VLBuildSettingsInfo>().text("bundleId").value_or("");
    const std::string locale = app().get<VLI18n>().getLocale();
    return host + "/?app=" + engine::url::escape(bundle) + "&locale=" + engine::url::escape(locale);
}

std::string LegalLinks::getTermsOfServiceUrl() const {
    return pageAddress(app().get<ServiceAddresses>().termsOfService);
}

std::string LegalLinks::getPrivacyPolicyUrl() const { return pageAddress(app().get<ServiceAddresses>().privacyPolicy); }

// ---- links ----

engine::GroupPtr LegalLinks::newExternalLink(const std::string& label, const std::string& address,
                                             const ExternalLinkStyle& style, const SoundInfoPtr& sound,
                                             const std::optional<std::string>& event) {
    auto group = engine::Group::create();
    auto text = VLStyle::newText(app(), {.style = textStyle(style), .label = label});
    group->insert(text);
    // Measured from the text alone; the touch area and the underline are both sized from these
    // numbers.
    const double width = text->contentWidth(), height = text->contentHeight();

    auto area = engine::Rect::create(width, height + kTouchExtraHeight);
    area->setVisible(false);
    // An invisible area would otherwise take no touches. It is taller than the text, which makes a
    // thin line of text easier to hit.
    area->setHitTestable(true);
    group->insert(area);
    // The listener outlives this call, so it copies its values and looks up the services through
    // the app at the time of the tap; the app must outlive the link.
    engine::App* a = &app();
    (void)area->on<engine::TouchEvent>(area, [a, label, address, sound, event](const engine::TouchEvent& e) {
        // Earlier phases are consumed without effect, so the link acts once, on release.
        if (e.phase != engine::TouchPhase::Ended) return true;
        if (sound) a->get<VLAudio>().playSound(sound);
        if (event) a->get<VLAnalytics>().logEvent(*event);
        a->get<LegalLinks>().openWebView(label, address);
        return true;
    });

    // Without an offset the line lies at the text's lower edge: a height of 20 gives y = 10. An
    // offset counts from the text's own y instead.
    const double y = style.lineYOffset ? text->y() + *style.lineYOffset : height / 2;
    auto underline = engine::Line::create(-width / 2, y, width / 2, y);
    underline->setStrokeWidth(style.lineStrokeWidth);
    underline->setStrokeColor(style.color.r, style.color.g, style.color.b, style.color.a);
    group->insert(underline);
    return group;
}

engine::GroupPtr LegalLinks::newTermsOfService(const LegalLinksParams& params) {
    return newExternalLink(app().get<VLI18n>().t("VLLegalLinks Terms of Service"), getTermsOfServiceUrl(),
                           params.linkStyle(), params.buttonSound, std::string(kTermsOfServiceEvent));
}

engine::GroupPtr LegalLinks::newPrivacyPolicy(const LegalLinksParams& params) {
    return newExternalLink(app().get<VLI18n>().t("VLLegalLinks Privacy Policy"), getPrivacyPolicyUrl(),
                           params.linkStyle(), params.buttonSound, std::string(kPrivacyPolicyEvent));
}

engine::GroupPtr LegalLinks::newPrivacyPolicyAndTermsOfService(const LegalLinksParams& params) {
    // Only the stylesheet and the sound reach the two links.
    LegalLinksParams links;
    links.stylesheet = params.stylesheet;
    links.buttonSound = params.buttonSound;
    const ExternalLinkStyle style = params.linkStyle();

    auto group = engine::Group::create();
    // The spaces are part of the joining text because the links are placed flush against its
    // edges, with no other gap.
    std::string joiningLabel = " ";
    joiningLabel += app().get<VLI18n>().t("VLLegalLinks and");
    joiningLabel += ' ';
    auto joining = VLStyle::newText(app(), {.style = textStyle(style), .label = std::move(joiningLabel)});
    group->insert(joining);
    const double joinWidth = joining->contentWidth(), joinHeight = joining->contentHeight();

    auto terms = newTermsOfService(links);
    const double termsWidth = terms->contentWidth();
    // With a joining width of 40 and a terms width of 100, x is 50 + 20 = 70, so the link runs
    // from 20, the joining text's right edge, to 120.
    terms->setX(termsWidth / 2 + joinWidth / 2);
    group->insert(terms);

    auto policy = newPrivacyPolicy(links);
    const double policyWidth = policy->contentWidth();
    if (!params.breakLine) {
        policy->setX(-policyWidth / 2 - joinWidth / 2);
    } else {
        // The policy moves one line up, above the joining text and the terms. With those widths
        // and a policy width of 80, "left" gives x = 20, so both lines begin at -20; "right" gives
        // x = 80, so both end at 120. With another policy, x stays 0 and the link is centred over
        // the joining text.
        policy->setY(-joinHeight);
        if (params.alignPolicy == "left")
            policy->setX(-joinWidth / 2 + policyWidth / 2);
        else if (params.alignPolicy == "right")
            policy->setX(joinWidth / 2 + termsWidth - policyWidth / 2);
    }
    group->insert(policy);
    // The contents spread unevenly around the joining text, so the group is anchored by its
    // children as a whole rather than by that text's centre.
    group->setAnchorChildren(true);
    return group;
}

// ---- the web view ----

void LegalLinks::openWebView(const std::string& title, const std::string& address) {
    // Loaded by name only when a page is opened, so a build without this content can still show
    // the links; a tap then prints a warning and sends no signal.
    const Value module = require(app(), libModule(app(), modules::VLContents::VLContentWebview));
    const Value make = module.get("new");
    if (!make.isFunction()) {
        app().console().print("WARNING : VLLegalLinks : openWebView - this build has no web-view content");
        return;
    }
    auto centre = defaultNotificationCentre(app());
    const Value stylesheet = Value::record(
        {{"text", Value::record({{"Title", Value::record({{"font", engine::Fonts::kSystemFont},
                                                          {"size", 20},
                                                          {"color", Value::array({1, 1, 1, 1})}})}})}});
    // Listeners hear of the closing before the view is removed. The view comes as the first
    // argument, and removal is skipped when that is no display object.
    const Value onClose = Value(Function([centre](const Args& args) {
        centre->notify(closeSignal());
        if (auto view = args.empty() ? nullptr : objectOf<engine::DisplayObject>(args[0])) view->removeSelf();
        return Value();
    }));
    const Value view = make.call({Value(), Value::record({{"title", title},
                                                          {"stylesheet", stylesheet},
                                                          {"link", address},
                                                          {"onClose", onClose}})});
    // The view is passed explicitly as the method's receiver. The open signal follows the start,
    // so its listeners find the view already started.
    view.get("gameObject_start").call({view});
    centre->notify(openSignal());
}

void LegalLinks::bind(Binder<LegalLinks>& b) {
    using L = LegalLinks;
    // Scripts get the addresses and the ready-made links; newExternalLink and openWebView stay on
    // the C++ side.
    b.name("VLLegalLinks")
        .function("getTermsOfServiceUrl", &L::getTermsOfServiceUrl)
        .function("getPrivacyPolicyUrl", &L::getPrivacyPolicyUrl)
        .function("newTermsOfService", [](L& l, const LegalLinksParams& p) { return l.newTermsOfService(p); })
        .function("newPrivacyPolicy", [](L& l, const LegalLinksParams& p) { return l.newPrivacyPolicy(p); })
        .function("newPrivacyPolicyAndTermsOfService",
                  [](L& l, const LegalLinksParams& p) { return l.newPrivacyPolicyAndTermsOfService(p); });
}

VL_REGISTER_MODULE(modules::VLLegalLinks, moduleValue<LegalLinks>);

}  // namespace vl
