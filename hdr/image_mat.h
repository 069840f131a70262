// Conversions between the bridges' images and OpenCV matrices. This header
// includes OpenCV: only the .cpp files of the HDR and panorama bridges
// include it.
//
// Matrices made from images hold 8-bit channels in the memory order red,
// green, blue (and a fourth byte that is skipped), or one grey channel, at the
// image's size in points. Every 3-channel matrix stays in that order, so the
// images made back from them show their true colours.
#pragma once

#include <opencv2/core.hpp>

#include "hdr/bridge_image.h"

namespace quorin::cvbridge {

// True when the image holds the pixels its size and layout promise.
bool hasPixels(const BridgeImage& image);
// A matrix over the image's own stored bytes, channels and depth as stored
// (no copy: the image must outlive it, and nobody writes through it).
cv::Mat storedMat(const BridgeImage& image);
// A copy of an 8- or 16-bit matrix of 1, 3 or 4 channels as an image, scale 1,
// orientation up (merge and tone-map results, upright copies). None for an
// empty matrix or another layout.
BridgeImageRef matToImage(const cv::Mat& mat);
// The matrix drawn at another size (area averaging when it shrinks); the
// matrix itself when the size is already right.
cv::Mat resampled(const cv::Mat& mat, int width, int height);

// The image's stored bitmap (not turned; callers normalise the orientation
// first) as a 4-channel matrix, or 1-channel for a grey image, at the point
// size. Empty for an image with no pixels.
cv::Mat cvMatWithImage(const BridgeImage& image);

// Always 4 channels (grey is spread over red, green and blue).
cv::Mat CVMat(const BridgeImage& image);
// CVMat with the fourth channel dropped.
cv::Mat CVMat3(const BridgeImage& image);
// One grey channel at the point size.
cv::Mat CVGrayscaleMat(const BridgeImage& image);

// The stored bitmap at its pixel size as 4 channels, no scaling and no turning.
cv::Mat imageToMatPixels(const BridgeImage& image);

// An 8-bit 1-channel (grey) or 3-channel (RGB) matrix as an image: scale 1,
// orientation up. None for an empty matrix or another layout.
BridgeImageRef imageWithCVMat(const cv::Mat& mat);

// A little-endian reading of the matrix bytes: 1 byte grey, 3 bytes blue,
// green, red, 4 bytes blue, green, red and a skipped byte.
BridgeImageRef UIImageFromCVMat(const cv::Mat& mat);

}  // namespace quorin::cvbridge
