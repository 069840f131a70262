// The bars that choose how video is recorded: capture preset (icon tiles),
// codec, ProRes flavour, stabilisation mode and slow-motion mode (text
// tiles), with the host view that wraps a preset bar in its nib.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pickers/ruler_layouts.h"
#include "pickers/selection_bar_list.h"
#include "platform/ui/color.h"

namespace quorin {

class VideoPresetSelectionListDelegate {
public:
    virtual ~VideoPresetSelectionListDelegate() = default;
    virtual void didSelectVideoPreset(int presetId) = 0;
};
class CodecTypeListDelegate {
public:
    virtual ~CodecTypeListDelegate() = default;
    virtual void didSelectVideoCodec(int codec) = 0;
};
class CodecTypeListProResDelegate {
public:
    virtual ~CodecTypeListProResDelegate() = default;
    virtual void didSelectProResCodec(int codec) = 0;
};
class VideoStabilizationModeListDelegate {
public:
    virtual ~VideoStabilizationModeListDelegate() = default;
    virtual void didSelectStabilizationMode(int mode) = 0;
};
class SlowMotionListDelegate {
public:
    virtual ~SlowMotionListDelegate() = default;
    virtual void didselectSlowMotionMode(int code) = 0;
};

// Six presets by id; the tiles show their pictures, the chosen one framed
// in the selection colour. A tap chooses a tile too.
class VideoPresetSelectionList : public SelectionBarList {
public:
    VideoPresetSelectionList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout)
        : SelectionBarList(frame, layout) {}
    VideoPresetSelectionList(PickerNibKey key, const ui::Rect& frame);

    ui::Weak<VideoPresetSelectionListDelegate> selectDelegate;
    const std::vector<std::string> presetList{"p2160", "p1080", "h1080", "p720", "iFrame", "iFrame540"};

    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView&, ui::IndexPath indexPath) override;

protected:
    int rowCount() const override { return static_cast<int>(presetList.size()); }
    bool reloadsWithoutChoice() const override { return false; }
    bool tapsChooseEverywhere() const override { return true; }
    void reportRow(int row) override;
};

// Text tiles on the shared list cell: green when chosen, else `unselected`.
class TextSelectionBar : public SelectionBarList {
public:
    using SelectionBarList::SelectionBarList;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView&, ui::IndexPath indexPath) override;

protected:
    TextSelectionBar(PickerNibKey key, const ui::Rect& frame, std::shared_ptr<CentreSnappingFlowLayout> layout,
                     ui::Size cellSize, std::vector<std::string> texts, bool greyWhenNotChosen, bool shrinkTexts);

    int rowCount() const override { return static_cast<int>(texts_.size()); }
    std::string tileText(int row) const override { return texts_.at(row); }
    const char* cellNib() const override;
    bool reloadsWithoutChoice() const override { return false; }

private:
    std::vector<std::string> texts_;
    bool grey_ = false;
    bool shrink_ = false;
};

class CodecTypeList : public TextSelectionBar {
public:
    CodecTypeList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout) : TextSelectionBar(frame, layout) {}
    CodecTypeList(PickerNibKey key, const ui::Rect& frame);
    ui::Weak<CodecTypeListDelegate> selectDelegate;

protected:
    void reportRow(int row) override;
};

// Reports the codec row number: its own row plus 4.
class CodecTypeListProRes : public TextSelectionBar {
public:
    CodecTypeListProRes(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout)
        : TextSelectionBar(frame, layout) {}
    CodecTypeListProRes(PickerNibKey key, const ui::Rect& frame);
    ui::Weak<CodecTypeListProResDelegate> selectDelegate;

protected:
    void reportRow(int row) override;
};

class VideoStabilizationModeList : public TextSelectionBar {
public:
    VideoStabilizationModeList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout)
        : TextSelectionBar(frame, layout) {}
    VideoStabilizationModeList(PickerNibKey key, const ui::Rect& frame);
    ui::Weak<VideoStabilizationModeListDelegate> selectDelegate;

    // Centres and marks `row` (0 ... 4) and always reports it.
    void selectMode(int row);

protected:
    void reportRow(int row) override;
};

// Reports the camera screen's mode code of a row (rows and codes differ).
class SlowMotionList : public TextSelectionBar {
public:
    SlowMotionList(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout) : TextSelectionBar(frame, layout) {}
    SlowMotionList(PickerNibKey key, const ui::Rect& frame);
    ui::Weak<SlowMotionListDelegate> selectDelegate;

    // The mode code of a row; none outside 0 ... 7.
    static std::optional<int> modeCode(int row);

protected:
    void reportRow(int row) override;
};

// A view that loads the nib "VideoPresetSelection" around one preset bar and
// passes the bar's choices on to its own delegate.
class VideoPresetSelection : public ui::View, public VideoPresetSelectionListDelegate {
public:
    // Loads its content and sets up the bar, whether made in code or by a
    // nib's builder.
    explicit VideoPresetSelection(const ui::Rect& frame);

    ui::Weak<VideoPresetSelectionList> selectionList;
    ui::Weak<ui::Object> superViewController;
    ui::Weak<VideoPresetSelectionListDelegate> delegate;
    std::shared_ptr<ui::View> view;

    void didSelectVideoPreset(int presetId) override;

private:
    void loadContentView();
};

}  // namespace quorin
