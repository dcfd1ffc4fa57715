// Converts between frame counts and timecode labels at one of the timeline rates:
//   quillotodo-timecode RATE FRAMES...               one label per frame count
//   quillotodo-timecode --to-frames RATE TEXT...     one frame count (or "none") per label
// RATE is a rate's case name: fps23_976, fps24, fps25, fps29_97df, fps29_97ndf, ... fps60.

#include "BrimlockCore/Timecode/FrameRate.h"
#include "BrimlockCore/Timecode/TimecodeCalculator.h"
#include "Platform/Foundation/IntegerText.h"

#include "tools/ToolCommandLine.h"

#include <iostream>
#include <optional>
#include <string_view>

namespace {

const quillo::tools::ToolSpec kTool{
    .name = "quillotodo-timecode",
    .synopsis = "RATE FRAMES...\n--to-frames RATE TEXT...",
    .about =
        "Prints the timecode label of each frame count at RATE, or with --to-frames the frame count of each\n"
        "label (\"none\" for one that is not a timecode). RATE is a rate's case name: fps23_976, fps24, fps25,\n"
        "fps29_97df, fps29_97ndf, ... fps60.",
    .options = {{"to-frames", "convert timecode labels to frame counts"}},
    .minOperands = 1,
};

std::optional<brimlock::FrameRate> rateNamed(std::string_view name) {
    for (const auto& row : brimlock::kFrameRateTable) {
        if (row.caseName == name) return row.rate;
    }
    return std::nullopt;
}

// Frame counts are written bare or with "-": a "+" is refused, unlike in timecodes.
std::optional<std::int64_t> frameCount(std::string_view text) {
    if (text.starts_with('+')) return std::nullopt;
    return platform::parseDecimalInteger<std::int64_t>(text);
}

}  // namespace

int main(int argc, char** argv) {
    const auto arguments = quillo::tools::readToolArguments(kTool, argc, argv);
    const bool toFrames = arguments.isSet("to-frames");
    const auto rate = rateNamed(arguments.operands.front());
    if (!rate) quillo::tools::usageError(kTool, "unknown rate " + arguments.operands.front());
    for (auto value = arguments.operands.begin() + 1; value != arguments.operands.end(); ++value) {
        if (toFrames) {
            const auto frames = brimlock::TimecodeCalculator::timecodeToFrames(*value, *rate);
            if (frames) {
                std::cout << *frames << '\n';
            } else {
                std::cout << "none\n";
            }
            continue;
        }
        const auto frames = frameCount(*value);
        if (!frames) quillo::tools::usageError(kTool, "not a frame count: " + *value);
        std::cout << brimlock::TimecodeCalculator::framesToTimecode(*frames, *rate) << '\n';
    }
    return 0;
}
