// Small builders shared by the library's nibs: dark bars, icon buttons
// wired to an owner's action, and labels.
#pragma once

#include <memory>
#include <string>

#include "library/swipe_selecting_collection_view.h"
#include "platform/ui/button.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

namespace quorin::librarynib {

// A bar of the library's dark chrome.
std::shared_ptr<ui::View> bar(const ui::Rect& frame, double alpha = 1);
// A button showing the asset image `icon` that sends `action` to `owner`.
std::shared_ptr<ui::Button> iconButton(const ui::Rect& frame, const char* icon, ui::Responder* owner, const char* action);
// A one-line label.
std::shared_ptr<ui::Label> label(const ui::Rect& frame, double size, ui::Color colour,
                                 ui::TextAlignment alignment = ui::TextAlignment::center, bool bold = false);

// A library screen's frame: the black root at the screen's size and the top
// bar (`topBarHeight` tall) holding the back button that sends `backAction`.
inline constexpr double topBarHeight = 104;
struct ScreenFrame {
    std::shared_ptr<ui::View> root;
    std::shared_ptr<ui::View> topBar;
};
ScreenFrame screenFrame(ui::Responder* owner, const char* backAction);
// Puts `list` under the top bar, filling the rest of `frame`'s root.
void fillBelowTopBar(const ScreenFrame& frame, ui::View& list, double top = topBarHeight);

// Gives a grid tile's content its dark background and adds a picture over
// `frame`, filling it (aspect fill, clipped) and growing with the tile.
std::shared_ptr<ui::ImageView> tilePicture(ui::View& content, const ui::Rect& frame);

// The screens' top bar, `width` wide: the back button sending
// "backButtonAction:" to `owner` and a bold white title (handed back).
std::shared_ptr<ui::View> titleBar(double width, ui::Responder* owner, std::shared_ptr<ui::Label>& title);
inline constexpr double titleBarHeight = 104;

// A black grid of `frame` with tiles two to a row, growing with its owner:
// a swipe-selecting grid that allows multiple selection (the file galleries').
std::shared_ptr<SwipeSelectingCollectionView> tileList(const ui::Rect& frame);

}  // namespace quorin::librarynib
