// The sound-file gallery's nib "AudioFiles": on black, a top bar with the
// back button and the title, and the tile grid under it.
#include <mutex>

#include "library/audio_files.h"
#include "library/library_nib_parts.h"
#include "platform/ui/device.h"
#include "platform/ui/nib.h"

namespace quorin {

namespace {

constexpr double topBarHeight = librarynib::titleBarHeight;

ui::NibContents buildAudioFiles(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<AudioFiles*>(&ownerObject);
    if (!owner) return {};
    using namespace librarynib;
    const ui::Rect screen = ui::Screen::main().bounds();
    const double w = screen.width(), h = screen.height();
    auto root = ui::make<ui::View>(ui::Rect{0, 0, w, h});
    root->setBackgroundColor(ui::Color::black());

    std::shared_ptr<ui::Label> title;
    root->addSubview(titleBar(w, owner, title));

    auto list = tileList({0, topBarHeight, w, h - topBarHeight});
    root->addSubview(list);

    owner->titleLabel = title.get();
    owner->audioList = list.get();
    return {{root}};
}

}  // namespace

void registerAudioFilesNib() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::shared().registerNib("AudioFiles", buildAudioFiles); });
}

}  // namespace quorin
