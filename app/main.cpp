// The entry point: hands control to the application's start-up.
#include "app/default_settings.h"
#include "platform/dispatch/queue.h"

int main() {
    dispatch::setMainThread();
    quorin::loadSettings();
    return 0;
}
