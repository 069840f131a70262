// The manual HDR bracket: the tool panel's finish hands the three frames,
// their exposure times and the last capture's metadata to the HDR editing
// screen, made by name; its reset clears the collection. The camera screen
// merges nothing itself.
#include "app/core/capture_hand_offs.h"
#include "app/core/main_settings.h"
#include "camera_screen/main_view.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/stand_in_screen.h"

namespace quorin {

std::shared_ptr<ui::ViewController> MainView::makeHDREditor(const std::vector<imageio::Image>& bracket,
                                                            const std::vector<float>& exposureTimes,
                                                            const foundation::PlistDict& metadata) {
    auto editor = ui::ViewControllerRegistry::shared().make("HDREditView");
    if (!editor) return nullptr;
    if (auto* handOff = dynamic_cast<HDREditorHandOff*>(editor.get())) {
        handOff->receiveBracket(bracket, exposureTimes, metadata);
    } else if (auto* standIn = dynamic_cast<ui::StandInScreen*>(editor.get())) {
        standIn->setInput("images", bracket);
        standIn->setInput("imageTimes", exposureTimes);
        standIn->setInput("metadata", metadata);
    }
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
