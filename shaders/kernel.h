// Everything a kernel file needs: vector maths, texture access, colour
// building blocks, and the registry its family adds its kernels to.
#pragma once

#include "platform/gpu/library.h"
#include "shaders/color_ops.h"
#include "shaders/shader_math.h"
#include "shaders/texture_access.h"
