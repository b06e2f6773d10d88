#pragma once

// Angle units at float precision, for every layer from geometry up.
constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
