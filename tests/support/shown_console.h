// The console as a person running the program reads it: its two streams
// pointed at temporary files, at one level, while the object lives (no
// capture may live meanwhile, or nothing reaches the streams).
#pragma once

#include <cstdio>
#include <string>

#include "platform/foundation/console.h"

namespace testsupport {

class ShownConsole {
public:
    explicit ShownConsole(foundation::LogLevel level = foundation::LogLevel::info);
    ~ShownConsole();
    ShownConsole(const ShownConsole&) = delete;
    ShownConsole& operator=(const ShownConsole&) = delete;

    // What reached standard error (errors and warnings) so far.
    std::string errors() const { return readBack(err_); }
    // What reached standard output so far.
    std::string output() const { return readBack(out_); }

private:
    static std::string readBack(std::FILE* file);
    std::FILE* out_;
    std::FILE* err_;
    foundation::LogLevel before_;
};

}  // namespace testsupport
