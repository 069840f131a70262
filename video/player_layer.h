// PlayerLayer: a layer that shows a player's current picture, fitted into
// its bounds with the aspect kept (black elsewhere is left to the host).
// Its frame is the size of the video it shows as the host lays it out.
#pragma once

#include <memory>

#include "platform/media/player.h"
#include "platform/pix/pixel_buffer.h"
#include "platform/ui/layer.h"

namespace quorin {

class PlayerLayer : public ui::Layer {
public:
    explicit PlayerLayer(std::shared_ptr<media::Player> player = nullptr) : player_(std::move(player)) {}

    const std::shared_ptr<media::Player>& player() const { return player_; }
    void setPlayer(std::shared_ptr<media::Player> player);
    // The picture of the player's item at its current time; none without one.
    pix::PixelBufferRef currentPicture() const;

    void draw(ui::DrawingContext& context, const ui::Rect& rect) const override;

private:
    std::shared_ptr<media::Player> player_;
};

}  // namespace quorin
