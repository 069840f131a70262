// WebView: where a page from the network would be shown. It keeps the last
// request it was asked to load (address, cache policy, timeout) and shows
// the address; it has no page engine, so nothing is fetched, parsed or
// drawn, and the navigation delegate hears nothing.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/label.h"
#include "platform/ui/view.h"

namespace ui {

enum class URLRequestCachePolicy { useProtocolCachePolicy, reloadIgnoringLocalCacheData, returnCacheDataElseLoad };

struct URLRequest {
    std::string url;
    URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::useProtocolCachePolicy;
    double timeoutInterval = 60;  // seconds
};

// The navigation callbacks a page engine would send; kept so that screens
// can adopt it as they would with one.
class WebNavigationDelegate {
public:
    virtual ~WebNavigationDelegate() = default;
};

class WebView : public View {
public:
    explicit WebView(const Rect& frame = {});

    Weak<WebNavigationDelegate> navigationDelegate;
    void load(const URLRequest& request);
    // The last request loaded, none before the first.
    const std::optional<URLRequest>& request() const { return request_; }
    // How many requests were loaded.
    int loadCount() const { return loads_; }

private:
    std::optional<URLRequest> request_;
    int loads_ = 0;
    std::shared_ptr<Label> address_;
};

}  // namespace ui
