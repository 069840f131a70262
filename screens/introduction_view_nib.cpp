// The nib "IntroductionView": the two-page collection view over the whole
// black screen and the page indicator near the bottom.
#include <mutex>

#include "platform/ui/device.h"
#include "platform/ui/nib.h"
#include "screens/introduction_view.h"

namespace quorin {

namespace {

// Returns empty contents when the owner is not an IntroductionView, so no outlet is touched.
// Otherwise the root holds both views as subviews, and that keeps the owner's weak outlets valid
// for as long as the root lives.
ui::NibContents buildIntroductionView(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<IntroductionView*>(&ownerObject);
    if (!owner) return {};
    ui::Rect screen = ui::Screen::main().bounds();
    auto root = ui::make<ui::View>(screen);
    root->setBackgroundColor(ui::Color::black());
    auto collection = ui::make<ui::CollectionView>(root->bounds(), std::make_shared<ui::FlowLayout>());
    collection->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
    collection->setBackgroundColor(ui::Color::black());
    // The pager is 26 high and starts 40 above the bottom, which leaves 14 points under it; the
    // flexible top margin keeps that gap when the height changes.
    auto pager = ui::make<ui::PageControl>(ui::Rect{0, screen.height() - 40, screen.width(), 26});
    pager->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleTopMargin);
    pager->setNumberOfPages(2);
    pager->setUserInteractionEnabled(false);
    pager->pageIndicatorTintColor = ui::Color::darkGray();
    pager->currentPageIndicatorTintColor = ui::Color::white();
    root->addSubview(collection);
    // Added after the collection view, which fills the root and would otherwise cover it.
    root->addSubview(pager);
    owner->welcomeCollection = collection.get();
    owner->mainPager = pager.get();
    return {{root}};
}

}  // namespace

void registerIntroductionViewNib() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::shared().registerNib("IntroductionView", buildIntroductionView); });
}

}  // namespace quorin
