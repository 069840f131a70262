// The catalogue of simulated devices: which cameras a profile has, and the
// formats each one lists (smallest size first; within a size by frame-rate
// range; within a range 8-bit video range, full range, then the 10-bit
// HDR and ProRes-capable variants).
#include <memory>

#include "platform/capture/device_discovery.h"

namespace capture {

namespace {

// What sets one camera's format list apart from another's. buildFormats expands it into the full
// list, so a change to a default here reaches every camera that does not override it.
struct CameraSpec {
    Lens lens = Lens::wide;
    float minISO = 32, maxISO = 3072;
    double maxZoom = 15;
    float fieldOfView = 69.4f;
    bool hdr = false;
    bool proRes = false;
    bool photo48 = false;
    bool depth = false;
    bool depthFirst = false;  // LiDAR lists depth before disparity
    bool iFrame960 = true;
    bool uhd = true;
    std::vector<double> rates720{30, 60}, rates1080{30, 60};
};

// The lower bound is fixed at 1, so range(60) spans 1 to 60 frames per second and a fast format
// also covers the slower rates.
FrameRateRange range(double top) { return {1, top}; }

// Makes one format for each allowed combination of size, frame rate and pixel format. Nothing is
// sorted afterwards: the order of the pushes is the order of the list, and defaultFormat relies on
// it to find the first match.
std::vector<DeviceFormatRef> buildFormats(const CameraSpec& spec) {
    struct Size {
        Dimensions dims;
        std::vector<double> rates;
    };
    std::vector<Size> sizes = {{{640, 480}, {30}}};
    if (spec.iFrame960) sizes.push_back({{960, 540}, {30}});
    sizes.push_back({{1280, 720}, spec.rates720});
    sizes.push_back({{1920, 1080}, spec.rates1080});
    sizes.push_back({{1920, 1440}, {30, 60}});
    if (spec.uhd) sizes.push_back({{3840, 2160}, {30, 60}});
    sizes.push_back({{4032, 3024}, {30}});

    std::vector<DeviceFormatRef> formats;
    for (const auto& size : sizes) {
        // Compared by cross-multiplication to stay in integers: 1920 x 1440 gives 5760 on both
        // sides and is 4:3, while 1920 x 1080 gives 5760 against 4320 and is not.
        const bool fourThree = size.dims.width * 3 == size.dims.height * 4;
        for (double rate : size.rates) {
            std::vector<pix::PixelFormat> subtypes = {pix::PixelFormat::yuv420Video, pix::PixelFormat::yuv420Full};
            // Lets in 1920 x 1080, 1920 x 1440 and 3840 x 2160; the 4032 x 3024 size is too wide
            // and gets only the two 8-bit formats.
            bool videoSize = size.dims.width >= 1920 && size.dims.width <= 3840;
            if (spec.hdr && videoSize && rate <= 60) subtypes.push_back(pix::PixelFormat::yuv420TenBit);
            // Leaves 1920 x 1080 and 3840 x 2160 at 30 frames per second as the only places for
            // this format.
            if (spec.proRes && videoSize && !fourThree && rate <= 30) subtypes.push_back(pix::PixelFormat::yuv422TenBit);
            for (auto subtype : subtypes) {
                auto f = std::make_shared<DeviceFormat>();
                f->mediaSubType = subtype;
                f->dimensions = size.dims;
                f->videoSupportedFrameRateRanges = {range(rate)};
                f->minISO = spec.minISO;
                f->maxISO = spec.maxISO;
                f->videoMaxZoomFactor = spec.maxZoom;
                f->videoFieldOfView = spec.fieldOfView;
                // Wider than the rule for the 10-bit format: 1280 x 720 and 4032 x 3024 also
                // report HDR, though they list no 10-bit variant.
                f->isVideoHDRSupported = spec.hdr && rate <= 60 && size.dims.width >= 1280;
                // 1920 x 1440 at 60 still qualifies, but 1920 x 1080 at 120 and 3840 x 2160 at any
                // rate do not.
                f->isMultiCamSupported = size.dims.width <= 1920 && rate <= 60;
                if (rate <= 60) {
                    f->supportedStabilizationModes = {VideoStabilizationMode::standard, VideoStabilizationMode::cinematic,
                                                      VideoStabilizationMode::cinematicExtended,
                                                      VideoStabilizationMode::automatic};
                } else {
                    f->supportedStabilizationModes = {VideoStabilizationMode::standard, VideoStabilizationMode::automatic};
                }
                // Tested before the 4:3 case, because 640 x 480 is 4:3 too and would otherwise
                // offer the large photo sizes.
                if (size.dims.width == 640) {
                    f->supportedMaxPhotoDimensions = {{640, 480}};
                } else if (fourThree) {
                    f->supportedMaxPhotoDimensions = {{4032, 3024}};
                    if (spec.photo48) f->supportedMaxPhotoDimensions.push_back({8064, 6048});
                } else {
                    // The photo keeps the video's 16:9 shape at the full width: 4032 x 9 / 16 is
                    // 2268, and 8064 x 9 / 16 is 4536.
                    f->supportedMaxPhotoDimensions = {{4032, 2268}};
                    if (spec.photo48) f->supportedMaxPhotoDimensions.push_back({8064, 4536});
                }
                // Even on a depth camera, formats above 60 frames per second and the yuv422TenBit
                // ones have an empty depth list.
                if (spec.depth && rate <= 60 && subtype != pix::PixelFormat::yuv422TenBit) {
                    // The depth map has the shape of the video: 320 x 240 for 4:3, 320 x 180 for
                    // the rest.
                    Dimensions d{320, fourThree ? 240 : 180};
                    std::vector<pix::PixelFormat> types = {pix::PixelFormat::disparityFloat16,
                                                           pix::PixelFormat::disparityFloat32,
                                                           pix::PixelFormat::depthFloat16, pix::PixelFormat::depthFloat32};
                    if (spec.depthFirst) {
                        // Besides putting depth first, this order puts the 32-bit type ahead of
                        // the 16-bit one in each pair.
                        types = {pix::PixelFormat::depthFloat32, pix::PixelFormat::depthFloat16,
                                 pix::PixelFormat::disparityFloat32, pix::PixelFormat::disparityFloat16};
                    }
                    for (auto t : types) f->supportedDepthDataFormats.push_back({t, d});
                }
                formats.push_back(f);
            }
        }
    }
    return formats;
}

// Index of the first 1920 x 1080 8-bit format at 30 frames per second.
std::size_t defaultFormat(const std::vector<DeviceFormatRef>& formats) {
    for (std::size_t i = 0; i < formats.size(); ++i) {
        const auto& f = *formats[i];
        // With HDR and ProRes on, the wide camera has 2 formats at 640 x 480, 2 at 960 x 540 and 6
        // at 1280 x 720 before this one, so the index is 10. The front camera lacks 960 x 540 and
        // the 240 rate, which makes it 6.
        if (f.dimensions == Dimensions{1920, 1080} && f.mediaSubType == pix::PixelFormat::yuv420Video &&
            f.maxFrameRate() == 30) {
            return i;
        }
    }
    // Falls back to the first entry when nothing matches.
    return 0;
}

// Takes its own copy of the description, so the caller can go on reusing its variable. The formats
// must be built before the default index is looked up in them.
CaptureDeviceRef camera(DeviceDescription d, const CameraSpec& spec) {
    d.formats = buildFormats(spec);
    d.activeFormatIndex = defaultFormat(d.formats);
    return std::make_shared<CaptureDevice>(std::move(d));
}

}  // namespace

// Builds the list in a fixed order: back cameras, virtual and LiDAR cameras, front cameras,
// microphone. The wide back camera and the microphone are present in every profile; the others
// depend on its flags.
std::vector<CaptureDeviceRef> makeDevices(const foundation::DeviceProfile& profile) {
    std::vector<CaptureDeviceRef> devices;
    const double tele = profile.telephotoZoom;

    CameraSpec wide;
    wide.hdr = profile.supportsHDRVideo;
    wide.proRes = profile.supportsProRes;
    wide.photo48 = profile.supports48MP;
    wide.rates720 = {30, 60, 240};
    wide.rates1080 = {30, 60, 120, 240};

    // Copied after wide is filled in, so HDR, ProRes and the zoom limit carry over and only the
    // differences are set below. The telephoto works the same way.
    CameraSpec ultra = wide;
    ultra.lens = Lens::ultraWide;
    ultra.minISO = 40;
    ultra.maxISO = 2560;
    ultra.fieldOfView = 106.2f;
    ultra.photo48 = false;
    ultra.rates720 = {30, 60};
    ultra.rates1080 = {30, 60, 120};

    CameraSpec telephoto = wide;
    telephoto.lens = Lens::telephoto;
    telephoto.minISO = 25;
    telephoto.maxISO = 2400;
    telephoto.fieldOfView = 30.0f;
    telephoto.photo48 = false;
    telephoto.rates720 = {30, 60};
    telephoto.rates1080 = {30, 60};

    // Starts from the defaults instead of from wide, so the front camera has no ProRes formats or
    // 48-megapixel photos whatever the profile says.
    CameraSpec front;
    front.lens = Lens::front;
    front.minISO = 20;
    front.maxISO = 2016;
    front.maxZoom = 10;
    front.fieldOfView = 65.0f;
    front.hdr = profile.supportsHDRVideo;
    front.iFrame960 = false;
    front.rates720 = {30, 60};
    front.rates1080 = {30, 60};

    auto base = [](std::string id, std::string name, DeviceType type, DevicePosition position) {
        DeviceDescription d;
        d.uniqueID = std::move(id);
        d.localizedName = std::move(name);
        d.deviceType = type;
        d.position = position;
        return d;
    };

    DeviceDescription d = base("back-wide", "Back Camera", DeviceType::builtInWideAngleCamera, DevicePosition::back);
    d.lenses = {Lens::wide};
    d.hasTorch = d.hasFlash = true;
    devices.push_back(camera(d, wide));

    if (profile.hasUltraWideCamera) {
        // base returns a fresh description each time, so no torch, aperture or lens setting leaks
        // from the previous camera into this one.
        d = base("back-ultra-wide", "Back Ultra Wide Camera", DeviceType::builtInUltraWideCamera, DevicePosition::back);
        d.lenses = {Lens::ultraWide};
        d.hasTorch = d.hasFlash = true;
        d.lensAperture = 2.2f;
        d.focalLength = 2.22f;
        devices.push_back(camera(d, ultra));
    }
    if (profile.hasTelephotoCamera) {
        d = base("back-telephoto", "Back Telephoto Camera", DeviceType::builtInTelephotoCamera, DevicePosition::back);
        d.lenses = {Lens::telephoto};
        d.hasTorch = d.hasFlash = true;
        d.lensAperture = 2.8f;
        d.focalLength = 9.0f;
        devices.push_back(camera(d, telephoto));
    }

    // Virtual devices: the lenses they switch between by zoom factor.
    auto virtualCamera = [&](DeviceDescription v, CameraSpec spec) {
        v.hasTorch = v.hasFlash = true;
        v.supportsCustomExposure = false;
        v.supportsCustomLensPosition = false;
        spec.depth = true;
        devices.push_back(camera(std::move(v), spec));
    };
    if (profile.hasTelephotoCamera) {
        d = base("back-dual", "Back Dual Camera", DeviceType::builtInDualCamera, DevicePosition::back);
        d.lenses = {Lens::wide, Lens::telephoto};
        // Zoom factors count from the first lens listed. With a telephotoZoom of 3 this camera
        // changes to the telephoto at 3 and zooms up to 45.
        d.switchOverZoomFactors = {tele};
        // These must match the uniqueID strings given above. The profile checks ensure that each
        // constituent has already been added.
        d.constituentIDs = {"back-wide", "back-telephoto"};
        CameraSpec spec = wide;
        spec.maxZoom = 15 * tele;
        virtualCamera(d, spec);
    }
    if (profile.hasUltraWideCamera) {
        d = base("back-dual-wide", "Back Dual Wide Camera", DeviceType::builtInDualWideCamera, DevicePosition::back);
        d.lenses = {Lens::ultraWide, Lens::wide};
        // Factor 1 is the ultra-wide here, so the wide lens takes over at 2 and its limit of 15
        // becomes 30.
        d.switchOverZoomFactors = {2};
        d.constituentIDs = {"back-ultra-wide", "back-wide"};
        CameraSpec spec = wide;
        spec.maxZoom = 30;
        virtualCamera(d, spec);
    }
    if (profile.hasUltraWideCamera && profile.hasTelephotoCamera) {
        d = base("back-triple", "Back Triple Camera", DeviceType::builtInTripleCamera, DevicePosition::back);
        d.lenses = {Lens::ultraWide, Lens::wide, Lens::telephoto};
        // Also counted from the ultra-wide: with a telephotoZoom of 3 the wide lens starts at 2
        // and the telephoto at 6.
        d.switchOverZoomFactors = {2, 2 * tele};
        d.constituentIDs = {"back-ultra-wide", "back-wide", "back-telephoto"};
        CameraSpec spec = wide;
        spec.maxZoom = 30 * tele / 2;
        virtualCamera(d, spec);
    }
    if (profile.hasLiDAR) {
        d = base("back-lidar", "Back LiDAR Depth Camera", DeviceType::builtInLiDARDepthCamera, DevicePosition::back);
        d.lenses = {Lens::wide};
        d.constituentIDs = {"back-wide"};
        CameraSpec spec = wide;
        spec.depthFirst = true;
        virtualCamera(d, spec);
    }

    if (profile.hasFrontCamera) {
        d = base("front-wide", "Front Camera", DeviceType::builtInWideAngleCamera, DevicePosition::front);
        d.lenses = {Lens::front};
        d.lensAperture = 1.9f;
        d.focalLength = 2.69f;
        devices.push_back(camera(d, front));
        // Nested in the front camera's check, because the TrueDepth camera names front-wide as its
        // constituent.
        if (profile.hasTrueDepth) {
            d = base("front-truedepth", "Front TrueDepth Camera", DeviceType::builtInTrueDepthCamera, DevicePosition::front);
            d.lenses = {Lens::front};
            d.constituentIDs = {"front-wide"};
            d.lensAperture = 1.9f;
            d.focalLength = 2.69f;
            CameraSpec spec = front;
            spec.depth = true;
            // Goes to camera directly, since virtualCamera would also give it a torch and flash
            // and switch off custom exposure and lens position.
            devices.push_back(camera(d, spec));
        }
    }

    d = base("microphone", "Built-in Microphone", DeviceType::builtInMicrophone, DevicePosition::unspecified);
    d.audioPorts = {DevicePosition::back, DevicePosition::front};
    d.supportsFocus = false;
    // Made without camera(), which would give the microphone a list of video formats.
    devices.push_back(std::make_shared<CaptureDevice>(std::move(d)));
    return devices;
}

}  // namespace capture
