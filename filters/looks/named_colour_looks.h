// The named colour looks: one class per look, each exactly its row of
// named_colour_look_table.cpp, made by class with no arguments and used
// through FilterRenderer.
#pragma once

#include <memory>

#include "filters/looks/look_filter.h"
#include "filters/looks/named_colour_look_table.h"

namespace quorin {

// The example to copy for a new look. Three pieces make Xpro2Filter:
//   1. its row (named_colour_look_table.cpp): code 78, class name, kernel
//      "xpro2Lookup", images "xproMap" (texture 2) and "plusDarker" (3);
//   2. this line, which names the class after its row;
//   3. the kernel "xpro2Lookup" (shaders/colour_look_kernels.cpp: a recipe
//      of building blocks saying what it does with each texture) and the
//      images' descriptions (resources/lookup_images/colour_looks.images).
// Then list the class in its folder's catalogue to give it its code.
using Xpro2Filter = Look<named_looks::xpro2>;

using CharmesFilter = Look<named_looks::charmes>;
using AshbyFilter = Look<named_looks::ashby>;
using HelenaFilter = Look<named_looks::helena>;
using BrooklynFilter = Look<named_looks::brooklyn>;
using DogpatchFilter = Look<named_looks::dogpatch>;
using SkylineFilter = Look<named_looks::skyline>;
using GinzaFilter = Look<named_looks::ginza>;
using MavenFilter = Look<named_looks::maven>;
using VesperFilter = Look<named_looks::vesper>;
using StinsonFilter = Look<named_looks::stinson>;
using KelvinFilter = Look<named_looks::kelvin>;
using WaldenFilter = Look<named_looks::walden>;
using ToasterFilter = Look<named_looks::toaster>;
using SutroFilter = Look<named_looks::sutro>;
using NashvilleFilter = Look<named_looks::nashville>;
using HefeFilter = Look<named_looks::hefe>;
using InkwellFilter = Look<named_looks::inkwell>;
using BrannanFilter = Look<named_looks::brannan>;
using EarlybirdFilter = Look<named_looks::earlybird>;
using LoFiFilter = Look<named_looks::loFi>;
using WillowFilter = Look<named_looks::willow>;
using SierraFilter = Look<named_looks::sierra>;
using ValenciaFilter = Look<named_looks::valencia>;
using HudsonFilter = Look<named_looks::hudson>;
using RiseFilter = Look<named_looks::rise>;
using MayfairFilter = Look<named_looks::mayfair>;
using Filter1977 = Look<named_looks::look1977>;
using GinghamFilter = Look<named_looks::gingham>;
using MoonFilter = Look<named_looks::moon>;
using LarkFilter = Look<named_looks::lark>;
using ReyesFilter = Look<named_looks::reyes>;
using JunaFilter = Look<named_looks::juna>;
using SlumberFilter = Look<named_looks::slumber>;
using CremaFilter = Look<named_looks::crema>;
using LudwigFilter = Look<named_looks::ludwig>;
using AdenFilter = Look<named_looks::aden>;
using PerpetuaFilter = Look<named_looks::perpetua>;
using AmaroFilter = Look<named_looks::amaro>;

// Monochrome; `intensity` (default 0) picks the taking filter: 0 neutral,
// towards 1 a red filter (darker skies), towards -1 a blue one.
using BWFilter = Look<named_looks::blackAndWhite>;

// No list offers these; made, they stay unprepared (they name no kernel).
using ClarendonFilter = Look<named_looks::clarendon>;
using RGBAErosionFilter = Look<named_looks::rgbaErosion>;

// The camera's black-and-white renderers: one instance for live frames,
// used on the video data queue, and another for stills, used on the photo
// processing queue. A single instance shared by both paths would be reset
// and re-prepared by one queue while the other renders with it.
struct BlackAndWhiteRenderers {
    std::shared_ptr<FilterRenderer> video;
    std::shared_ptr<FilterRenderer> photo;
};
BlackAndWhiteRenderers makeBlackAndWhiteRenderers();

}  // namespace quorin
