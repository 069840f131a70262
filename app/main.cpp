// The entry point: hands control to the application loop with AppDelegate as
// the application's delegate.
#include <memory>

#include "app/app_delegate.h"
#include "platform/dispatch/queue.h"
#include "platform/ui/application.h"

int main(int argc, char** argv) {
    dispatch::setMainThread();
    ui::applicationMain(argc, argv, std::make_unique<quorin::AppDelegate>());
    return 0;
}
