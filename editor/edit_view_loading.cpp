// EditView: bringing the asset in. The content-editing input (with the
// adjustment data of an earlier edit when it is ours), the full-size
// picture as an upright RGBA8 texture, the depth map of a depth photo, the
// restored edit with its crop, the first render; the video version of a
// video with its download alert.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <utility>

#include "app/core/image_helpers.h"
#include "app/core/localization_tool.h"
#include "crop/image_cropping.h"
#include "editor/edit_view.h"
#include "platform/capture/depth_data.h"
#include "platform/foundation/console.h"
#include "platform/foundation/data_folder.h"
#include "platform/foundation/uuid.h"
#include "platform/imageio/image_source.h"
#include "platform/photos/image_manager.h"
#include "platform/photos/photo_library.h"
#include "platform/ui/alert_controller.h"
#include "platform/ui/short_lived_presentations.h"
#include "platform/ui/text_field.h"

namespace quorin {

namespace {

// Largest picture the editor takes on: 100 megapixels.
constexpr std::int64_t maxEditPixels = 100'000'000;

std::string describe(const photos::ContentEditingInputInfo& info) {
    std::ostringstream out;
    out << "{inCloud: " << (info.inCloud ? "true" : "false") << ", cancelled: " << (info.cancelled ? "true" : "false");
    if (info.error) out << ", error: " << photos::describe(*info.error);
    out << "}";
    return out.str();
}

// The eight crop numbers as the crop screen reported them.
CropInfo cropInfoOf(const CropInfosEncode& c) {
    CropInfo info;
    info.translation = {c.translationX, c.translationY};
    info.rotation = c.rotation;
    info.scale = c.scale;
    info.cropSize = {c.cropSizeWidth, c.cropSizeHeight};
    info.imageViewSize = {c.imageViewSizeWidth, c.imageViewSizeHeight};
    return info;
}

std::string cropInfosText(const CropInfosEncode& c) {
    std::ostringstream out;
    out << c.translationX << " " << c.translationY << " " << c.rotation << " " << c.scale << " " << c.cropSizeWidth
        << " " << c.cropSizeHeight << " " << c.imageViewSizeWidth << " " << c.imageViewSizeHeight;
    return out.str();
}

// The shortest text that reads back, with at least one decimal.
std::string shortestDecimal(double value) {
    char text[64];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    std::string out(text, end);
    if (out.find_first_of(".e") == std::string::npos) out += ".0";
    return out;
}

}  // namespace

struct EditView::EditingLoad {
    explicit EditingLoad(std::function<void()> then) : loaded(std::move(then)) {}
    EditingLoad(const EditingLoad&) = delete;
    EditingLoad& operator=(const EditingLoad&) = delete;
    // The last hold may go on any queue; who waits hears of it on the main one.
    ~EditingLoad() {
        if (loaded) dispatch::Queue::main().async(std::move(loaded));
    }
    std::function<void()> loaded;
};

void EditView::dropDisplayTextureCache() {
    postToMain([](EditView& self) {
        if (self.metalView) self.metalView->setTextureCache(nullptr);
    });
}

bool EditView::matchesAdjustmentFormat(const photos::AdjustmentData& data) {
    return data.formatIdentifier == formatIdentifier() && data.formatVersion == formatVersion;
}

photos::ContentEditingInputRequestOptions EditView::contentEditingOptions() {
    photos::ContentEditingInputRequestOptions options;
    // The library may ask off the main thread: the check keeps its own copy.
    options.canHandleAdjustmentData = [identifier = formatIdentifier()](const photos::AdjustmentData& d) {
        return d.formatIdentifier == identifier && d.formatVersion == formatVersion;
    };
    return options;
}

void EditView::requestEditingInput(std::function<void()> loaded) {
    auto load = std::make_shared<EditingLoad>(std::move(loaded));
    if (!assetObject) return;
    if (assetObject->hasSubtype(photos::media_subtype::photoDepthEffect)) {
        isAssetDepth = true;
        if (bottomMenu) bottomMenu->reloadData();
    }
    isAdjusted = assetObject->hasAdjustments;
    // A video is edited from its video version (requestVideoAsset).
    if (assetObject->mediaType == photos::MediaType::video) return;
    ui::Weak<EditView> weak(this);
    photos::PhotoLibrary::shared()->requestContentEditingInput(
        assetObject, contentEditingOptions(),
        [weak, load](std::optional<photos::ContentEditingInput> input, const photos::ContentEditingInputInfo& info) {
            if (auto* self = weak.get()) self->handleEditingInput(std::move(input), info, load);
        });
}

void EditView::handleEditingInput(std::optional<photos::ContentEditingInput> input,
                                  const photos::ContentEditingInputInfo& info, EditingLoadRef load) {
    if (!input) {
        reportEditingInputFailure(describe(info));
        return;
    }
    renderQueue_.async([this, input = std::move(*input), asset = assetObject, load = std::move(load)] {
        loadEditingImage(input, asset, load);
    });
}

void EditView::reportEditingInputFailure(const std::string& description) {
    presentErrorAlert("Input Error", "Can't get the content-editing input: " + description);
}

void EditView::presentErrorAlert(const std::string& title, const std::string& message) {
    auto alert = ui::AlertController::make(title, message, ui::AlertStyle::alert);
    alert->addAction(ui::AlertAction::make(localizedText("closeButton"), ui::AlertActionStyle::defaultStyle));
    // An alert the user has open keeps the message waiting, not lost.
    presentWhenFree(alert, true);
}

void EditView::loadEditingImage(const photos::ContentEditingInput& input, const photos::AssetRef& asset,
                                EditingLoadRef load) {
    const auto failed = [this](const std::string& why) {
        foundation::error("image cannot be loaded: " + why);
        postToMain([why](EditView& self) { self.reportEditingInputFailure(why); });
    };
    // Names of resources come from the library: only a substring test.
    std::string filename;
    if (asset) {
        auto resources = photos::PhotoLibrary::shared()->resources(asset);
        if (!resources.empty()) filename = resources.front().originalFilename;
    }
    const bool byRequest = filename.find("NEF") != std::string::npos || !input.fullSizeImageURL;
    if (input.fullSizeImageURL) assetFullSizeImageURL = input.fullSizeImageURL;
    if (byRequest) {
        depthMap = nullptr;  // the requested data carries no map the editor reads
        if (!asset) return failed("no resource");
        photos::ImageRequestOptions options;
        options.deliveryMode = photos::ImageRequestOptions::DeliveryMode::highQualityFormat;
        options.networkAccessAllowed = true;
        ui::Weak<EditView> weak(this);
        photos::ImageManager::defaultManager().requestImageDataAndOrientation(
            asset, options,
            [weak, input, load](std::optional<foundation::Data> data, const std::string&, imageio::Orientation,
                                const photos::RequestInfo&) {
                auto* self = weak.get();
                if (!self) return;
                self->renderQueue_.async([self, data = std::move(data), input, load] {
                    if (!self->loadEditingTexture(data, &input, load))
                        self->postToMain([](EditView& s) { s.reportEditingInputFailure("unreadable image data"); });
                });
            });
        return;
    }
    auto bytes = foundation::readFile(*input.fullSizeImageURL);
    if (!bytes) return failed("the file cannot be read");
    keepEditSource(*bytes, input.fullSizeImageURL->extension());
    depthMap = loadDepthData(*bytes);
    if (depthMap) isAssetDepth = true;
    if (!loadEditingTexture(bytes, &input, std::move(load))) failed("the file is not a picture the editor can open");
}

struct EditView::EditSourceFile {
    explicit EditSourceFile(std::filesystem::path file) : path(std::move(file)) {}
    EditSourceFile(const EditSourceFile&) = delete;
    EditSourceFile& operator=(const EditSourceFile&) = delete;
    ~EditSourceFile() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    const std::filesystem::path path;
};

void EditView::keepEditSource(const foundation::Data& bytes, const std::filesystem::path& extension) {
    // The input's file is the library's own, and for a photo another app
    // edited it is the rendered picture a Save replaces (and the library
    // removes): save as new takes this copy instead, the editor's alone.
    dropEditSource();
    // In a folder of its own: a RAW copy at the temporary folder's top
    // would read as a capture cut short at the next launch.
    const auto folder = foundation::temporaryFolder() / "Edit Sources";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const auto copy = folder / (foundation::makeUUIDString() + extension.string());
    if (!error && foundation::writeFileAtomically(copy, bytes)) {
        assetFullSizeImageURL = copy;
        editSourceCopy_ = std::make_shared<const EditSourceFile>(copy);
    } else {
        foundation::warning("The picture being edited could not be copied; save as new reads the library's file");
    }
}

void EditView::dropEditSource() { editSourceCopy_.reset(); }

bool EditView::loadEditingTexture(const std::optional<foundation::Data>& data,
                                  const photos::ContentEditingInput* input, EditingLoadRef load) {
    if (!data || !input) return false;
    if (!loadFrameTexture(data)) return false;
    std::optional<AdjustmentModelEncode> model;
    if (input->adjustmentData) {
        const auto& bytes = input->adjustmentData->data;
        auto decoded = decodeAdjustmentModel(std::string(bytes.begin(), bytes.end()));
        if (decoded) {
            model = *decoded;
        } else {
            foundation::error("error : " + decoded.error().description());
        }
    }
    const bool restored = model.has_value();
    if (!model) model = freshAdjustmentModel();
    // The load holds on until its edit is in place and its first render done.
    postToMain([model, load](EditView& self) {
        self.adjustmentModel = model;
        // Restored or fresh (after a revert too), the tiles show the values drawn.
        if (self.rawFilterList) self.rawFilterList->loadValues(model);
        if (self.adjustDepthFilters) self.adjustDepthFilters->loadValues(*model);
    });
    if (restored) {
        restoreCropAndRender(model);
    } else {
        display_->setMetalTexture(editMetalTexture);
        display_->setDrawing(true);
        renderChain(model, false);
    }
    return true;
}

bool EditView::loadFrameTexture(const std::optional<foundation::Data>& data) {
    if (!data) return false;
    auto source = imageio::ImageSource::create(*data);
    if (!source) return false;
    // Size from the header first: an absurd picture is refused before decoding.
    auto size = source->pixelSize();
    if (!size || size->width <= 0 || size->height <= 0 ||
        static_cast<std::int64_t>(size->width) * static_cast<std::int64_t>(size->height) > maxEditPixels)
        return false;
    auto image = imageio::decodeImage(*data);
    if (!image) return false;
    postToMain([image = *image](EditView& self) { self.takeCropPicture(image); });
    loadedImage_ = image;
    auto upright = redrawnUpright(*image, imageio::exifValue(image->orientation()));
    if (!upright) {
        foundation::error("image cannot be loaded");
        return false;
    }
    dropDisplayTextureCache();
    auto texture = makeTexture(*upright, gpu::PixelFormat::rgba32);
    if (!texture) return false;
    display_->setMirroring(false);
    display_->setRotation(EditMetalView::Rotation::rotate0Degrees);
    editMetalTexture = texture;
    return true;
}

void EditView::restoreCropAndRender(const std::optional<AdjustmentModelEncode>& model) {
    if (!model || !loadedImage_) {
        renderChain(model, false);
        return;
    }
    const CropInfosEncode& c = model->cropInfos;
    if (c.cropSizeWidth > 0 && c.cropSizeHeight > 0) {
        foundation::debug("cropInfos : " + cropInfosText(c));
        auto upright = redrawnUpright(*loadedImage_, imageio::exifValue(loadedImage_->orientation()));
        auto cropped = upright ? applyCropTransform(*upright, cropInfoOf(c)) : std::nullopt;
        gpu::TextureRef texture = cropped ? makeTexture(*cropped, gpu::PixelFormat::rgba32) : nullptr;
        if (texture) {
            dropDisplayTextureCache();
            display_->setMirroring(false);
            display_->setRotation(EditMetalView::Rotation::rotate0Degrees);
            display_->setMetalTexture(texture);
            editMetalTexture = texture;
        } else {
            // A crop that cannot be applied is dropped: the whole picture shows.
            foundation::warning("the stored crop cannot be applied; it is dropped");
            postToMain([](EditView& self) {
                if (self.adjustmentModel) self.adjustmentModel->cropInfos = {};
            });
            display_->setMetalTexture(editMetalTexture);
        }
    }
    renderChain(model, false);
}

pix::PixelBufferRef EditView::loadDepthData(const foundation::Data& bytes) {
    auto source = imageio::ImageSource::create(bytes);
    if (!source) return nullptr;
    auto aux = source->auxiliaryImage(imageio::AuxiliaryType::disparity);
    if (!aux) aux = source->auxiliaryImage(imageio::AuxiliaryType::depth);
    if (!aux || !aux->buffer) return nullptr;
    capture::DepthData depth(aux->buffer, false, capture::DepthDataAccuracy::relative);
    if (depth.depthDataType() != pix::PixelFormat::disparityFloat32) {
        auto converted = depth.byConvertingToDepthDataType(pix::PixelFormat::disparityFloat32);
        if (!converted) return nullptr;
        depth = *converted;
    }
    auto format = depthTextureFormat(depth.depthDataType());
    if (!format) return nullptr;
    auto range = minMaxDepthValues(*depth.depthDataMap(), *format);
    if (!range) return nullptr;
    depthRenderParameters = DepthRenderParameters{range->first, range->second - range->first};
    inputTextureFormat = format;
    std::ostringstream line;
    line << "depthRenderParameters : offset " << depthRenderParameters->offset << " range "
         << depthRenderParameters->range;
    foundation::debug(line.str());
    auto turned = depth.byApplyingExifOrientation(imageio::exifValue(source->orientation()));
    return turned ? turned->depthDataMap() : nullptr;
}

std::shared_ptr<ui::AlertController> EditView::makeProgressAlert() {
    auto alert = ui::AlertController::make(localizedText("loadingTitle"), std::nullopt, ui::AlertStyle::alert);
    // Closed by the editor when the download or the export ends.
    ui::markShortLived(*alert);
    alert->addAction(ui::AlertAction::make(localizedText("cancelButton"), ui::AlertActionStyle::cancel));
    alert->addTextField([](ui::TextField& field) {
        field.setEnabled(false);
        field.textAlignment = ui::TextAlignment::center;
    });
    return alert;
}

void EditView::requestVideoAsset() {
    // Only a video has a video version to wait for: photos get no alert.
    if (!assetObject || assetObject->mediaType != photos::MediaType::video) return;
    auto alert = makeProgressAlert();
    ui::Weak<ui::TextField> progressField(alert->textFields().front().get());
    loadingAlert = alert;
    if (isViewLoaded() && view().window()) present(alert, true);
    else pendingLoadingAlert_ = alert;

    photos::VideoRequestOptions options;
    options.version = photos::ContentVersion::unadjusted;
    options.networkAccessAllowed = true;
    options.progressHandler = [progressField](double progress) {
        foundation::debug("Asset download progress is at " + std::to_string(progress));
        dispatch::Queue::main().async([progressField, progress] {
            if (auto* field = progressField.get()) field->setText("%" + shortestDecimal(progress * 100));
        });
    };
    ui::Weak<EditView> weak(this);
    photos::ImageManager::defaultManager().requestVideo(
        assetObject, options, [weak](std::optional<photos::VideoFile> file, const photos::RequestInfo&) {
            auto* self = weak.get();
            if (!self) return;
            self->pendingLoadingAlert_.reset();
            if (auto alert = self->loadingAlert.lock(); alert && alert->presentingViewController())
                alert->dismiss(true);
            self->receiveVideoAsset(file ? std::optional(file->path) : std::nullopt);
        });
}

void EditView::receiveVideoAsset(const std::optional<std::filesystem::path>& url) {
    if (!url) {
        reportEditingInputFailure("no video file");
        return;
    }
    postToMain([url = *url](EditView& self) { self.startVideoEdit(url); });
}

void EditView::makeRoomForTimeline(double timelineTop) {
    if (!scrollView || !metalView) return;
    const ui::Rect frame = scrollView->frame();
    if (frame.maxY() <= timelineTop) return;
    const double height = std::max(0.0, timelineTop - frame.y());
    scrollView->setFrame({frame.x(), frame.y(), frame.width(), height});
    metalView->setFrame({0, 0, frame.width(), height});
}

void EditView::startVideoEdit(const std::filesystem::path& url) {
    mediaFile = url;
    // The frames and the export are edited from a fresh model, or from the
    // edit of an export a quit cut short, whose values the tools show.
    if (!adjustmentModel) adjustmentModel = freshAdjustmentModel();
    if (rawFilterList) rawFilterList->loadValues(adjustmentModel);
    setUpVideoTimeline(url);
    if (timeLineContainer) {
        timeLineContainer->setHidden(false);
        makeRoomForTimeline(timeLineContainer->frame().minY());
    }
    isVideoEdit = true;
    // The menu was first drawn before the video came: its items follow now.
    if (bottomMenu) bottomMenu->reloadData();
    if (std::exchange(exportsWhenLoaded_, false)) {
        isUnsaved = true;
        exportFilteredVideo();
    }
}

}  // namespace quorin
