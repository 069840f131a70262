/*
 * Draws and reports the bars for video choices on top of SelectionBarList, which handles scrolling
 * and selection. The preset bar draws pictures with a frame, while the text bars share
 * TextSelectionBar, which fills a PhotoQualityCell from a list of texts. Each bar turns a chosen
 * row into the number its delegate expects: the row itself, the row plus 4, or a code from a
 * table. The order of texts and pictures is therefore part of what is reported.
 */
#include "pickers/video_format_bars.h"

#include <array>

#include "app/core/list_cell_nibs.h"
#include "app/core/list_cell_palette.h"
#include "app/core/photo_quality_cell.h"
#include "pickers/hdr_flow_layout.h"
#include "platform/ui/image.h"

namespace quorin {

namespace {

// Indexed by row in step with presetList, so the two must keep the same order and length: row 2 is
// "h1080" and shows "highIcon".
constexpr std::array<const char*, 6> presetPictures{"hd4kIcon", "hd1080Icon", "highIcon", "hd720Icon", "if720Icon", "if570Icon"};
// Indexed by row in the order of the texts given by SlowMotionList's constructor. Row 0, "High
// 120", reports 2 and row 2, "HD1080 120", reports 0; from row 4 on, row and code are equal.
constexpr std::array<int, 8> slowMotionCodes{2, 3, 0, 1, 4, 5, 6, 7};

}  // namespace

VideoPresetSelectionList::VideoPresetSelectionList(PickerNibKey key, const ui::Rect& frame)
    : SelectionBarList(key, frame, std::make_shared<PaggedFlowLayoutHoeizontal>(), {55, 55}) {}

std::shared_ptr<ui::CollectionViewCell> VideoPresetSelectionList::cellForItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    auto cell = dequeueReusableCell<SelectionBarCell>(SelectionBarCell::nibName, indexPath);
    if (!cell) stopProgram("Fatal error: the nib \"SelectionBarCell\" does not make a tile");
    int row = indexPath.item;
    if (auto bg = cell->cellBg.get())
        if (row >= 0 && row < static_cast<int>(presetPictures.size())) bg->setImage(ui::Image::named(presetPictures[row]));
    if (auto label = cell->cellLabel.get()) {
        label->setAdjustsFontSizeToFitWidth(true);
        label->setText(std::string());
    }
    // The pictures are the same whatever is chosen: the chosen tile gets the
    // lists' selection colour as a frame, the others are dimmed.
    const bool chosen = row == filterListSelected;
    // Width, colour and alpha are set for both states, because a reused cell may still be framed
    // or dimmed from another row.
    cell->layer().setBorderWidth(chosen ? 3 : 0);
    cell->layer().setBorderColor(chosen ? std::optional<ui::Color>(selectedCellColor()) : std::nullopt);
    cell->layer().setCornerRadius(6);
    if (auto bg = cell->cellBg.get()) bg->setAlpha(chosen ? 1.0 : 0.5);
    return cell;
}

void VideoPresetSelectionList::reportRow(int row) {
    if (selectDelegate) selectDelegate->didSelectVideoPreset(row);
}

TextSelectionBar::TextSelectionBar(PickerNibKey key, const ui::Rect& frame, std::shared_ptr<CentreSnappingFlowLayout> layout,
                                   ui::Size cellSize, std::vector<std::string> texts, bool greyWhenNotChosen, bool shrinkTexts)
    : SelectionBarList(key, frame, std::move(layout), cellSize),
      texts_(std::move(texts)),
      grey_(greyWhenNotChosen),
      shrink_(shrinkTexts) {
    // Done on construction, so the shared cell nib is known by the time setUpList registers it for
    // this bar.
    registerSharedListCellNibs();
}

// The inherited setUpList registers this name, and cellForItemAt below dequeues by the same one;
// the two must change together.
const char* TextSelectionBar::cellNib() const { return PhotoQualityCell::nibName; }

std::shared_ptr<ui::CollectionViewCell> TextSelectionBar::cellForItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    auto cell = dequeueReusableCell<PhotoQualityCell>(PhotoQualityCell::nibName, indexPath);
    if (!cell) stopProgram("Fatal error: the nib \"PhotoQualityCell\" does not make a list cell");
    int row = indexPath.item;
    // tileText reads with at(), which throws on a bad row, so a row out of range gets an empty
    // text instead.
    std::string text = row >= 0 && row < rowCount() ? tileText(row) : std::string();
    // Tiles narrowed to show whole shrink a long name rather than cut it.
    fillPhotoQualityCell(*cell, row, filterListSelected, text, grey_ ? unselectedCellGrayColor() : unselectedCellColor(),
                         shrink_ || flowLayout->showsWholeItems());
    return cell;
}

CodecTypeList::CodecTypeList(PickerNibKey key, const ui::Rect& frame)
    : TextSelectionBar(key, frame, std::make_shared<CodecTypeListFlowLayoutHoeizontal>(), {150, 50},
                       {"h264", "hevc", "hevcWithAlpha", "jpeg"}, false, false) {}

void CodecTypeList::reportRow(int row) {
    if (selectDelegate) selectDelegate->didSelectVideoCodec(row);
}

CodecTypeListProRes::CodecTypeListProRes(PickerNibKey key, const ui::Rect& frame)
    : TextSelectionBar(key, frame, std::make_shared<CodecTypeListFlowLayoutHoeizontal>(), {150, 50},
                       {"proRes422", "proRes422HQ", "proRes422LT", "proRes422Proxy"}, false, false) {}

void CodecTypeListProRes::reportRow(int row) {
    // Rows 0 ... 3 become 4 ... 7, clear of the 0 ... 3 that CodecTypeList reports: "proRes422HQ",
    // row 1, is reported as 5.
    if (selectDelegate) selectDelegate->didSelectProResCodec(row + 4);
}

VideoStabilizationModeList::VideoStabilizationModeList(PickerNibKey key, const ui::Rect& frame)
    : TextSelectionBar(key, frame, std::make_shared<VideoStabilizationModeListFlowLayoutHoeizontal>(), {200, 50},
                       {"auto", "cinematic", "cinematicExtended", "off", "standard"}, false, false) {}

void VideoStabilizationModeList::selectMode(int row) {
    // An unknown row is ignored before anything changes: no scroll, no mark, no report.
    if (row < 0 || row >= rowCount()) return;
    scrollToItem({0, row}, ui::ScrollPosition::centeredHorizontally, true);
    setNeedsLayout();
    // Set before the reload, which draws the tiles from it. Row 3, for example, marks "off" and
    // reports 3.
    filterListSelected = row;
    reloadData();
    reportRow(row);
}

void VideoStabilizationModeList::reportRow(int row) {
    if (selectDelegate) selectDelegate->didSelectStabilizationMode(row);
}

SlowMotionList::SlowMotionList(PickerNibKey key, const ui::Rect& frame)
    : TextSelectionBar(key, frame, std::make_shared<HdrFlowLayoutHoeizontal>(), {120, 35},
                       {"High 120", "High 240", "HD1080 120", "HD1080 240", "HD720 120", "HD720 240", "i720 120", "i720 240"},
                       true, true) {}

// Static, so a row can be translated without a bar at hand. The bound is the table's length, which
// has to match the number of slow-motion texts.
std::optional<int> SlowMotionList::modeCode(int row) {
    if (row < 0 || row >= static_cast<int>(slowMotionCodes.size())) return std::nullopt;
    return slowMotionCodes[row];
}

void SlowMotionList::reportRow(int row) {
    auto code = modeCode(row);
    // A row without a code is dropped silently, so the delegate receives only codes from the
    // table.
    if (code && selectDelegate) selectDelegate->didselectSlowMotionMode(*code);
}

VideoPresetSelection::VideoPresetSelection(const ui::Rect& frame) : ui::View(frame) { loadContentView(); }

void VideoPresetSelection::loadContentView() {
    view = loadHostedContent(*this, "VideoPresetSelection");
    // The nib load above fills selectionList, so it can be read only now. Delegate and parent are
    // set before setUpList, so the bar is connected to its host before it first loads its tiles.
    if (auto bar = selectionList.get()) {
        // Not owning: the host holds the bar, so the bar must not hold the host.
        bar->selectDelegate = this;
        bar->parent = this;
        bar->setUpList();
    }
}

void VideoPresetSelection::didSelectVideoPreset(int presetId) {
    // The id is the preset's row, 0 ... 5, passed on unchanged; with no delegate set the choice
    // goes no further.
    if (delegate) delegate->didSelectVideoPreset(presetId);
}

}  // namespace quorin
