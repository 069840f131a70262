// The nibs "FileFormatView" and "DepthFileFormatView": the format buttons
// in rows under the explanation, then (photo page) the ProRAW resolution
// row, then the switches with their explanations.
#include <mutex>

#include "app/core/localization_tool.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/nib.h"
#include "screens/file_format_views.h"
#include "screens/page_layout.h"

namespace quorin {

namespace {

// Where the switches' block stands while the resolution row is hidden; it
// moves down by 75 points (from -50 to 25) when the row shows.
constexpr double hiddenRowOffset = -50;

// The resolution row and the switches' block are laid out over the same stretch of the page, as it
// looks with the row hidden; FileFormatView moves the block down when the row shows. An owner of
// another class gets empty contents. The outlets are weak and keep nothing alive, so the views are
// handed over in the returned contents.
ui::NibContents buildFileFormatView(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<FileFormatView*>(&ownerObject);
    if (!owner) return {};
    PageLayout page(*owner);
    auto description = page.description(2);
    // The number after each title is the button's tag, which the select action stores as the
    // format id, so these numbers must stay in step with the ids in the settings record.
    auto top = page.buttonRow({{"JPEG", 0}, {"HEIF", 1}, {"TIFF", 2}}, "selectFileFormatButtonAction:");
    auto bottom = page.buttonRow({{"RAW", 3}, {"JPEG+RAW", 4}, {"ProRAW", 5}}, "selectFileFormatButtonAction:");

    double rowTop = page.cursor();
    auto resolution = page.heading("ProRAW");
    // Marked after the heading, so the gathered view holds only the two size buttons. The heading
    // has an outlet of its own and is hidden and shown separately.
    std::size_t resolutionMark = page.mark();
    auto sizes = page.buttonRow({{"12 MP", 0}, {"48 MP", 1}}, "selectResolutionButtonAction:", 100);
    auto resolutionRow = page.gather(resolutionMark, rowTop + 38);

    // With the hidden offset this comes to rowTop + 10: a rowTop of 300 gives 300 + 50 - 50 + 10 =
    // 310, and showing the row later moves the block to 385.
    double blockTop = rowTop + 50 + hiddenRowOffset + 10;
    // Brings the cursor to blockTop from wherever the size buttons left it, so that the switches
    // leave no gap for the hidden row.
    page.skip(blockTop - page.cursor());
    std::size_t block = page.mark();
    auto filter = page.switchRow("filterAlternateValue:");
    auto nd = page.switchRow("ndSaveOriginalSwtchValue:");
    auto panorama = page.switchRow("panoramaSwitchValue:", false);
    // This caption has no outlet, so localizeTexts cannot reach it and its text is set here.
    panorama.caption->setText(LocalizationTool::shared().lookupLocalizedString("saveUnfilteredPanorama"));
    auto uncropped = page.switchRow("panoramaUncroppedSwitchValue:");
    auto lower = page.gather(block, blockTop);

    owner->titleLabel = &page.title();
    owner->descriptionLabel = description.get();
    owner->jpgButton = top[0].get();
    owner->heicButton = top[1].get();
    owner->tiffButton = top[2].get();
    owner->rawButton = bottom[0].get();
    owner->rawJpegButton = bottom[1].get();
    owner->proRawButton = bottom[2].get();
    // Named after their outlets, for scripts.
    const char* formatNames[] = {"jpgButton", "heicButton", "tiffButton", "rawButton", "rawJpegButton", "proRawButton"};
    // The names follow the two rows in order: i = 4 picks bottom[1], the JPEG+RAW button.
    for (std::size_t i = 0; i < 6; ++i) ui::setAccessibilityIdentifier(*(i < 3 ? top : bottom)[i % 3], formatNames[i]);
    owner->resolutionLabel = resolution.get();
    owner->resolutionSelectionView = resolutionRow.get();
    owner->proRawButton12mp = sizes[0].get();
    owner->proRawButton48mp = sizes[1].get();
    owner->filterSaveAlternateSwitch = filter.control.get();
    owner->buttonLabel2 = filter.caption.get();
    owner->descriptionLabel2 = filter.description.get();
    owner->ndSaveOriginalSwtch = nd.control.get();
    owner->buttonLabel3 = nd.caption.get();
    owner->descriptionLabel3 = nd.description.get();
    owner->panoramaSwitch = panorama.control.get();
    owner->panoramaUncroppedSwitch = uncropped.control.get();
    owner->buttonLabel = uncropped.caption.get();
    owner->descriptionLabel4 = uncropped.description.get();
    owner->lowerBlock = lower.get();
    // setTopConstant moves the block by the difference from this value, so it has to match the
    // offset used for blockTop above.
    owner->filterLabelTopConstant = hiddenRowOffset;
    return page.contents();
}

// Nothing on this page moves or hides after loading, so the rows simply follow one another.
ui::NibContents buildDepthFileFormatView(ui::Object& ownerObject) {
    auto* owner = dynamic_cast<DepthFileFormatView*>(&ownerObject);
    if (!owner) return {};
    PageLayout page(*owner);
    auto description = page.description(2);
    auto buttons = page.buttonRow({{"JPEG", 0}, {"HEIF", 1}}, "selectFileFormatButtonAction:", 110);
    auto filtered = page.switchRow("filteredVersionSwitchValue:");
    auto semantic = page.switchRow("semanticSwitchValue:");
    auto matte = page.switchRow("matteSwtichValue:");
    owner->titleLabel = &page.title();
    owner->descriptionLabel = description.get();
    owner->jpegButton = buttons[0].get();
    owner->heifButton = buttons[1].get();
    owner->filteredVersionSwitch = filtered.control.get();
    owner->buttonLabel = filtered.caption.get();
    owner->descriptionLabel2 = filtered.description.get();
    owner->semanticSwitch = semantic.control.get();
    owner->buttonLabel2 = semantic.caption.get();
    owner->descriptionLabel3 = semantic.description.get();
    owner->matteSwtich = matte.control.get();
    owner->buttonLabel3 = matte.caption.get();
    owner->descriptionLabel4 = matte.description.get();
    return page.contents();
}

}  // namespace

// Both page constructors call this; the first call registers both builders and later ones do
// nothing. The names must equal those the constructors pass to SettingsPage.
void registerFileFormatNibs() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto& nibs = ui::NibRegistry::shared();
        nibs.registerNib("FileFormatView", buildFileFormatView);
        nibs.registerNib("DepthFileFormatView", buildDepthFileFormatView);
    });
}

}  // namespace quorin
