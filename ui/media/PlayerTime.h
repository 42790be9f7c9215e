#pragma once

#include <QString>

// The time text and position-slider arithmetic the music and video bars share.
namespace PlayerTime {

// The pixel size of the bars' time text and its label's height, before scaling.
constexpr int kTextSize = 20;

// "mm:ss / mm:ss": the position, then the duration, whole seconds (fraction dropped), minutes
// not capped at 59; a negative or unknown time reads as 0.
QString text(double duration, double position);
// The slider value that shows `position` on a slider of `maximum` steps; 0 without a duration.
int sliderValue(int maximum, double position, double duration);
// The position in seconds that slider value `value` of `maximum` steps stands for.
double sliderPosition(int value, int maximum, double duration);

} // namespace PlayerTime
