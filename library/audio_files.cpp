/*
 * Finds the recordings in the documents folder, shows them as tiles, and previews and deletes
 * them. scan() fills three parallel vectors (path, name, date text) through addRecording(), and
 * both the grid and the preview read them by index. A deletion removes the file and scans again
 * instead of editing the vectors, so the lists follow the folder. scan() reloads the grid but not
 * the preview; whoever changes the vectors after the preview exists must reload that too, as
 * deletePreviewedFile() does.
 */
#include "library/audio_files.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <ctime>
#include <mutex>
#include <system_error>

#include "app/core/localization_tool.h"
#include "library/velmora_albums.h"
#include "platform/dispatch/queue.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/animation.h"
#include "platform/ui/controller_registry.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"

namespace fs = std::filesystem;

namespace quorin {

void registerAudioFilesNib();

namespace {

// 1 January 10000, 00:00 UTC.
constexpr double endOfYear9999 = 253402300800.0;

// Case-sensitive, so ".M4A" is not listed. Both extensions are four characters long with the dot,
// which recordingTimeFromName() relies on when it cuts the name; a longer one added here would
// need a change there.
bool isRecordingName(const fs::path& path) {
    const std::string extension = path.extension().string();
    return extension == ".m4a" || extension == ".hdr";
}

}  // namespace

std::optional<double> recordingTimeFromName(const std::string& fileName) {
    // Without this check the unsigned subtraction below would wrap around for a shorter name.
    if (fileName.size() < 4) return std::nullopt;
    const std::string stem = fileName.substr(0, fileName.size() - 4);
    double milliseconds = 0;
    const auto [end, error] = std::from_chars(stem.data(), stem.data() + stem.size(), milliseconds);
    // The number must fill the whole stem, so "1700000000000 copy.m4a" is refused. from_chars also
    // accepts "inf" and "nan", which is why the value must be finite too.
    if (stem.empty() || error != std::errc{} || end != stem.data() + stem.size() || !std::isfinite(milliseconds))
        return std::nullopt;
    const double seconds = milliseconds / 1000;
    // 1700000000000 ms becomes 1700000000 s and passes. The bounds also keep the value within what
    // a 64-bit time_t holds when recordingDateText() casts it.
    if (seconds < 0 || seconds >= endOfYear9999) return std::nullopt;
    return seconds;
}

namespace {

// Splits at white space; runs of spaces give no empty words, and an empty text gives an empty
// list. Callers check the number of words before they index.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

}  // namespace

// Month names and the clock's half-day markers come from the interface
// language's table; a language whose entry is not a pair of markers ("24")
// shows a 24-hour clock.
std::string recordingDateText(double secondsSince1970) {
    const std::time_t t = static_cast<std::time_t>(std::floor(secondsSince1970));
    std::tm local{};
    localtime_r(&t, &local);
    const auto months = words(localizedText("shortMonthNames"));
    const auto markers = words(localizedText("timeOfDayMarkers"));
    char number[32];
    // Calendar year ("yy"): a recording of 30 December keeps its own year.
    std::snprintf(number, sizeof number, "%02d ", local.tm_mday);
    std::string text = number;
    // tm_mon counts from 0, so it indexes the names directly but needs 1 added as a number. A list
    // without exactly twelve names falls back to the number, November giving "11", and is never
    // read out of range.
    text += months.size() == 12 ? months[std::size_t(local.tm_mon)] : std::to_string(local.tm_mon + 1);
    // tm_year counts from 1900: 2023 is 123 and gives "23", 2005 is 105 and gives "05".
    std::snprintf(number, sizeof number, " %02d, ", local.tm_year % 100);
    text += number;
    if (markers.size() == 2) {
        // Hours 0 and 12 both leave remainder 0 and are shown as 12; 22 becomes 10 with the second
        // marker.
        const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
        std::snprintf(number, sizeof number, "%02d:%02d ", hour, local.tm_min);
        text += number + markers[local.tm_hour < 12 ? 0 : 1];
    } else {
        std::snprintf(number, sizeof number, "%02d:%02d", local.tm_hour, local.tm_min);
        text += number;
    }
    return text;
}

// The nibs are registered here so that they are known before the view is loaded.
// "selectionButton:" has an empty body: the action exists but does nothing.
AudioFiles::AudioFiles() : ui::ViewController("AudioFiles") {
    registerAudioFilesNib();
    registerAlbumNibs();
    defineAction("backButtonAction:", [this](ui::Object*) { backButtonAction(); });
    defineAction("selectionButton:", [](ui::Object*) {});
    defineAction("deleteTapped:", [this](ui::Object*) { deleteTapped(); });
}

// The vectors are filled before the grid and the preview are given this object to read from. The
// reload inside scan() comes before prepareTileGrid(), so the grid is reloaded again once it is
// set up.
void AudioFiles::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    scan();
    if (auto* list = audioList.get()) prepareTileGrid(*list, *this, *this, collectionViewFlowLayout);
    if (auto* label = titleLabel.get()) label->setText(localizedText("audioFilesLabel"));
    quickLookPreviewController = makeTrashPreview(*this, *this);
    if (auto* list = audioList.get()) list->reloadData();
    quickLookPreviewController->reloadData();
}

void AudioFiles::addRecording(const fs::path& entry) {
    const std::string name = entry.filename().string();
    const auto seconds = recordingTimeFromName(name);
    // Returns before any of the three pushes below: the vectors must stay equally long, since one
    // index serves them all.
    if (!seconds) {
        foundation::debug("Skipped a recording with an unreadable name: " + name);
        return;
    }
    const std::string date = recordingDateText(*seconds);
    foundation::debug("finalFilename : " + date);
    audioFiles.push_back(entry);
    audioFileNames.push_back(name);
    audioFileDate.push_back(date);
}

void AudioFiles::scan() {
    audioFiles.clear();
    audioFileNames.clear();
    audioFileDate.clear();
    // Listed by name, so the gallery reads the same on every scan.
    auto listing = [](const fs::path& folder) -> std::optional<std::vector<fs::directory_entry>> {
        std::error_code ec;
        std::vector<fs::directory_entry> entries;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
        // An error part-way discards the entries read so far, so a listing is either complete or
        // none.
        if (ec) return std::nullopt;
        // Names are compared as text, so times with the same number of digits come out oldest
        // first.
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
        return entries;
    };
    auto top = listing(foundation::documentsFolder());
    if (!top) {
        // The vectors were cleared above, so a documents folder that cannot be read shows an empty
        // gallery, not the previous one.
        foundation::error("some error happened");
    } else {
        for (const auto& entry : *top) {
            std::error_code ec;
            // Must come before the next two tests, because is_regular_file and is_directory look
            // through a link at its target.
            if (entry.is_symlink(ec)) continue;  // never followed
            if (entry.is_regular_file(ec) && isRecordingName(entry.path())) addRecording(entry.path());
            if (!entry.is_directory(ec)) continue;
            // One level only: folders inside a subfolder are not entered. A subfolder that cannot
            // be listed counts as empty and the scan goes on. Its recordings take the subfolder's
            // place in the order, not one sorted over the whole gallery.
            for (const auto& inner : listing(entry.path()).value_or(std::vector<fs::directory_entry>{}))
                if (!inner.is_symlink(ec) && inner.is_regular_file(ec) && isRecordingName(inner.path()))
                    addRecording(inner.path());
        }
    }
    if (auto* list = audioList.get()) list->reloadData();
}

void AudioFiles::backButtonAction() {
    if (auto* nav = navigationController()) nav->popViewController(true);
}

std::shared_ptr<ui::CollectionViewCell> AudioFiles::cellForItemAt(ui::CollectionView& view, ui::IndexPath indexPath) {
    auto cell = view.dequeueReusableCell<AlbumsCell>(AlbumsCell::nibName, indexPath);
    if (!cell) {
        foundation::debug("Unexpected cell in collection view");
        std::abort();
    }
    const auto row = static_cast<std::size_t>(indexPath.item);
    // A row beyond the vectors leaves the cell as dequeued. A negative item becomes a huge
    // unsigned value in the cast and is caught here as well.
    if (row >= audioFiles.size()) return cell;
    if (auto* image = cell->albumThumbImage.get()) image->setImage(ui::Image::named("audioThumbnail"));
    if (auto* name = cell->albumNameLabel.get()) name->setText(audioFileNames[row]);
    if (auto* date = cell->albumItemCountLabel.get()) date->setText(audioFileDate[row]);
    return cell;
}

std::optional<ui::Size> AudioFiles::sizeForItemAt(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) {
    const double side = albumTileSide(audioList ? audioList->frame().width() : 0);
    return ui::Size{side, side};
}

void AudioFiles::didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    // The tile stays selected (the grid allows many): a second tap only deselects it.
    if (indexPath.item < 0 || static_cast<std::size_t>(indexPath.item) >= audioFiles.size()) return;
    // The index is set before the preview is presented, so it opens on the tapped recording.
    quickLookPreviewController->setCurrentPreviewItemIndex(indexPath.item);
    const auto url = quickLookPreviewController->currentPreviewItem().previewItemURL();
    foundation::debug("quickLookPreviewController!.currentPreviewItem?.previewItemURL :" + (url ? url->string() : ""));
    if (!quickLookPreviewController->presentingViewController()) present(quickLookPreviewController, true);
}

std::optional<fs::path> AudioFiles::previewItemAtIndex(int index) const {
    // The index may come from the preview and be out of date after a deletion; none is returned
    // then, and deletePreviewedFile() deletes nothing.
    if (index < 0 || static_cast<std::size_t>(index) >= audioFiles.size()) return std::nullopt;
    return audioFiles[static_cast<std::size_t>(index)];
}

void AudioFiles::deleteTapped() {
    auto alert = ui::AlertController::make(localizedText("attentionTitle"), localizedText("permenentDeleteWarning"),
                                           ui::AlertStyle::alert);
    alert->addAction(ui::AlertAction::make(localizedText("cancelButton"), ui::AlertActionStyle::defaultStyle));
    // The alert's handler and the queued block can outlive the gallery, so they hold it weakly and
    // do nothing once it is gone.
    ui::Weak<AudioFiles> weak(this);
    alert->addAction(ui::AlertAction::make(localizedText("deleteButton"), ui::AlertActionStyle::defaultStyle,
                                           [weak](ui::AlertAction&) {
                                               // Queued, so the deletion runs after the alert's
                                               // handler has returned.
                                               dispatch::Queue::main().async([weak] {
                                                   if (auto* self = weak.get()) self->deletePreviewedFile();
                                               });
                                           }));
    // Presented from the preview, which covers the gallery while its trash button is in reach.
    quickLookPreviewController->present(alert, true);
}

void AudioFiles::deletePreviewedFile() {
    auto& preview = *quickLookPreviewController;
    if (preview.presentingViewController()) preview.dismiss(true);
    const int index = preview.currentPreviewItemIndex();
    // The path is copied out before scan() rebuilds the vectors, after which the same index can
    // mean the next recording.
    const auto url = previewItemAtIndex(index);
    if (url) {
        const std::string name = url->filename().string();
        foundation::debug("about to delete " + name);
        std::error_code ec;
        // remove() returns false without an error when the file was already gone, so that case
        // takes the warning branch too.
        if (fs::remove(*url, ec) && !ec) {
            foundation::debug("deleted " + name);
        } else {
            foundation::warning("Could not remove file at url: " + name);
        }
        // Gone or removed, the folder is the truth.
        scan();
    }
    if (auto* list = audioList.get()) list->reloadData();
    preview.reloadData();
    // Held weakly, in case the view is gone when the animation block runs.
    ui::Weak<ui::View> root(&view());
    ui::animate(0.75, [root] {
        if (auto* v = root.get()) v->layoutIfNeeded();
    });
    foundation::debug("delete index : " + std::to_string(index));
}

void registerAudioFiles() {
    static std::once_flag once;
    // Repeated calls register nothing more; each factory call makes a new controller.
    std::call_once(once, [] {
        auto& registry = ui::ViewControllerRegistry::shared();
        registry.registerClass("AudioFiles", [] { return std::make_shared<AudioFiles>(); });
        registry.registerClass("QLSPreviewController", [] { return std::make_shared<QLSPreviewController>(); });
    });
}

}  // namespace quorin
