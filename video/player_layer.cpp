/*
 * Draws the player's picture for its current time, fetched anew at each draw, so no picture is
 * cached; setPlayer asks for one redraw, and others have to be requested from outside.
 */
#include "video/player_layer.h"

#include <algorithm>

#include "platform/ui/drawing_context.h"
#include "platform/ui/image.h"

namespace quorin {

void PlayerLayer::setPlayer(std::shared_ptr<media::Player> player) {
    player_ = std::move(player);
    setNeedsDisplay();
}

pix::PixelBufferRef PlayerLayer::currentPicture() const {
    if (!player_) return nullptr;
    auto item = player_->currentItem();
    return item ? item->copyPicture(player_->currentTime()) : nullptr;
}

void PlayerLayer::draw(ui::DrawingContext& context, const ui::Rect&) const {
    auto picture = currentPicture();
    if (!picture || picture->format() != pix::PixelFormat::bgra32) return;
    auto pixels = imageio::Image::fromPixels(picture->width(), picture->height(),
                                             imageio::PixelLayout::bgraPremultiplied, picture->baseAddress(),
                                             picture->bytesPerRow());
    if (!pixels) return;
    const ui::Rect b = bounds();
    // The smaller ratio makes both sides fit: 1920x1080 in 400x400 bounds gives min(0.208, 0.370),
    // so the picture is drawn 400x225 with 87.5 left free above and below.
    const double scale = std::min(b.width() / picture->width(), b.height() / picture->height());
    const double w = picture->width() * scale, h = picture->height() * scale;
    ui::drawImage(context, ui::Image(*pixels), {b.minX() + (b.width() - w) / 2, b.minY() + (b.height() - h) / 2, w, h});
}

}  // namespace quorin
