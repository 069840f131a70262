/*
 * Backs the web view with one centred label: a load stores the request, counts it and puts its
 * address in the label in place of the one before.
 */
#include "platform/ui/web_view.h"

namespace ui {

WebView::WebView(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::rgb255(18, 18, 20));
    address_ = make<Label>(bounds().insetBy(16, 16));
    // Lets the label follow later resizes.
    address_->setAutoresizingMask(Autoresizing::flexibleWidth | Autoresizing::flexibleHeight);
    address_->setTextAlignment(TextAlignment::center);
    address_->setTextColor(Color::systemGray());
    address_->setFont(Font::system(13));
    address_->setNumberOfLines(0);
    addSubview(address_);
}

void WebView::load(const URLRequest& request) {
    request_ = request;
    ++loads_;
    address_->setText(request.url);
}

}  // namespace ui
