/*
 * Shows a media file as a list: the file itself in row 0, lines of text below. viewDidLoad sets up
 * the list and picks a builder by isVideo; a photo's properties are read on the spot, while a
 * movie's values load asynchronously and reach mediaInfoList in a main-queue block. Both builders
 * start the list afresh with the path, which lets cellForItemAt treat row 0 as the picture and the
 * rest as text. mediaFile, isVideo and isNewInfo must be set before the view loads, since
 * viewDidLoad reads them to choose the builder.
 */
#include "library/media_info.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "app/core/localization_tool.h"
#include "library/library_nib_parts.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data.h"
#include "platform/imageio/image_source.h"
#include "platform/imageio/pixel_conversion.h"
#include "platform/media/asset.h"
#include "platform/media/image_generator.h"
#include "platform/ui/device.h"
#include "platform/ui/nib.h"

namespace quorin {

namespace {

// "MediaInfo": on black, a top bar with the back button and the title, the
// rows under it.
ui::NibContents buildMediaInfo(ui::Object& ownerObject) {
    // An owner of another type gets empty contents, as there is no mediaInfoCollection to fill in.
    auto* owner = dynamic_cast<MediaInfo*>(&ownerObject);
    if (!owner) return {};
    using namespace librarynib;
    auto frame = screenFrame(owner, "backAction:");
    const double w = frame.root->bounds().width();
    // Equal margins of 60 keep the title centred and clear of the back button: a root 375 wide
    // leaves it 255.
    auto title = label({60, 56, w - 120, 28}, 20, ui::Color::white(), ui::TextAlignment::center, true);
    title->setText(LocalizationTool::shared().lookupLocalizedString("mediaInfoTitle"));
    frame.topBar->addSubview(title);
    auto list = ui::make<ui::CollectionView>(ui::Rect{}, std::make_shared<ui::FlowLayout>());
    fillBelowTopBar(frame, *list);
    frame.root->addSubview(list);
    // The outlet is weak, so the list must already be in the view tree, which keeps it alive after
    // this function returns.
    owner->mediaInfoCollection = list.get();
    return {{frame.root}};
}

// "MediaInfoCell": the picture filling the row, or a line of text.
ui::NibContents buildMediaInfoCell(ui::Object&) {
    auto cell = ui::make<MediaInfoCell>(ui::Rect{0, 0, 375, 80});
    auto& content = cell->contentView();
    // Both subviews stretch with the cell, which is built at 375 by 80 but resized to what
    // sizeForItemAt answers, a taller first row included.
    const auto fill = ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight;
    auto image = ui::make<ui::ImageView>(content.bounds());
    image->setContentMode(ui::ContentMode::scaleAspectFit);
    image->setAutoresizingMask(fill);
    auto text = librarynib::label({15, 0, content.bounds().width() - 30, content.bounds().height()}, 14,
                                  ui::Color::white(), ui::TextAlignment::left);
    text->setNumberOfLines(3);
    text->setAutoresizingMask(fill);
    content.addSubview(image);
    content.addSubview(text);
    cell->thumbImage = image.get();
    cell->infoLabel = text.get();
    return {{cell}};
}

// Runs from every MediaInfo constructor, so the flag keeps the second and later screens from
// registering the nibs again.
void registerMediaInfoNibs() {
    static std::once_flag once;
    std::call_once(once, [] {
        ui::NibRegistry::shared().registerNib("MediaInfo", buildMediaInfo);
        ui::NibRegistry::shared().registerNib(MediaInfoCell::nibName, buildMediaInfoCell);
    });
}

std::string header(const std::string& key) { return "-- " + key + " --"; }

}  // namespace

std::string oneLineText(const foundation::PlistValue& value) {
    auto text = foundation::describe(value);
    // The characters are dropped, not replaced by spaces: "a", a line feed and "b" become "ab".
    std::erase_if(text, [](char c) { return c == '\n' || c == '\t' || c == '\r'; });
    return text;
}

// For example, "Depth" = 8 beside "{Exif}" holding "ISO" = 100 gives "Depth : 8", "-- {Exif} --"
// and "ISO : 100". An empty dictionary at the first or second level leaves just its header.
std::vector<std::string> propertyLines(const foundation::PlistDict& properties) {
    std::vector<std::string> lines;
    for (const auto& [key1, value1] : properties) {
        auto* level2 = value1.get<foundation::PlistDict>();
        if (!level2) {
            lines.push_back(key1 + " : " + oneLineText(value1));
            continue;
        }
        lines.push_back(header(key1));
        for (const auto& [key2, value2] : *level2) {
            auto* level3 = value2.get<foundation::PlistDict>();
            if (!level3) {
                lines.push_back(key2 + " : " + oneLineText(value2));
                continue;
            }
            lines.push_back(header(key2));
            // The walk stops here: a dictionary found at this depth is not opened but goes through
            // oneLineText like a plain value.
            for (const auto& [key3, value3] : *level3) lines.push_back(key3 + " : " + oneLineText(value3));
        }
    }
    return lines;
}

MediaInfo::MediaInfo() : ui::ViewController("MediaInfo") {
    registerMediaInfoNibs();
    // The name must match the one buildMediaInfo hands to screenFrame, or the back button finds no
    // action.
    defineAction("backAction:", [this](ui::Object*) { backAction(); });
}

void MediaInfo::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    if (auto* list = mediaInfoCollection.get()) {
        if (auto* flow = dynamic_cast<ui::FlowLayout*>(&list->collectionViewLayout())) {
            flow->sectionHeadersPinToVisibleBounds = true;
            flow->setMinimumInteritemSpacing(5);
            flow->setMinimumLineSpacing(5);
            flow->setSectionInset({5, 15, 5, 15});
            flow->setScrollDirection(ui::ScrollDirection::vertical);
        }
        list->setDataSource(this);
        list->setDelegate(this);
        list->registerNib(MediaInfoCell::nibName, MediaInfoCell::nibName);
        // At this point the list holds its initial empty string, so the screen has one blank row
        // until a builder replaces it.
        list->reloadData();
    }
    // Every opener sets isNewInfo; without it (or a file) the screen keeps its empty row.
    if (!isNewInfo || !mediaFile) return;
    if (isVideo) buildMovieList();
    else buildPhotoList();
}

void MediaInfo::buildPhotoList() {
    // Drops the initial empty string, so that row 0 is a path and the rows after it are strings.
    mediaInfoList = {*mediaFile};
    auto source = imageio::ImageSource::createFromFile(*mediaFile);
    // A file that cannot be read as an image adds no lines; row 0 stays and is still reloaded
    // below.
    if (source) {
        for (auto& line : propertyLines(source->properties())) mediaInfoList.emplace_back(std::move(line));
        std::string listed;
        // Starts at 1 because row 0 holds a path, on which std::get<std::string> would throw.
        for (std::size_t k = 1; k < mediaInfoList.size(); ++k)
            listed += (k > 1 ? ", " : "") + std::get<std::string>(mediaInfoList[k]);
        foundation::debug("mediaInfoList : [" + mediaFile->string() + (listed.empty() ? "" : ", ") + listed + "]");
    }
    if (auto* list = mediaInfoCollection.get()) list->reloadData();
}

// What a movie says of itself: its length, each track's kind, codec and
// size or sound, then every metadata item under its format's header.
std::vector<std::string> movieLines(const media::Asset& asset) {
    // Shared by every formatted number below; each use is copied into a string before the next
    // overwrites it.
    char number[64];
    std::vector<std::string> lines;
    std::snprintf(number, sizeof number, "%.2f s", asset.duration().seconds());
    lines.push_back(std::string("Duration : ") + number);
    for (const auto& track : asset.tracks()) {
        const bool video = track->mediaType == media::MediaType::video;
        const bool sound = track->mediaType == media::MediaType::audio;
        // Other kinds of track, such as timed text, get neither a header nor lines.
        if (!video && !sound) continue;
        lines.push_back(header(video ? "Video" : "Audio"));
        lines.push_back("Codec : " + track->codec);
        if (video) {
            std::snprintf(number, sizeof number, "%d x %d", int(track->naturalSize.width), int(track->naturalSize.height));
            lines.push_back(std::string("Dimensions : ") + number);
            // %g drops trailing zeros: 30 shows as "30" and 29.97 as "29.97".
            std::snprintf(number, sizeof number, "%g", double(track->nominalFrameRate));
            lines.push_back(std::string("FrameRate : ") + number);
        } else {
            std::snprintf(number, sizeof number, "%g Hz", track->sampleRate);
            lines.push_back(std::string("SampleRate : ") + number);
            lines.push_back("Channels : " + std::to_string(track->channelCount));
        }
    }
    for (const auto& format : asset.availableMetadataFormats()) {
        auto items = asset.metadata(format);
        foundation::print("metadata : " + media::describe(items));
        // Written before the items, so a format without items still shows its header.
        lines.push_back(header(format));
        for (const auto& item : items) lines.push_back(item.key + " : " + item.stringValue);
    }
    return lines;
}

void MediaInfo::buildMovieList() {
    // Row 0 is in place before loading starts; the lines are appended behind it later.
    mediaInfoList = {*mediaFile};
    auto asset = media::Asset::make(*mediaFile);
    // Weak, so a screen closed while the movie loads is not kept alive by the pending work.
    ui::Weak<MediaInfo> self(this);
    const std::vector<std::string> keys{media::asset_key::duration, media::asset_key::tracks,
                                        media::asset_key::availableMetadataFormats};
    // Counted as work in flight until its lines are on the main queue, so that
    // a step of a scripted run (or a test) waits for the movie to be read
    // rather than showing an empty screen for as long as the reading takes.
    dispatch::outsideWorkQueued();
    asset->loadValuesAsynchronously(keys, [asset, self, keys] {
        // The destructor balances outsideWorkQueued on every way out, the early return included.
        // On the full path it runs after the block below has been queued, so the count does not
        // drop before the lines are on the main queue.
        struct Finished {
            ~Finished() { dispatch::outsideWorkFinished(); }
        } finished;
        for (const auto& key : keys)
            if (asset->statusOfValue(key) != media::LoadStatus::loaded) return;
        auto lines = movieLines(*asset);
        // The first frame stands for the movie in the picture row.
        std::optional<ui::Image> picture;
        auto generator = media::AssetImageGenerator::make(asset);
        // Turns the frame the way the track asks to be shown; otherwise a movie filmed upright
        // could appear on its side.
        generator->appliesPreferredTrackTransform = true;
        // A missing frame or a failed conversion leaves the picture empty, and the text lines are
        // still delivered.
        if (auto frame = generator->copyImage(media::MediaTime::zero()); frame && *frame)
            if (auto image = imageio::imageFromPixelBuffer(**frame)) picture = ui::Image(std::move(*image));
        // The list changes only on the main queue.
        dispatch::Queue::main().async([self, lines = std::move(lines), picture = std::move(picture)] {
            // The weak reference is resolved here, on the main queue, where the screen is also
            // used.
            auto* screen = self.get();
            if (!screen) return;
            screen->moviePicture_ = picture;
            screen->mediaInfoList.insert(screen->mediaInfoList.end(), lines.begin(), lines.end());
            if (auto* list = screen->mediaInfoCollection.get()) list->reloadData();
        });
    });
    // Shows row 0 at once, without waiting for the movie's values.
    if (auto* list = mediaInfoCollection.get()) list->reloadData();
}

void MediaInfo::backAction() { dismiss(true); }

int MediaInfo::numberOfItemsIn(ui::CollectionView&, int) { return int(mediaInfoList.size()); }

std::shared_ptr<ui::CollectionViewCell> MediaInfo::cellForItemAt(ui::CollectionView& view, ui::IndexPath indexPath) {
    auto cell = view.dequeueReusableCell<MediaInfoCell>(MediaInfoCell::nibName, indexPath);
    if (!cell) {
        foundation::debug("Unexpected cell in collection view");
        std::abort();
    }
    auto* image = cell->thumbImage.get();
    auto* label = cell->infoLabel.get();
    // Cells are reused between the picture row and text rows, so each branch must set the
    // visibility of both subviews for itself.
    if (image) image->setHidden(true);
    if (indexPath.item < 0 || std::size_t(indexPath.item) >= mediaInfoList.size()) return cell;
    const auto& row = mediaInfoList[std::size_t(indexPath.item)];
    if (indexPath.item == 0) {
        if (image) image->setHidden(false);
        if (label) label->setHidden(true);
        // Clears what a reused cell showed before, so that a file that fails to open or decode
        // leaves the row blank, not with another picture.
        if (image) image->setImage(std::nullopt);
        auto* file = std::get_if<std::filesystem::path>(&row);
        // Empty until the movie has loaded; the reload that follows loading fills this row again
        // with the frame.
        if (isVideo && image) image->setImage(moviePicture_);
        if (!file || isVideo || !image) return cell;
        // Read whole each time the row is filled; nothing is kept.
        auto bytes = foundation::readFile(*file);
        if (!bytes) {
            foundation::error("*** Error generating thumbnail: The file couldn't be opened.");
            return cell;
        }
        if (auto picture = imageio::decodeImage(*bytes)) image->setImage(ui::Image(std::move(*picture)));
        return cell;
    }
    if (label) {
        label->setHidden(false);
        auto* line = std::get_if<std::string>(&row);
        // Rows past the first are strings; the path branch covers the variant's other type.
        label->setText(line ? *line : std::get<std::filesystem::path>(row).string());
    }
    return cell;
}

std::optional<ui::Size> MediaInfo::sizeForItemAt(ui::CollectionView& view, ui::CollectionViewLayout&, ui::IndexPath indexPath) {
    // The whole width, not less the section's side insets.
    const double w = view.frame().width();
    // With a list 375 wide, the picture row is 375 by 125 and each text row 375 by 80.
    return indexPath.item == 0 ? ui::Size{w, w / 3} : ui::Size{w, 80};
}

}  // namespace quorin
