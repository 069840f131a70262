/*
 * Turns an input format into a ready output pool: the format is checked, size and colour tags are
 * copied into the pool's attributes, and the pool is created and then primed. One probe buffer
 * taken afterwards supplies the output format description. A missing or non-BGRA format, or a pool
 * that cannot be created, gives an empty result.
 */
#include "filters/core/filter_output_pool.h"

#include <vector>

#include "platform/foundation/console.h"

namespace quorin {

FilterOutputPool makeFilterOutputPool(const pix::FormatDescriptionRef& input, int hint, PoolLog log) {
    if (!input) return {};
    if (log == PoolLog::formatLine) foundation::debug("inputFormatDescription :  " + input->text());
    if (input->pixelFormat() != pix::PixelFormat::bgra32) return {};

    pix::PixelBufferPoolAttributes attributes;
    attributes.width = input->width;
    attributes.height = input->height;
    attributes.format = pix::PixelFormat::bgra32;
    attributes.minimumBufferCount = hint;

    std::string colorSpace = pix::attachment::colorSpaceDeviceRGB;
    const std::string* primaries = input->extensionText(pix::attachment::colorPrimaries);
    if (primaries) {
        auto& propagated = attributes.propagatedAttachments;
        propagated[pix::attachment::colorPrimaries] = *primaries;
        for (const char* key : {pix::attachment::yCbCrMatrix, pix::attachment::transferFunction}) {
            if (auto it = input->extensions.find(key); it != input->extensions.end()) propagated[key] = it->second;
        }
    }
    // An explicit colour space name wins. Without one, P3 D65 primaries select Display P3, and
    // anything else keeps device RGB.
    if (const std::string* named = input->extensionText(pix::attachment::colorSpace)) {
        colorSpace = *named;
    } else if (primaries && *primaries == pix::attachment::primariesP3D65) {
        colorSpace = pix::attachment::colorSpaceDisplayP3;
    }

    auto pool = pix::PixelBufferPool::create(attributes);
    if (!pool) return {};
    primeFilterOutputPool(pool, hint);
    FilterOutputPool result{pool, colorSpace, nullptr};
    // When no probe comes, the pool is still returned, with a null format description.
    if (auto probe = pool->createPixelBuffer(hint)) result.outputFormatDescription = pix::makeFormatDescription(*probe);
    return result;
}

void primeFilterOutputPool(const pix::PixelBufferPoolRef& pool, int allocationThreshold) {
    if (!pool) return;
    // Holding each buffer stops the pool from handing it out again, so the loop reaches the
    // threshold and ends; returning releases them all.
    std::vector<pix::PixelBufferRef> held;
    while (auto buffer = pool->createPixelBuffer(allocationThreshold)) held.push_back(std::move(buffer));
}

}  // namespace quorin
