// The watch remote's entry points on the screen: each forwards to the
// controller (watch_remote_controller.cpp); the lens choices are the
// exposure panel's zoom presets.
#include "camera_screen/main_view.h"
#include "camera_screen/watch_remote_controller.h"

namespace quorin {

void MainView::connectWatchSession() { watchRemote_->connect(); }

void MainView::disconnectWatchSession() { watchRemote_->disconnect(); }

void MainView::handleWatchMessage(const foundation::PlistDict& message) { watchRemote_->handleMessage(message); }

void MainView::sendFrameToWatch(const foundation::Data& jpeg) { watchRemote_->sendFrame(jpeg); }

void MainView::sendMesageToWatch(const foundation::PlistDict& message) { watchRemote_->send(message); }

void MainView::selectTelephotoFromWatch() { selectBackLens(2); }
void MainView::selectUltraWideFromWatch() { selectBackLens(0); }
void MainView::selectWideFromWatch() { selectBackLens(1); }

}  // namespace quorin
