/*
 * Sends the console into two temporary files and reads them back on demand, flushing before each
 * switch so that buffered text stays with the streams it was written for.
 */
#include "tests/support/shown_console.h"

namespace testsupport {

ShownConsole::ShownConsole(foundation::LogLevel level)
    : out_(std::tmpfile()), err_(std::tmpfile()), before_(foundation::logLevel()) {
    foundation::flushConsole();
    foundation::setConsoleStreams(out_, err_);
    foundation::setLogLevel(level);
}

ShownConsole::~ShownConsole() {
    foundation::flushConsole();
    foundation::setConsoleStreams(nullptr, nullptr);
    foundation::setLogLevel(before_);
    if (out_) std::fclose(out_);
    if (err_) std::fclose(err_);
}

std::string ShownConsole::readBack(std::FILE* file) {
    if (!file) return {};
    foundation::flushConsole();
    std::string text;
    // Each call starts from the beginning, so it returns everything so far and not just what is
    // new since the last call.
    std::rewind(file);
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, file)) text.append(buffer, n);
    // The stream is left at its end, so text the console writes later follows what is already
    // there.
    std::fseek(file, 0, SEEK_END);
    return text;
}

}  // namespace testsupport
