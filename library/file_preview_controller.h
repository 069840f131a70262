// FilePreviewController: the full-screen preview of the files a data source
// lists, one at a time at the current index. A top bar holds the close
// button ("closeButton") at the left and the owner's buttons at the right; a movie shows its first frame
// and a sound the "audioThumbnail" picture, each with a play button that
// plays the file in place (a movie's pictures over the first frame), a bar
// of progress and the time played; the button pauses while it plays and
// comes back as play at the end. A swipe
// to the left shows the next item, to the right the one before; past either
// end it does nothing.
// QLSPreviewController is the library's preview: white bars, and a line on
// the console when its bar is hidden or shown. Made by name
// ("QLSPreviewController") by screens that cannot name it.
//
// Left out: sharing and markup; a file that is neither movie nor sound
// shows its name only.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/preview_item.h"
#include "platform/media/player.h"
#include "platform/dispatch/notification_center.h"
#include "platform/ui/button.h"
#include "platform/ui/indicators.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view_controller.h"
#include "video/player_layer.h"
#include "video/preview_item_source.h"

namespace quorin {

class FilePreviewController : public ui::ViewController, public PreviewItemHost {
public:
    static constexpr double barHeight = 44;
    enum class ItemKind { none, movie, sound, photo, other };

    explicit FilePreviewController(std::string className = "FilePreviewController");
    ~FilePreviewController() override;

    ui::Weak<PreviewItemDataSource> dataSource;
    void setPreviewDataSource(ui::Weak<PreviewItemDataSource> source) override;

    int currentPreviewItemIndex() const { return currentIndex_; }
    // Kept inside the data source's items at the next reload.
    void setCurrentPreviewItemIndex(int index);
    PreviewItem currentPreviewItem() const;
    // Asks the data source again and shows the current item.
    void reloadData();

    // The owner's buttons, at the right of the top bar.
    void setRightBarButtonItems(std::vector<std::shared_ptr<ui::Button>> items);
    const std::vector<std::shared_ptr<ui::Button>>& rightBarButtonItems() const { return rightItems_; }
    // One of the owner's buttons shown only while the item is a movie or a
    // photo (and, with `offered`, only while it answers true for the item's
    // index).
    void showOnlyForMoviesAndPhotos(const std::shared_ptr<ui::Button>& item, std::function<bool(int index)> offered = {});
    // While the owner works on `file` (`what` it does, none when done): as
    // long as the preview shows that file a spinner turns beside `what`
    // under the bar, and the owner's buttons take no taps.
    void showWork(const std::filesystem::path& file, const std::optional<std::string>& what);
    // Whether the file shown is worked on.
    bool isWorking() const { return working_; }
    ui::Label& workLabel();

    ui::View& topBar();
    ui::Button& doneButton();
    ui::ImageView& previewImageView();
    ui::Label& titleLabel();
    // Plays the item; while it plays it pauses, and at the end it shows again.
    ui::Button& playButton();
    // How far the playing item is, and its "0:01 / 0:02" time line.
    ui::ProgressView& progressView();
    ui::Label& timeLabel();
    PlayerLayer& playerLayer();
    ItemKind currentKind() const { return kind_; }
    const media::PlayerRef& player() const { return player_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    // Plays the current item: from its start, or on from where it was paused.
    void play();
    // Shows the item `step` places on (negative: back), when there is one.
    void moveBy(int step);
    void done();

protected:
    // The colour of the bar's texts and buttons.
    virtual ui::Color barTint() const { return ui::Color::systemBlue(); }
    // The bar appears or disappears.
    virtual void barHiddenChanged(bool) {}
    void setBarHidden(bool hidden);

private:
    void showCurrentItem();
    void layOutBar();
    void stopPlaying();
    // Progress and time from the player; at the end, the play button again.
    void showPlayback();
    void showPlayIcon(bool playing);

    int count_ = 0;
    int currentIndex_ = 0;
    ItemKind kind_ = ItemKind::none;
    std::vector<std::shared_ptr<ui::Button>> rightItems_;
    struct SavableItem {
        std::weak_ptr<ui::Button> button;
        std::function<bool(int)> offered;
    };
    std::vector<SavableItem> savableItems_;
    void showSavableItems();
    // The strip, the spinner and the movie-only buttons for the file shown.
    void showCurrentWork();
    std::map<std::filesystem::path, std::string> work_;
    bool working_ = false;
    std::shared_ptr<ui::ActivityIndicatorView> spinner_;
    std::shared_ptr<ui::Label> workLabel_;
    std::shared_ptr<ui::View> topBar_;
    std::shared_ptr<ui::Button> done_;
    std::shared_ptr<ui::Label> title_;
    std::shared_ptr<ui::ImageView> picture_;
    std::shared_ptr<ui::Button> play_;
    std::shared_ptr<PlayerLayer> playerLayer_;
    std::shared_ptr<ui::ProgressView> progress_;
    std::shared_ptr<ui::Label> time_;
    media::PlayerRef player_;
    dispatch::ObserverToken timeObserver_;
};

class QLSPreviewController : public FilePreviewController {
public:
    QLSPreviewController() : FilePreviewController("QLSPreviewController") {}
    // Tapping the picture hides or shows the bars.
    void toggleBars();
    void viewDidLoad() override;

protected:
    ui::Color barTint() const override { return ui::Color::white(); }
    void barHiddenChanged(bool hidden) override;
};

// The preview of `source`'s files with a trash button that sends
// "deleteTapped:" to `owner`; with `saveAction`, a save button beside it,
// shown for movies (those `savable` answers true for, when given), sends
// that to `owner`.
std::shared_ptr<QLSPreviewController> makeTrashPreview(ui::Responder& owner, PreviewItemDataSource& source,
                                                       const char* saveAction = nullptr,
                                                       std::function<bool(int index)> savable = {});

}  // namespace quorin
