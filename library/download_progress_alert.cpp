/*
 * Shows a download's progress in the disabled text field of an alert, then closes the alert and
 * starts the next step. progress() and closeAndContinue() post their work to the main queue, so
 * the alert is changed there. The object must be owned by a shared_ptr before closeAndContinue()
 * is called, as shared_from_this() throws otherwise.
 */
#include "library/download_progress_alert.h"

#include "app/core/localization_tool.h"
#include "library/asset_texts.h"
#include "platform/dispatch/queue.h"
#include "platform/ui/short_lived_presentations.h"

namespace quorin {

DownloadProgressAlert::DownloadProgressAlert() {
    auto& texts = LocalizationTool::shared();
    alert_ = ui::AlertController::make(texts.lookupLocalizedString("loadingTitle"), std::nullopt, ui::AlertStyle::alert);
    // Closed by the pager when the file has come.
    ui::markShortLived(*alert_);
    alert_->addAction(ui::AlertAction::make(texts.lookupLocalizedString("cancelButton"), ui::AlertActionStyle::cancel));
    // Captures the bare pointer because weak_from_this() yields nothing usable while the
    // constructor runs.
    alert_->addTextField([this](ui::TextField& field) {
        field.setEnabled(false);
        textField_ = &field;
    });
    if (auto* field = textField_.get()) field->textAlignment = ui::TextAlignment::center;
}

void DownloadProgressAlert::show(ui::ViewController& host) { host.present(alert_, true); }

void DownloadProgressAlert::progress(double fraction) {
    // Held weakly: a late report does not keep the alert alive.
    std::weak_ptr<DownloadProgressAlert> weak = weak_from_this();
    dispatch::Queue::main().async([weak, fraction] {
        auto self = weak.lock();
        if (!self) return;
        if (auto* field = self->textField_.get()) field->setText(downloadProgressText(fraction));
    });
}

void DownloadProgressAlert::closeAndContinue(std::function<void()> next) {
    // Held strongly, so the alert lasts until it is closed and `next` is started.
    auto self = shared_from_this();
    dispatch::Queue::main().async([self, next = std::move(next)] {
        // Closed by its cancel action already: the next step still runs.
        if (!self->alert_->presentingViewController()) {
            if (next) next();
            return;
        }
        // `next` waits for the dismissal to complete, so a screen it presents does not meet the
        // alert.
        self->alert_->dismiss(false, [next] {
            if (next) next();
        });
    });
}

}  // namespace quorin
