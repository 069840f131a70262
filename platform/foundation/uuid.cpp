/*
 * Draws 128 bits from one process-wide generator, stamps the version and variant bits, and formats
 * them as text.
 */
#include "platform/foundation/uuid.h"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <random>

namespace foundation {

std::string makeUUIDString() {
    static std::mutex mutex;
    static std::mt19937_64 engine{std::random_device{}()};
    std::uint64_t hi, lo;
    {
        // The engine's state is shared by all threads, so both draws happen under the lock;
        // formatting needs only locals.
        std::lock_guard lock(mutex);
        hi = engine();
        lo = engine();
    }
    hi = (hi & ~0xF000ull) | 0x4000ull;                   // version 4
    // The top 16 bits 0xFFFF become 0xBFFF.
    lo = (lo & ~(0xC000ull << 48)) | (0x8000ull << 48);  // variant 10
    // 32 digits, 4 hyphens and the terminator.
    char text[37];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(hi >> 32),
                  static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                  static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    return text;
}

}  // namespace foundation
