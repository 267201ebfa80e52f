// Feeds arbitrary text to the velocity-curve file loader through a file on disk, into a user curve
// and a curve count the first bytes pick. A load that fails must leave the curve as it was.
// Built as a libFuzzer target with clang (`make fuzz`) or with a deterministic driver that CTest
// runs.
#include "FuzzSupport.h"

#include <juce_core/juce_core.h>

#include <cstring>

#include "processors/core/CurveFile.h"

namespace
{
struct Harness
{
    juce::File file = fuzzing::scratchFile(".txt");
    SnvSettings s;

    ~Harness() { file.deleteFile(); }

    void run(const uint8_t* data, size_t size)
    {
        if (size < 2)
            return;
        const int curve = (data[0] & 7) - 1;
        const int nbCurves = data[1] % 9;
        fuzzing::writeFile(file, data + 2, size - 2);
        for (int c = 0; c < SnvCapacity::kUserCurves; ++c)
            for (int w = 0; w < SnvCapacity::kCurveWords; ++w)
                s.userCurves[c][w] = 0x01010101u * (uint32_t)(c + w);
        const SnvSettings before = s;
        const auto error = CurveFile::loadCurveFile(file, s, curve, nbCurves);
        if (error.isNotEmpty() && std::memcmp(&before.userCurves, &s.userCurves, sizeof(s.userCurves)) != 0)
            __builtin_trap();
        if (error.isEmpty())
            for (const auto point : VelocityCurve::pointsFromWords(s.userCurves[curve]))
                if (point > 127)
                    __builtin_trap();
    }
};

} // namespace

QZ_FUZZ_TARGET(Harness)

#ifndef QZ_LIBFUZZER
// Deterministic driver: files of up to 200 lines of numbers, signs, spaces, text and long digit
// runs, with LF, CR LF or CR line ends.
int main(int argc, char** argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    return fuzzing::runDeterministicDriver(
        argc, argv, 3000, "curve file fuzz",
        [](std::mt19937& rng, int)
        {
            std::string text;
            const char* ends[] = {"\n", "\r\n", "\r"};
            const char* end = ends[rng() % 3];
            for (int n = (int)(rng() % 200); n > 0; --n)
            {
                switch (rng() % 6)
                {
                case 0:
                    text += "-";
                    break;
                case 1:
                    text += " ";
                    break;
                case 2:
                    text += std::string(1 + rng() % 14, '9');
                    break;
                case 3:
                    text += "abc";
                    break;
                default:
                    break;
                }
                text += std::to_string(rng() % 140) + end;
            }
            return fuzzing::withPrefix({(uint8_t)rng(), (uint8_t)rng()}, text);
        });
}
#endif
