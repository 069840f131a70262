// What the scene's surfaces look like: each painter answers the reflectance
// (linear RGB) and coverage of its surface at a world point. The layer
// builder samples them to make the scene's textures.
#pragma once

namespace capture::paint {

struct Texel {
    float r = 0, g = 0, b = 0, a = 0;  // linear reflectance, straight alpha
};

// Coverage of the figure's parts, for the mattes.
struct FigureParts {
    float silhouette = 0, hair = 0, skin = 0, teeth = 0, glasses = 0;
};

Texel wall(double x, double y);
// dx, dy: offset from the ball's centre.
Texel ball(double dx, double dy);
Texel figure(double x, double y, FigureParts* parts);
Texel block(double x, double y);

}  // namespace capture::paint
