#pragma once
// The addresses of the outside services the small device modules reach (App slot
// app.get<vl::ServiceAddresses>()); set them before the module that uses one is loaded.
#include <string>

namespace engine {
class App;
}

namespace vl {

struct ServiceAddresses {
    explicit ServiceAddresses(engine::App&) {}
    // The country lookup: answers {country = "<text>"} at its root.
    std::string geolocation = "https://geolocation.example.net/";
    // The connectivity probe: the root page of a well-known public site.
    std::string connectivityProbe = "https://www.example.com/";
    // The maker's legal pages (VLLegalLinks): the hosts whose root pages take ?app=&locale=.
    std::string termsOfService = "https://terms.example.net";
    std::string privacyPolicy = "https://privacy.example.net";
};

}  // namespace vl
