// Parsing a full-size firmware file (512000 bytes as 16-byte records, CRLF, about 1.44 MB of
// text) in-process, beside the whole process of GNU objcopy converting the same file.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include "firmware/core/HexFileParser.h"
#include "support/HexFixtures.h"

// Passed to posix_spawn so objcopy runs with this process's environment.
extern char** environ;

namespace
{
// Builds the firmware text once and writes it to a temporary .hex file. The destructor deletes
// that file and the .bin that objcopy writes beside it, even if objcopy never ran.
struct FullSizeHexFile
{
    FullSizeHexFile()
    {
        text = HexFixtures::wholeWindowImage(6, 16, "\r\n");
        file.replaceWithData(text.data(), text.size());
    }
    ~FullSizeHexFile()
    {
        file.deleteFile();
        file.withFileExtension(".bin").deleteFile();
    }
    std::string text;
    juce::File file = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getNonexistentChildFile("qz-bench-firmware", ".hex", false);
};

// The function-local static is built on first use, which each benchmark triggers before its timed
// loop, so generating and writing the text is never timed. It is destroyed at program exit, which
// removes the temporary files.
const FullSizeHexFile& fullSizeFile()
{
    static const FullSizeHexFile f;
    return f;
}

// Bytes processed are iterations times the hex text length, for all three benchmarks, so their
// rates compare on the same input size.
void setCounters(benchmark::State& state)
{
    state.SetBytesProcessed(state.iterations() * (int64_t)fullSizeFile().text.size());
    state.counters["text_bytes"] = (double)fullSizeFile().text.size();
}

// Both passes over the chosen file, from opening it to the loaded image.
void parseChosenFile(benchmark::State& state)
{
    // One image and context serve every iteration. Each iteration builds a fresh parser over them,
    // so each parse writes over what the previous one loaded.
    FirmwareImage image;
    HexFixtures::FakeContext context(image, 6);
    const auto path = fullSizeFile().file.getFullPathName();
    for (auto _ : state)
    {
        HexFileParser parser(image, context);
        // A non-empty returned string is taken as failure. The size check also catches a parse
        // that reports nothing but loads less than the full 512000 bytes.
        if (parser.parseFirmwareFromHexFile(path).isNotEmpty() || image.fwSize != 512000)
        {
            state.SkipWithError("the file did not parse");
            break;
        }
    }
    setCounters(state);
}

void parseDownloadedText(benchmark::State& state)
{
    FirmwareImage image;
    HexFixtures::FakeContext context(image, 6);
    // The text is converted to a juce::String outside the loop, so the conversion is not timed.
    const juce::String text(fullSizeFile().text);
    for (auto _ : state)
    {
        HexFileParser parser(image, context);
        if (parser.parseFirmwareFromHexString(text).isNotEmpty())
        {
            state.SkipWithError("the text did not parse");
            break;
        }
    }
    setCounters(state);
}

// Start to exit of `objcopy -I ihex -O binary` on the same file.
void objcopyWholeProcess(benchmark::State& state)
{
    const auto objcopy = HexFixtures::findProgram("objcopy");
    if (!objcopy.existsAsFile())
    {
        state.SkipWithError("objcopy (GNU binutils) is not on PATH");
        return;
    }
    const std::string program = objcopy.getFullPathName().toStdString();
    const std::string in = fullSizeFile().file.getFullPathName().toStdString();
    const std::string out = fullSizeFile().file.withFileExtension(".bin").getFullPathName().toStdString();
    // argv points into the strings that args owns, so args must outlive argv. posix_spawn needs
    // the trailing nullptr.
    std::vector<std::string> args = {program, "-I", "ihex", "-O", "binary", in, out};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto _ : state)
    {
        pid_t pid = 0;
        int status = 0;
        // Each iteration spawns objcopy and waits for it to exit. A failed spawn, a waitpid that
        // does not return this child, or an abnormal or non-zero exit ends the run with an error.
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            state.SkipWithError("objcopy failed");
            break;
        }
    }
    setCounters(state);
}

// Registration happens during static initialisation. Nothing reads the array afterwards. Real time
// is used because objcopy's work runs in a child process, outside this process's CPU time; the
// in-process passes use the same clock so the three compare.
[[maybe_unused]] benchmark::internal::Benchmark* const registered[] = {
    benchmark::RegisterBenchmark("HexParse/ChosenFile_512000B_16BRecords_InProcess", parseChosenFile)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime(),
    benchmark::RegisterBenchmark("HexParse/DownloadedText_512000B_16BRecords_InProcess", parseDownloadedText)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime(),
    benchmark::RegisterBenchmark("HexParse/Objcopy_IhexToBinary_SameFile_WholeProcess", objcopyWholeProcess)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime(),
};
} // namespace
