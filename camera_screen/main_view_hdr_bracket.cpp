// The manual HDR bracket: the tool panel's finish hands the three frames,
// their exposure times and the last capture's metadata to the HDR editing
// screen, made by name; its reset clears the collection. The camera screen
// merges nothing itself.
#include "app/core/capture_hand_offs.h"
#include "app/core/main_settings.h"
#include "camera_screen/main_view.h"

namespace quorin {

std::shared_ptr<ui::ViewController> MainView::makeHDREditor(const std::vector<imageio::Image>& bracket,
                                                            const std::vector<float>& exposureTimes,
                                                            const foundation::PlistDict& metadata) {
    auto editor = makeHandOffScreen<HDREditorHandOff>("HDREditView", [&](HDREditorHandOff& handOff) {
        handOff.receiveBracket(bracket, exposureTimes, metadata);
    });
    if (!editor) return nullptr;
    editor->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    return editor;
}

void MainView::finishHDRBracket() {
    // The photo processor wrote the metadata with the third frame; an empty
    // dictionary goes over when it did not.
    auto metadata = MainSettings::runTimeValues.lastCaptureMetadata.get().value_or(foundation::PlistDict{});
    auto editor = makeHDREditor(images, imageTimes, metadata);
    if (!editor) return;
    ui::Weak<MainView> weak(this);
    present(editor, true, [weak] {
        dispatch::Queue::main().async([weak] {
            if (auto* screen = weak.get()) screen->resetHDRFrames();
        });
    });
}

void MainView::resetHDRBracket() {
    ui::Weak<MainView> weak(this);
    dispatch::Queue::main().async([weak] {
        if (auto* screen = weak.get()) screen->resetHDRFrames();
    });
}

void MainView::resetHDRFrames() {
    if (selfTimerLabel) selfTimerLabel->setText(std::string());
    if (auto* finish = modeTools->hdrFinishButton.get()) {
        finish->setUserInteractionEnabled(false);
        finish->setAlpha(0.5);
    }
    images.clear();
    imageTimes.clear();
    for (auto* view : {modeTools->hdrImgView3.get(), modeTools->hdrImgView2.get(), modeTools->hdrImgView1.get()})
        if (view) view->setImage(std::nullopt);
}

}  // namespace quorin
