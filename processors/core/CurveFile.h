#pragma once
#include <juce_core/juce_core.h>

#include "processors/core/VelocityCurve.h"

// Velocity curve text files: 128 lines, the output velocity for input velocities 0..127.
namespace CurveFile
{
inline const char* const kCannotCreateOutputFile = "Error: Cannot create output file";
inline const char* const kCurveOutOfRange = "Error: User curve selected is out of range";
inline const char* const kCannotOpen = "Error: Cannot create file input stream";
// Completed with the 1-based line number and the value.
inline const char* const kValueTooLarge = "Error while parsing curve file: Value at line %d is %d (> 127)";

// The file's text for a curve: "%d\n" per point.
juce::String curveFileText(const VelocityCurve::Words& curve);

// Writes the curve; the file is replaced only once the whole text is on disk. "" or
// kCannotCreateOutputFile.
juce::String saveCurveFile(const juce::File& file, const VelocityCurve::Words& curve);

// Reads up to 128 lines into user curve `curve` of the image, which must be a curve of the
// product (0 .. nbCurves - 1). Each line counts by its leading integer (0 when it has none); a
// negative value counts as 0. A value above 127 stops with kValueTooLarge and changes nothing; so
// does every other error. Points beyond the last line of a short file keep their values.
juce::String loadCurveFile(const juce::File& file, SnvSettings& s, int curve, int nbCurves);
} // namespace CurveFile
