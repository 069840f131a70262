// The rating prompt: a request for a review in a window's scene. The store
// decides whether anything is shown; here requests are recorded.
#pragma once

#include <cstddef>

namespace ui {

class Window;

class StoreReview {
public:
    static void requestReview(Window& scene);
    static std::size_t requestCount();
    static void reset();
};

}  // namespace ui
