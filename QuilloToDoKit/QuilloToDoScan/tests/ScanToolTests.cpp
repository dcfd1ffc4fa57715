#include "QuilloToDoKit/QuilloToDoModel/TodoIPCMessage.h"

#include "Platform/Foundation/Coding.h"
#include "testing/EditorWrite.h"
#include "testing/LibraryBuilder.h"
#include "testing/SmallFileSystem.h"

#include "testing/ToolRun.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

using namespace quillo;
using namespace quillo::testing;

namespace {

std::filesystem::path twoEventLibrary(const std::filesystem::path& dir) {
    LibraryBuilder library(dir, "Feature");
    auto& day1 = library.event("Day 1");
    day1.sequence("Main Edit", {.identifier = "T1"}).clip("A", 0.0, 4.0).marker("first", MarkerType::todo, 1.0);
    day1.sequence("Alt", {.identifier = "T2"});
    library.event("Empty");
    return library.finish();
}

// The to-dos of the tool's one line.
std::vector<TodoItem> printedItems(const std::string& output) {
    const auto message = decodeMessage(output.substr(0, output.find('\n')));
    const auto* list = std::get_if<TodoIPCMessage::TodoList>(&message.payload());
    return list != nullptr ? list->items : std::vector<TodoItem>();
}

std::string textOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// During a write of the editor's the tool prints the version before it, whole. Where no whole
// version can be had (no room for the private copy a hot journal is rolled back in) it still prints
// what it read, to-dos or structure, but names the event left out on stderr and exits 1.
TEST(ScanTool, SaysSoWhenAnEventCouldNotBeReadWhole) {
    TemporaryDirectory dir;
    LibraryBuilder library(dir.path(), "Cut");
    auto main = library.event("Day 1").sequence("Main", {.identifier = "T-MAIN"});
    for (int i = 0; i < 19; ++i) main.clip("Shot", 0.0, 2.0).marker("fix " + std::to_string(i), MarkerType::todo, 1.0);
    library.event("Day 2").sequence("Extra").clip("A", 0.0, 4.0).marker("extra", MarkerType::todo, 1.0);
    const auto bundle = library.finish();
    const auto errors = dir.path() / "errors";
    const std::string scan =
        std::string(QUILLOTODO_SCAN_TOOL) + " " + shellQuoted(bundle) + " 2>" + shellQuoted(errors);

    EditorWrite write(bundle / "Day 1/CurrentVersion.fcpevent", EditorWrite::kRewriteAllRows);
    const auto whole = runCommand(scan);
    EXPECT_EQ(whole.status, 0);
    EXPECT_EQ(printedItems(whole.output).size(), 20u);
    EXPECT_EQ(textOf(errors), "");

    SmallFileSystem full(SmallFileSystem::Kind::tmpfs, 1 << 20);
    if (!full.isMounted()) GTEST_SKIP() << full.error();
    full.fill(0);
    const auto partial = runCommand("TMPDIR=" + shellQuoted(full.path()) + " " + scan);
    EXPECT_EQ(partial.status, 1);
    const auto items = printedItems(partial.output);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].rawText, "extra");
    EXPECT_NE(textOf(errors).find("quillotodo-scan: Cut / Day 1: "), std::string::npos) << textOf(errors);

    const std::string listing =
        std::string(QUILLOTODO_SCAN_TOOL) + " --structure " + shellQuoted(bundle) + " 2>" + shellQuoted(errors);
    const auto structure = runCommand("TMPDIR=" + shellQuoted(full.path()) + " " + listing);
    EXPECT_EQ(structure.status, 1);
    EXPECT_EQ(platform::parseJSON(structure.output)[0]["events"].size(), 2u);
    EXPECT_NE(textOf(errors).find("quillotodo-scan: Cut / Day 1: "), std::string::npos) << textOf(errors);
    EXPECT_EQ(runCommand(listing).status, 0);
    write.commit();
}

// A scan that fails (no thread can be made: the process is at its user's process limit, which root
// is exempt from, so it runs as nobody) prints no list, says why on stderr and exits 1.
TEST(ScanTool, SaysWhyWhenTheScanFails) {
    if (std::thread::hardware_concurrency() <= 2) GTEST_SKIP() << "the scan makes no thread of its own here";
    TemporaryDirectory dir;
    std::filesystem::permissions(dir.path(),
                                 std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                                     std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
    const auto bundle = twoEventLibrary(dir.path());
    const auto errors = dir.path() / "errors";
    const std::string asNobody = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const auto run = runCommand(asNobody + "prlimit --nproc=0 -- " + QUILLOTODO_SCAN_TOOL + " " + shellQuoted(bundle) +
                                " 2>" + shellQuoted(errors));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "");
    // The first line: a leak checker's exit, which needs a thread too, may add its own.
    const std::string said = textOf(errors);
    EXPECT_EQ(said.substr(0, said.find('\n')), "quillotodo-scan: the scan failed: Resource temporarily unavailable");
}

TEST(ScanTool, PrintsTheToDosAsOneTodoListLine) {
    TemporaryDirectory dir;
    const auto bundle = twoEventLibrary(dir.path());
    const auto [output, status] = runCommand(std::string(QUILLOTODO_SCAN_TOOL) + " " + shellQuoted(bundle));
    EXPECT_EQ(status, 0);
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(output.find('\n'), output.size() - 1);  // exactly one line
    const auto message = decodeMessage(output.substr(0, output.size() - 1));
    const auto* list = std::get_if<TodoIPCMessage::TodoList>(&message.payload());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->items.size(), 1u);
    EXPECT_EQ(list->items[0].rawText, "first");
    EXPECT_EQ(list->items[0].libraryBookmarkID, "B1");
    EXPECT_EQ(list->items[0].libraryName, "Feature");
}

TEST(ScanTool, PrintsTheStructureAsJSON) {
    TemporaryDirectory dir;
    const auto bundle = twoEventLibrary(dir.path());
    // A folder without events is listed with none.
    std::filesystem::create_directory(dir.path() / "Gone.fcpbundle");
    const auto [output, status] = runCommand(std::string(QUILLOTODO_SCAN_TOOL) + " --structure " + shellQuoted(bundle) +
                                             " " + shellQuoted(dir.path() / "Gone.fcpbundle"));
    EXPECT_EQ(status, 0);
    const auto document = platform::parseJSON(output);
    ASSERT_TRUE(document.is_array());
    ASSERT_EQ(document.size(), 2u);
    EXPECT_EQ(document[0]["bookmarkID"], "B1");
    EXPECT_EQ(document[0]["name"], "Feature");
    EXPECT_EQ(document[0]["events"].size(), 2u);
    EXPECT_EQ(document[1]["bookmarkID"], "B2");
    EXPECT_EQ(document[1]["name"], "Gone");
    EXPECT_EQ(document[1]["events"], platform::JSON::array());
    for (const auto& event : document[0]["events"]) {
        EXPECT_EQ(event["libraryName"], "Feature");
        if (event["name"] == "Day 1") {
            EXPECT_EQ(event["timelines"][0], (platform::JSON{{"id", "T1"}, {"name", "Main Edit"}}));
        }
    }
}

// The demo library's list as it was recorded before the scanner was made fast: reading it through the
// collection index, straight from SQLite's buffers and on several threads must not change one byte.
// A deliberate change of the demo library or of the list's coding rewrites the recording.
TEST(ScanTool, ListsTheDemoLibraryAsRecorded) {
    TemporaryDirectory dir;
    const auto written = runCommand(std::string(QUILLOTODO_DEMO_LIBRARY_TOOL) + " " + shellQuoted(dir.path()));
    ASSERT_EQ(written.status, 0);
    const auto listed =
        runCommand(std::string(QUILLOTODO_SCAN_TOOL) + " " + shellQuoted(dir.path() / "Demo.fcpbundle"));
    ASSERT_EQ(listed.status, 0);
    std::ifstream recording(DEMO_TODOLIST_RECORDING, std::ios::binary);
    ASSERT_TRUE(recording) << DEMO_TODOLIST_RECORDING;
    std::ostringstream expected;
    expected << recording.rdbuf();
    EXPECT_EQ(listed.output, expected.str());
}
