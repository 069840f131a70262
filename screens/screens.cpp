#include "screens/screens.h"

#include <memory>
#include <mutex>

#include "platform/ui/controller_registry.h"
#include "screens/introduction_view.h"

namespace quorin {

namespace {

template <class Screen>
void registerScreen(const char* name) {
    ui::ViewControllerRegistry::shared().registerClass(name, [] { return std::make_shared<Screen>(); });
}

}  // namespace

void registerScreens() {
    static std::once_flag once;
    std::call_once(once, [] {
        registerScreen<IntroductionView>("IntroductionView");
    });
}

}  // namespace quorin
