// HDR mode's entry points on the screen: each forwards to the controller
// (hdr_bracket_controller.cpp).
#include "camera_screen/hdr_bracket_controller.h"
#include "camera_screen/main_view.h"

namespace quorin {


void MainView::didSelectHdrExposure1(float bias) { hdrBracket_->didSelectHdrExposure1(bias); }
void MainView::didSelectHdrExposure2(float bias) { hdrBracket_->didSelectHdrExposure2(bias); }
void MainView::didSelectHdrExposure3(float bias) { hdrBracket_->didSelectHdrExposure3(bias); }


void MainView::hdrReset() { hdrBracket_->reset(); }
void MainView::hdrFinish() { hdrBracket_->finish(); }

}  // namespace quorin
