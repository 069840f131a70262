// What the program's own application delegate offers the screens: the
// orientation lock it answers with and the outside social-login client.
// A screen reaches them through `current()`, which is null when the
// application runs with another delegate (tests of a single screen).
#pragma once

#include "platform/ui/outside_services.h"

namespace quorin {

class ProgramServices {
public:
    virtual ~ProgramServices() = default;

    virtual void setOrientationLock(unsigned mask) = 0;
    virtual ui::SocialLoginClient& socialLoginClient() = 0;

    // The application's delegate when it is the program's own.
    static ProgramServices* current();
};

}  // namespace quorin
