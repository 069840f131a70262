/*
 * Keeps one process-wide list of capture devices and the camera's permission behind a single
 * mutex, and answers lookups from a copy of that list. Lookups go through current(), which
 * compares a key of the present device profile with that of the last build and makes the devices
 * anew when they differ. DiscoverySession does the filtering, and the defaultDevice overloads are
 * narrow searches that take its first hit. Audio permission is passed through to the media layer's
 * audio session instead.
 */
#include "platform/capture/device_discovery.h"

#include <algorithm>
#include <mutex>

#include "platform/dispatch/queue.h"
#include "platform/media/audio_session.h"

namespace capture {

namespace {

struct Registry {
    std::mutex mutex;
    bool built = false;
    std::string profileKey;
    std::vector<CaptureDeviceRef> devices;
    AuthorizationStatus video = AuthorizationStatus::notDetermined;
    bool grantVideo = true;
};

Registry& registry() {
    static Registry r;
    return r;
}

// What of the profile shapes the device list.
std::string keyOf(const foundation::DeviceProfile& p) {
    // The flags become nine digits in a fixed order, so two profiles share a key only if they
    // agree on each: ultra-wide and front camera alone give 100100000. A new profile field that
    // changes what makeDevices() returns has to be added here, or the old list stays in use.
    std::string key = p.name + "|" + p.machineIdentifier;
    for (bool b : {p.hasUltraWideCamera, p.hasTelephotoCamera, p.hasLiDAR, p.hasFrontCamera, p.hasTrueDepth,
                   p.supportsProRAW, p.supportsProRes, p.supports48MP, p.supportsMultiCam}) {
        key += b ? '1' : '0';
    }
    return key + std::to_string(p.telephotoZoom);
}

std::vector<CaptureDeviceRef> current() {
    auto profile = foundation::deviceProfile();
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    std::string key = keyOf(profile);
    // The flag is tested apart from the key because resetDevices() leaves the key alone: the same
    // profile must still give new devices after a reset.
    if (!r.built || key != r.profileKey) {
        r.devices = makeDevices(profile);
        r.profileKey = key;
        r.built = true;
    }
    return r.devices;
}

}  // namespace

DiscoverySession::DiscoverySession(std::vector<DeviceType> deviceTypes, std::optional<MediaType> mediaType,
                                   DevicePosition position) {
    auto devices = current();
    for (DeviceType type : deviceTypes) {
        for (const auto& d : devices) {
            if (d->deviceType() != type) continue;
            if (mediaType && !d->hasMediaType(*mediaType)) continue;
            if (position != DevicePosition::unspecified && d->position() != position) continue;
            // A type listed twice would otherwise bring its devices in twice. The outer loop over
            // types gives the caller's order, and the catalogue's order holds within one type.
            if (std::find(devices_.begin(), devices_.end(), d) == devices_.end()) devices_.push_back(d);
        }
    }
}

CaptureDeviceRef defaultDevice(DeviceType type, std::optional<MediaType> mediaType, DevicePosition position) {
    DiscoverySession session({type}, mediaType, position);
    return session.devices().empty() ? nullptr : session.devices().front();
}

CaptureDeviceRef defaultDevice(MediaType mediaType) {
    if (mediaType == MediaType::audio) return defaultDevice(DeviceType::builtInMicrophone, MediaType::audio, DevicePosition::unspecified);
    if (mediaType == MediaType::depthData) {
        return defaultDevice(DeviceType::builtInDualWideCamera, MediaType::depthData, DevicePosition::back);
    }
    // Any media type other than audio and depth data ends up here.
    return defaultDevice(DeviceType::builtInWideAngleCamera, MediaType::video, DevicePosition::back);
}

CaptureDeviceRef deviceWithUniqueID(const std::string& uniqueID) {
    for (const auto& d : current()) {
        if (d->uniqueID() == uniqueID) return d;
    }
    return nullptr;
}

std::vector<CaptureDeviceRef> allDevices() { return current(); }

void resetDevices() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.built = false;
    r.devices.clear();
}

void addDeviceForTesting(CaptureDeviceRef device) {
    // The list must be built before the push: with the flag still false, the next lookup would
    // build it and replace the added device. A profile change drops the device too.
    current();
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.devices.push_back(std::move(device));
}

// The camera's permission is kept here; the microphone's is the audio
// session's record permission, so the two layers never disagree.
AuthorizationStatus authorizationStatus(MediaType mediaType) {
    if (mediaType == MediaType::audio) {
        switch (media::AudioSession::shared().recordPermission()) {
        case media::RecordPermission::undetermined: return AuthorizationStatus::notDetermined;
        case media::RecordPermission::denied: return AuthorizationStatus::denied;
        case media::RecordPermission::granted: return AuthorizationStatus::authorized;
        }
    }
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.video;
}

void setAuthorizationStatus(MediaType mediaType, AuthorizationStatus status) {
    if (mediaType == MediaType::audio) {
        auto& session = media::AudioSession::shared();
        // The audio session's permission is settled through a request, so the wanted status is
        // played out as one: reset, choose the answer, ask. A restricted status reads back as
        // denied, since only authorized answers yes. Later requests are then answered with a grant
        // again.
        session.resetRecordPermission();
        if (status != AuthorizationStatus::notDetermined) {
            session.setRecordPermissionAnswer(status == AuthorizationStatus::authorized);
            session.requestRecordPermission(nullptr);
            session.setRecordPermissionAnswer(true);
        }
        return;
    }
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.video = status;
}

void setAccessRequestAnswer(MediaType mediaType, bool grant) {
    if (mediaType == MediaType::audio) {
        media::AudioSession::shared().setRecordPermissionAnswer(grant);
        return;
    }
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.grantVideo = grant;
}

void requestAccess(MediaType mediaType, std::function<void(bool)> completion) {
    static auto* queue = new dispatch::Queue("capture access queue");
    bool granted;
    if (mediaType == MediaType::audio) {
        auto& session = media::AudioSession::shared();
        session.requestRecordPermission(nullptr);  // settles the answer at once
        granted = session.recordPermission() == media::RecordPermission::granted;
    } else {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        // Only an undetermined status takes the simulated answer. Once denied, a request stays
        // denied even if the answer is later set to grant, until setAuthorizationStatus() changes
        // the status.
        if (r.video == AuthorizationStatus::notDetermined) {
            r.video = r.grantVideo ? AuthorizationStatus::authorized : AuthorizationStatus::denied;
        }
        granted = r.video == AuthorizationStatus::authorized;
    }
    // The registry's lock is released by now, and the result is captured by value, so a later
    // status change does not alter what this completion is told.
    if (completion) queue->asyncAfter(0, [completion, granted] { completion(granted); });
}

}  // namespace capture
