// CGAngle: an angle in radians with its arithmetic and text form. A value
// type: every operation returns a new angle. Division by a zero angle gives
// an infinity of the dividend's sign, or 0 for 0 / 0, never NaN.
#pragma once

#include <string>

namespace quorin {

inline constexpr double cropPi = 3.141592653589793;

class CGAngle {
public:
    static CGAngle fromRadians(double r) { return CGAngle(r); }
    static CGAngle fromDegrees(double d) { return CGAngle(d / 180 * cropPi); }

    double radians = 0;

    double degrees() const { return radians / cropPi * 180; }
    void setDegrees(double d) { radians = d / 180 * cropPi; }

    // "%0.2f°" of the degrees: 180.00°.
    std::string description() const;

    friend CGAngle operator+(CGAngle a, CGAngle b) { return CGAngle(a.radians + b.radians); }
    friend CGAngle operator-(CGAngle a, CGAngle b) { return CGAngle(a.radians - b.radians); }
    friend CGAngle operator*(CGAngle a, CGAngle b) { return CGAngle(a.radians * b.radians); }
    friend CGAngle operator/(CGAngle a, CGAngle b);
    friend CGAngle operator-(CGAngle a) { return CGAngle(-a.radians); }
    friend bool operator<(CGAngle a, CGAngle b) { return a.radians < b.radians; }
    friend bool operator<=(CGAngle a, CGAngle b) { return !(b < a); }
    friend bool operator>(CGAngle a, CGAngle b) { return b < a; }
    friend bool operator>=(CGAngle a, CGAngle b) { return !(a < b); }
    friend bool operator==(CGAngle a, CGAngle b) { return a.radians == b.radians; }

private:
    explicit CGAngle(double r) : radians(r) {}
};

}  // namespace quorin
