// VideoPlayerView: an embedded player for a video hosted on the web, known
// by its identifier. Loading makes it ready a moment later (on the main
// queue, by the program clock), when it tells its delegate; play and stop
// only change its state. No video is fetched or decoded: the view shows the
// identifier and whether it plays.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/label.h"
#include "platform/ui/view.h"

namespace ui {

class VideoPlayerView;

class VideoPlayerViewDelegate {
public:
    virtual ~VideoPlayerViewDelegate() = default;
    virtual void playerViewDidBecomeReady(VideoPlayerView&) {}
};

class VideoPlayerView : public View {
public:
    enum class State { empty, loading, ready, playing, stopped };
    static constexpr double readyDelay = 0.5;  // seconds after a load

    explicit VideoPlayerView(const Rect& frame = {});

    Weak<VideoPlayerViewDelegate> delegate;
    void loadVideo(const std::string& videoId);
    void play();
    void stop();

    State state() const { return state_; }
    const std::string& videoId() const { return videoId_; }
    int playCount() const { return plays_; }
    int stopCount() const { return stops_; }

private:
    void showState();
    State state_ = State::empty;
    std::string videoId_;
    int loads_ = 0;
    int plays_ = 0;
    int stops_ = 0;
    std::shared_ptr<Label> caption_;
};

}  // namespace ui
