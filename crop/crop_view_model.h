// The state of one cropping task apart from the views: the crop box (an
// observable), the touch under way, the fine rotation and quarter turns, the
// fixed ratio and the crop corners on the image. Every assignment of the
// interaction state reaches `statusChanged`. Main thread only.
#pragma once

#include <functional>
#include <optional>

#include "crop/crop_angle.h"
#include "crop/crop_geometry.h"
#include "platform/ui/geometry.h"
#include "platform/ui/observable.h"

namespace quorin {

// Counterclockwise quarter turns; the raw value is in degrees.
enum class ImageRotationType { none, counterclockwise90, counterclockwise180, counterclockwise270 };

double rawValue(ImageRotationType type);
// None for anything but 0, −90, −180 and −270.
std::optional<ImageRotationType> imageRotationTypeFromRaw(double raw);
// The raw value in radians (0, −π/2, −π, −3π/2).
double quarterTurnRadians(ImageRotationType type);
// Whether the turn exchanges width and height (a quarter or three quarters).
bool quarterTurnsSwapSides(ImageRotationType type);

struct CropViewStatus {
    enum class Kind { initial, rotating, degree90Rotated, touchImage, touchRotationBoard, touchCropboxHandle, betweenOperation };

    Kind kind = Kind::initial;
    std::optional<CGAngle> angle;                               // rotating
    CropViewOverlayEdge tappedEdge = CropViewOverlayEdge::none;  // touchCropboxHandle

    static CropViewStatus initial() { return {}; }
    static CropViewStatus rotating(CGAngle angle) { return {Kind::rotating, angle, CropViewOverlayEdge::none}; }
    static CropViewStatus degree90Rotated() { return {Kind::degree90Rotated, {}, CropViewOverlayEdge::none}; }
    static CropViewStatus touchImage() { return {Kind::touchImage, {}, CropViewOverlayEdge::none}; }
    static CropViewStatus touchRotationBoard() { return {Kind::touchRotationBoard, {}, CropViewOverlayEdge::none}; }
    static CropViewStatus touchCropboxHandle(CropViewOverlayEdge edge) { return {Kind::touchCropboxHandle, {}, edge}; }
    static CropViewStatus betweenOperation() { return {Kind::betweenOperation, {}, CropViewOverlayEdge::none}; }

    friend bool operator==(const CropViewStatus&, const CropViewStatus&) = default;
};

class CropViewModel {
public:
    // How far the finger may go beyond the content's left and top edges.
    static constexpr double dragLimit = 64;

    std::function<void(const CropViewStatus&)> statusChanged = [](const CropViewStatus&) {};

    const CropViewStatus& viewStatus() const { return viewStatus_; }
    // Calls statusChanged, also with an unchanged value.
    void setViewStatus(CropViewStatus status);

    ui::Observable<ui::Rect> cropBoxFrame;
    ui::Rect cropOrignFrame;
    ui::Point panOriginPoint;
    CropViewOverlayEdge tappedEdge = CropViewOverlayEdge::none;
    double degrees = 0;
    ImageRotationType rotationType = ImageRotationType::none;
    double aspectRatio = -1;  // −1: none fixed
    ui::Point cropLeftTopOnImage{0, 0};
    ui::Point cropRightBottomOnImage{1, 1};

    void resetState(bool keepAspectRatio);
    void advanceRotationType();
    void startCropBoxTouch(ui::Point point);
    // The crop box proposed for the touch now at `point`; changes nothing.
    ui::Rect cropBoxFrameForDrag(bool aspectLocked, ui::Point point, const ui::Rect& contentFrame) const;
    void fitCropBoxToAspectRatio(const ui::Rect& reference, double imageRatio);

private:
    ui::Rect lockedUpdate(double dx, double dy, const ui::Rect& contentFrame) const;
    ui::Rect freeUpdate(double dx, double dy, double minimumSideRatio) const;

    CropViewStatus viewStatus_;
};

}  // namespace quorin
