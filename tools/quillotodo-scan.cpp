// Prints what the scanners make of library bundles, as JSON on stdout.
//   quillotodo-scan BUNDLE...               the to-dos, as one line: the todoList message
//   quillotodo-scan --structure BUNDLE...   the sidebar structure of the bundles
// Each bundle is a watched library named after the bundle (without extension), with the bookmark ids
// "B1", "B2", ... in argument order. Exits 1, saying why on stderr, when what it printed is not
// all: an event could not be read whole, or the scan failed.

#include "Platform/Foundation/Coding.h"
#include "QuilloToDoKit/QuilloToDoModel/TodoIPCMessage.h"
#include "QuilloToDoKit/QuilloToDoScan/LibraryStructure.h"
#include "QuilloToDoKit/QuilloToDoScan/TodoScanner.h"

#include "tools/LibraryOperands.h"
#include "tools/ToolCommandLine.h"

#include <exception>
#include <iostream>
#include <vector>

namespace {

const quillo::tools::ToolSpec kTool{
    .name = "quillotodo-scan",
    .synopsis = "[--structure] BUNDLE...",
    .about =
        "Prints the to-dos of library bundles as one todoList message, or their sidebar structure, as JSON.\n"
        "Each bundle is a watched library named after it, with the bookmark ids B1, B2, ... in order.\n"
        "Exits 1, saying why on stderr, when an event could not be read whole (its to-dos or timelines are\n"
        "missing) or the scan failed.",
    .options = {{"structure", "print the sidebar structure of the bundles instead"}},
    .minOperands = 1,
};

platform::JSON structureJSON(const std::vector<quillo::SidebarLibrary>& libraries) {
    platform::JSON out = platform::JSON::array();
    for (const auto& library : libraries) {
        platform::JSON events = platform::JSON::array();
        for (const auto& event : library.events) {
            platform::JSON timelines = platform::JSON::array();
            for (const auto& timeline : event.timelines)
                timelines.push_back({{"id", timeline.id}, {"name", timeline.name}});
            events.push_back({{"libraryName", event.libraryName}, {"name", event.name}, {"timelines", timelines}});
        }
        out.push_back({{"bookmarkID", library.bookmarkID}, {"name", library.name}, {"events", events}});
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const auto arguments = quillo::tools::readToolArguments(kTool, argc, argv);
    const auto sources = quillo::tools::librarySources(kTool, arguments.operands);
    const bool structure = arguments.isSet("structure");
    std::vector<quillo::EventNotReadWhole> notReadWhole;
    try {
        if (structure) {
            const auto libraries = quillo::LibraryStructureScanner::structure(sources, {}, &notReadWhole);
            std::cout << platform::serializeJSON(structureJSON(libraries)) << '\n';
        } else {
            quillo::TodoScanner scanner;
            const auto items = scanner.scan(sources, {}, &notReadWhole);
            std::cout << quillo::encodeMessage(quillo::TodoIPCMessage::todoList(items)) << '\n';
        }
    } catch (const std::exception& failure) {
        std::cerr << kTool.name << ": the scan failed: " << failure.what() << '\n';
        return 1;
    }
    // What was printed lacks these events' to-dos or timelines: it is not whole.
    for (const auto& event : notReadWhole) {
        std::cerr << kTool.name << ": " << event.libraryName << " / " << event.eventName
                  << ": no whole version of the event could be read (" << event.reason << "); its "
                  << (structure ? "timelines" : "to-dos") << " are missing\n";
    }
    return notReadWhole.empty() ? 0 : 1;
}
