/*
 * Finds the program's services by casting the application's delegate at each call.
 */
#include "app/core/program_services.h"

#include "platform/ui/application.h"

namespace quorin {

ProgramServices* ProgramServices::current() {
    return dynamic_cast<ProgramServices*>(ui::Application::shared().delegate());
}

}  // namespace quorin
