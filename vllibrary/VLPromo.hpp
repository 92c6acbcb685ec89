#pragma once
// VLPromo: promotions the maker publishes as a remote document, offered as native alerts. When
// the module loads and on every "applicationResume" system event it fetches the document named
// by the configuration module VLConfig.VLPromoConfig ({url}; without that module VLPromo does
// nothing at all), registers the promotions it lists and shows the one tagged "InitPromotion".
//
// The document is a JSON object from tag to promotion entry: `product` (a catalogue product's
// name, or a product the promotion defines: {name, purchaseCredits, chargeCredits, productId,
// consumable}, only those five fields taken; it joins the catalogue under its name for the rest
// of the run, replacing one of that name), `alertText` (the message), `id` (text or number:
// shows are counted under it), `active` (kept, never consulted), `limit` (shows allowed per id;
// negative: no limit; default 1), `acceptButton` ("Yes!") and `refuseButton` ("No, thanks.").
// A later document replaces the tags it lists and keeps the others.
//
// Outside input is checked before it is used: a failed or empty answer changes nothing; a body
// that is no JSON object registers nothing; an entry that is no record, lacks a product name or
// an id, names a product the catalogue lacks, or has a field of the wrong kind (in a product it
// defines too) is skipped, the others registered. Each of those is reported as an analytics
// error hit ("ERROR : VLPromo : download - ..."), never raised.
//
// displayPromo(tag): the show count of the promotion's id is read from the logical file
// "VLPromo.json" ({id: {showCount}}, documents directory); below `limit` (or with no limit) the
// count is raised and written first, then the alert shows, so a refusal still uses up a show.
// The alert: title "Special Offer", the promotion's text, buttons refuse (1) and accept (2);
// accept buys the product through VLShop (the store route exactly when it has a store id, no
// store offer, the store's waits without the activity indicator); any other ending does nothing.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Binding.hpp"
#include "engine/Connection.hpp"
#include "engine/Value.hpp"
#include "vllibrary/VLProducts.hpp"

namespace engine {
class App;
struct HttpResponse;
}

namespace vl {

class VLPromo : public ModuleObject {
public:
    static constexpr std::string_view kFileName = "VLPromo.json";
    static constexpr std::string_view kInitPromotion = "InitPromotion";
    static constexpr std::string_view kAlertTitle = "Special Offer";

    struct Promotion {
        ProductPtr product;
        std::string text;
        Value id;
        std::optional<bool> active;
        double limit = 1;
        std::string acceptButton = "Yes!";
        std::string refuseButton = "No, thanks.";
    };

    // Reads the configuration; with one, listens for resumes and fetches the document.
    explicit VLPromo(engine::App& app);
    VL_BOUND(VLPromo);

    void displayPromo(const std::string& tag);
    // Registers the promotions of a decoded document, as a download does.
    void registerDocument(const Value& document);

    bool configured() const { return !url_.empty(); }
    const std::map<std::string, Promotion>& promotions() const { return promotions_; }
    // The show count of a promotion id in "VLPromo.json" (0 when absent).
    double showCount(const Value& id) const;
    // Downloads answered so far (failed ones too).
    std::size_t answeredDownloads() const { return answered_; }

private:
    void download();
    void downloaded(const engine::HttpResponse& response);
    void report(const std::string& what) const;
    // The promotion of one entry, or the reason it is skipped.
    std::optional<Promotion> promotionOf(const Value& entry, std::string& reason);

    std::string url_;
    std::size_t answered_ = 0;
    std::map<std::string, Promotion> promotions_;
    engine::ScopedConnection onSystem_, request_;
};

}  // namespace vl
