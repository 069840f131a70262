// Conversions between images and OpenCV matrices: the one place where the
// bridges' images meet OpenCV. This header includes OpenCV: only the .cpp
// files of the HDR and panorama bridges include it.
//
// Matrices made from images hold 8-bit channels in the memory order red,
// green, blue (and a fourth byte that is skipped), at the image's size in
// points; colours are the stored premultiplied ones, that is the picture over
// black. Every 3-channel matrix stays in that order, so the images made back
// from them show their true colours.
#pragma once

#include <opencv2/core.hpp>

#include <optional>

#include "platform/imageio/image.h"

namespace quorin::cvbridge {

// The stored bitmap (not turned: callers make images upright first) as a
// 4-channel matrix at the point size. Empty for an empty image.
cv::Mat cvMatWithImage(const imageio::Image& image);
cv::Mat CVMat(const imageio::Image& image);  // the same: images are never grey here
// The 3-channel matrix of cvMatWithImage, made in one pass.
cv::Mat CVMat3(const imageio::Image& image);
// One grey channel at the point size.
cv::Mat CVGrayscaleMat(const imageio::Image& image);
// The stored bitmap at its pixel size as 3 channels: no scaling, no turning.
cv::Mat imageToMatPixels(const imageio::Image& image);

// An 8-bit 1-channel (grey), 3-channel (RGB) or 4-channel (RGB and a skipped
// byte) matrix as an opaque image, scale 1, orientation up. None for an
// empty matrix or another layout.
std::optional<imageio::Image> MatToUIImage(const cv::Mat& mat);
// A 1- or 3-channel matrix of any depth rendered as 8 bits (times `scale`,
// rounded and clamped, as convertTo does) into an opaque image, row by row:
// the image MatToUIImage makes of the whole converted matrix, without making
// that matrix. None for an empty matrix or another layout.
std::optional<imageio::Image> renderedImage(const cv::Mat& result, double scale);
// The same as MatToUIImage, meant for 1- and 3-channel matrices.
std::optional<imageio::Image> imageWithCVMat(const cv::Mat& mat);
// A little-endian reading of the matrix bytes: 1 byte grey, 3 bytes blue,
// green, red, 4 bytes blue, green, red and a skipped byte.
std::optional<imageio::Image> UIImageFromCVMat(const cv::Mat& mat);

}  // namespace quorin::cvbridge
