/*
 * Turns a downloaded JSON document into promotions kept by tag, and shows them as alerts that can
 * lead to a purchase. The constructor starts a download and repeats it on resume; the answer goes
 * through registerDocument, where promotionOf validates and converts one entry at a time, and then
 * to displayPromo. The promotions live in memory, while the show counts live in a file that is
 * read again for each display, so limits hold across runs.
 */
#include "vllibrary/VLPromo.hpp"

#include "engine/App.hpp"
#include "engine/Error.hpp"
#include "engine/Events.hpp"
#include "engine/Modules.hpp"
#include "engine/Runtime.hpp"
#include "engine/platform/Http.hpp"
#include "engine/platform/NativeUi.hpp"
#include "vllibrary/VLGlobals.hpp"
#include "vllibrary/VLModuleNames.hpp"
#include "vllibrary/VLRequire.hpp"
#include "vllibrary/VLShop.hpp"
#include "vllibrary/VLTableToDisk.hpp"

namespace vl {

namespace {

// What the document's fields are read as once they have been checked.
struct PromotionEntry {
    std::string alertText;
    std::optional<bool> active;
    double limit = 1;
    std::string acceptButton = "Yes!";
    std::string refuseButton = "No, thanks.";
    // `product` and `id` are left out because they may be of more than one kind; promotionOf takes
    // them from the raw entry.
    static void schema(Schema<PromotionEntry>& s) {
        using E = PromotionEntry;
        s.field("alertText", &E::alertText).field("active", &E::active).field("limit", &E::limit);
        s.field("acceptButton", &E::acceptButton).field("refuseButton", &E::refuseButton);
    }
};

// Empty text counts as missing, so a blank product or credit name is refused.
bool isText(const Value& v) { return v.isString() && !v.asString().empty(); }

// "" when the field is absent or of the kind; otherwise what is wrong with it.
std::string checkKind(const Value& record, const char* field, bool (Value::*is)() const, const char* kind) {
    // `is` points to one of Value's own kind tests, which lets a single function check strings,
    // numbers and booleans. Nil passes, since these fields are optional.
    const Value v = record.get(field);
    if (v.isNil() || (v.*is)()) return {};
    return std::string("field '") + field + "' expected " + kind;
}

// A list of credit amounts: {{name = text, quantity = number (optional)}, ...}.
std::string checkCredits(const Value& record, const char* field) {
    const Value list = record.get(field);
    if (list.isNil()) return {};
    const std::string wrong = std::string("field '") + field + "' expected a list of credits";
    if (!list.isTable()) return wrong;
    for (const auto& [key, credit] : list.asTable()->entries()) {
        // Number keys are what tell a list from a record, so {"name": "gold"} in place of a list
        // is refused; an empty table has nothing to fail on and passes.
        if (!key.isNumber() || !credit.isTable() || !isText(credit.get("name"))) return wrong;
        if (const Value q = credit.get("quantity"); !q.isNil() && !q.isNumber()) return wrong;
    }
    return {};
}

// Checks the five fields promotionOf copies into the product's record. A field added there needs
// its check here.
std::string checkProductDefinition(const Value& product) {
    if (!isText(product.get("name"))) return "the product it defines has no name";
    for (const char* field : {"purchaseCredits", "chargeCredits"})
        if (auto wrong = checkCredits(product, field); !wrong.empty()) return "product " + wrong;
    if (auto wrong = checkKind(product, "productId", &Value::isString, "string"); !wrong.empty()) return "product " + wrong;
    if (auto wrong = checkKind(product, "consumable", &Value::isBool, "boolean"); !wrong.empty()) return "product " + wrong;
    return {};
}

// Answers the first problem found, or "" for a usable entry. promotionOf relies on this: after it,
// a `product` that is no table is known to be non-empty text.
std::string checkEntry(const Value& entry) {
    if (!entry.isTable()) return "the entry is no record";
    const Value product = entry.get("product");
    if (product.isTable()) {
        if (auto wrong = checkProductDefinition(product); !wrong.empty()) return wrong;
    } else if (!isText(product)) {
        return "it has no product name";
    }
    const Value id = entry.get("id");
    if (!id.isString() && !id.isNumber()) return "it has no id (text or number)";
    for (auto [field, is, kind] : {std::tuple{"alertText", &Value::isString, "string"},
                                   std::tuple{"active", &Value::isBool, "boolean"},
                                   std::tuple{"limit", &Value::isNumber, "number"},
                                   std::tuple{"acceptButton", &Value::isString, "string"},
                                   std::tuple{"refuseButton", &Value::isString, "string"}})
        if (auto wrong = checkKind(entry, field, is, kind); !wrong.empty()) return wrong;
    return {};
}

// The count file's key for a promotion id: a number by its text, as JSON keys are.
Value countKey(const Value& id) { return id.isNumber() ? Value(id.toString()) : id; }

}  // namespace

VLPromo::VLPromo(engine::App& app) : ModuleObject(app) {
    const Value config = require(app, configModule(app, modules::VLConfig::VLPromoConfig));
    // Without a configuration the module stays silent and idle; a configuration lacking its url is
    // reported instead. Both leave url_ empty, so configured() is false and nothing is subscribed.
    if (!config.isTable()) return;
    url_ = config.get("url").stringOr("");
    if (url_.empty()) {
        report("VLPromoConfig has no url");
        return;
    }
    onSystem_ = app.runtime().on<engine::SystemEvent>([this](const engine::SystemEvent& event) {
        if (event.type == "applicationResume") download();
        return false;
    });
    download();
}

void VLPromo::report(const std::string& what) const { sendErrorHit(app(), "ERROR : VLPromo : download - " + what); }

void VLPromo::download() {
    engine::HttpRequest request;
    request.url = url_;
    // The connection is stored in a member because the callback uses `this`; a new download
    // replaces the one stored before.
    request_ = app().get<engine::Http>().request(std::move(request),
                                                 [this](const engine::HttpResponse& r) { downloaded(r); });
}

void VLPromo::downloaded(const engine::HttpResponse& response) {
    ++answered_;
    // Leaves without a report and without showing anything; promotions registered earlier stay
    // available to displayPromo.
    if (response.isError || response.status >= 400 || response.response.empty()) return;
    const Value document = decodeJson(response.response);
    if (!document.isTable()) {
        report("the promotions document is no JSON object");
        return;
    }
    registerDocument(document);
    // Runs after every decoded document, even one that does not list the tag, as an earlier
    // document may have. The show limit is what stops a repeat on each resume.
    displayPromo(std::string(kInitPromotion));
}

// `reason` is empty when a promotion is returned and says why when none is.
std::optional<VLPromo::Promotion> VLPromo::promotionOf(const Value& entry, std::string& reason) {
    reason = checkEntry(entry);
    if (!reason.empty()) return std::nullopt;
    Promotion promotion;
    const Value product = entry.get("product");
    auto& catalogue = app().get<VLProducts>();
    if (product.isTable()) {
        Value record = Value::table();
        for (const char* field : {"name", "purchaseCredits", "chargeCredits", "productId", "consumable"})
            record.set(field, product.get(field));
        promotion.product = catalogue.addProductFunctions(record);
    } else {
        ProductPtr found;
        // A look-up that raises becomes the reason for skipping this entry, so the remaining
        // entries are still registered.
        if (auto failure = protectedCall([&] { found = catalogue.getProduct(product.asString()); })) {
            reason = *failure;
            return std::nullopt;
        }
        if (!found) {
            reason = "the catalogue has no product " + product.asString();
            return std::nullopt;
        }
        promotion.product = found;
    }
    // The kinds were checked above, so this conversion mainly supplies the defaults: an entry
    // without `limit` gets 1.
    const auto read = fromValue<PromotionEntry>(entry, Where{&app().console(), "VLPromo", "download"});
    promotion.text = read.alertText;
    promotion.id = entry.get("id");
    promotion.active = read.active;
    promotion.limit = read.limit;
    promotion.acceptButton = read.acceptButton;
    promotion.refuseButton = read.refuseButton;
    return promotion;
}

void VLPromo::registerDocument(const Value& document) {
    // Repeated here although downloaded() has tested it, because this method is public and can be
    // called directly.
    if (!document.isTable()) return;
    for (const auto& [key, entry] : document.asTable()->entries()) {
        const std::string tag = key.toString();
        std::string reason;
        auto promotion = promotionOf(entry, reason);
        if (!promotion) {
            report("promotion '" + tag + "' skipped: " + reason);
            continue;
        }
        // A product the promotion defines joins the catalogue only once its entry holds.
        if (entry.get("product").isTable()) app().get<VLProducts>().addNewProduct(promotion->product);
        // The move comes last, since addNewProduct above still reads promotion->product.
        promotions_[tag] = std::move(*promotion);
    }
}

double VLPromo::showCount(const Value& id) const {
    const Value counts = app().get<VLTableToDisk>().read(std::string(kFileName));
    // Must use the same countKey as the write in displayPromo. A number id and a text id with the
    // same spelling therefore share one count.
    return counts.get(countKey(id)).get("showCount").numberOr(0);
}

// An unknown tag does nothing, which is the normal case when no document has listed it.
void VLPromo::displayPromo(const std::string& tag) {
    const auto found = promotions_.find(tag);
    if (found == promotions_.end()) return;
    const Promotion promotion = found->second;
    const double count = showCount(promotion.id);
    // With limit 1, a count of 0 goes on and is stored as 1; the next call finds 1 >= 1 and stops.
    // Limit 0 never shows, and -1 skips the comparison.
    if (promotion.limit >= 0 && count >= promotion.limit) return;

    auto& files = app().get<VLTableToDisk>();
    // The whole table is read and written back so that the counts of other ids survive; the record
    // of this id is replaced entirely.
    Value counts = files.read(std::string(kFileName));
    if (!counts.isTable()) counts = Value::table();
    counts.set(countKey(promotion.id), Value::record({{"showCount", count + 1}}));
    files.write(counts, std::string(kFileName));

    const ProductPtr product = promotion.product;
    // Holding `product` by value keeps it alive until the alert is answered, even if a newer
    // document replaces the promotion meanwhile.
    auto answer = [this, product](const engine::AlertAnswer& a) {
        // Index 2 is the accept button by its place in the button list below; swapping that list
        // would make refusing buy the product.
        if (!a.clicked || a.index != 2) return;
        app().get<VLShop>().buy(product, {.isIAP = product->productIsIAP(), .dontBlockInterface = true});
    };
    app().get<engine::NativeUi>().showAlert(std::string(kAlertTitle), promotion.text,
                                            {promotion.refuseButton, promotion.acceptButton},
                                            {weak_from_this(), answer});
}

// Dynamic callers can show any registered tag, but through the same limit and counting as the
// automatic one.
void VLPromo::bind(Binder<VLPromo>& b) { b.name("VLPromo").function("displayPromo", &VLPromo::displayPromo); }

VL_REGISTER_MODULE(modules::VLPromo, moduleValue<VLPromo>);

}  // namespace vl
