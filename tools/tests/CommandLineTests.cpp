// Every program's command line, each program run as a process without a display: no DISPLAY,
// WAYLAND_DISPLAY or QT_QPA_PLATFORM.
#include "testing/TemporaryDirectory.h"
#include "testing/ToolRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace quillo::testing {
namespace {

struct Program {
    const char* name;
    const char* wrongCall;  // arguments it does not take: a missing or an extra operand
};

constexpr Program kPrograms[] = {
    {"QuilloToDo", "extra"},
    {"QuilloToDoFCPExtension", "extra"},
    {"quillotodo-scan", ""},
    {"quillotodo-demo-library", "one two"},
    {"fcpxml-markers", ""},
    {"fcpxml-sequences", ""},
    {"quillotodo-timecode", ""},
    {"quillotodo-serve", ""},
    {"quillotodo-watch-library", "settings.conf"},
    {"quillo-render-icon", "icon.svg 48"},
};

struct Ran {
    std::string out;
    std::string err;
    int status = -1;
};

class CommandLine : public ::testing::Test {
protected:
    // Runs PROGRAM ARGUMENTS in the scratch folder. `timeout` ends a program that would run on:
    // status 124.
    Ran run(const std::string& program, const std::string& arguments, const std::string& environment = {}) {
        const auto errors = scratch_.path() / "stderr";
        const ToolRun result = runCommand(
            "cd " + shellQuoted(scratch_.path()) + " && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
            environment + " timeout 30 " + shellQuoted(std::filesystem::path(QUILLO_BIN_DIR) / program) + " " +
            arguments + " 2>" + shellQuoted(errors));
        std::ifstream file(errors);
        std::ostringstream text;
        text << file.rdbuf();
        return {result.output, text.str(), result.status};
    }

    TemporaryDirectory scratch_;
};

TEST_F(CommandLine, EveryProgramPrintsItsHelpAndVersionAndDoesNothingElse) {
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.name);
        for (const char* help : {"--help", "-h"}) {
            const Ran helped = run(program.name, help);
            EXPECT_EQ(helped.status, 0);
            EXPECT_NE(helped.out.find(std::string("sage: ") + program.name), std::string::npos) << helped.out;
            EXPECT_NE(helped.out.find("--version"), std::string::npos) << helped.out;
            EXPECT_EQ(helped.err, "");
        }
        const Ran version = run(program.name, "--version");
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, std::string(program.name) + " " + QUILLO_VERSION + "\n");
        EXPECT_EQ(version.err, "");
    }
    // Nothing was written where they ran (the demo library's FOLDER once became "./--help/").
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch_.path()), {}), 1);  // stderr
}

TEST_F(CommandLine, AWrongOptionOrArgumentExits2SayingWhatIsWrong) {
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.name);
        const Ran bogus = run(program.name, "--bogus");
        EXPECT_EQ(bogus.status, 2);
        EXPECT_EQ(bogus.out, "");
        EXPECT_NE(bogus.err.find("bogus"), std::string::npos) << bogus.err;
        EXPECT_NE(bogus.err.find(std::string("Try '") + program.name + " --help'"), std::string::npos) << bogus.err;

        const Ran wrong = run(program.name, program.wrongCall);
        EXPECT_EQ(wrong.status, 2);
        EXPECT_EQ(wrong.out, "");
        EXPECT_EQ(wrong.err.rfind(std::string(program.name) + ": ", 0), 0u) << wrong.err;
    }
    // A tool's usage comes with its error.
    EXPECT_NE(run("quillotodo-demo-library", "").err.find("usage: quillotodo-demo-library FOLDER\n"),
              std::string::npos);
    EXPECT_NE(run("QuilloToDo", "--screenshot").err.find("Missing value after '--screenshot'"), std::string::npos);
}

TEST_F(CommandLine, ABundleOrFileThatIsNotThereIsAWrongArgument) {
    for (const char* call : {"quillotodo-scan /nonexistent", "quillotodo-scan --structure /nonexistent",
                             "quillotodo-serve /nonexistent", "fcpxml-markers /nonexistent",
                             "fcpxml-sequences /nonexistent", "quillotodo-watch-library s.conf /nonexistent"}) {
        SCOPED_TRACE(call);
        const std::string text(call);
        const auto space = text.find(' ');
        const Ran ran = run(text.substr(0, space), text.substr(space + 1));
        EXPECT_EQ(ran.status, 2);
        EXPECT_EQ(ran.out, "");
        EXPECT_NE(ran.err.find("no such file or folder: /nonexistent\n"), std::string::npos) << ran.err;
    }
}

// Qt's own options (here -platform and -reverse) reach the application object, which takes them.
TEST_F(CommandLine, QuilloToDoLetsQtsOwnOptionsThrough) {
    const auto folder = shellQuoted(scratch_.path());
    ASSERT_EQ(run("quillotodo-demo-library", "library").status, 0);
    ASSERT_EQ(run("quillotodo-watch-library", "config/QuilloToDo/QuilloToDo.conf library/Demo.fcpbundle").status, 0);
    std::filesystem::create_directory(scratch_.path() / "runtime");
    std::filesystem::permissions(scratch_.path() / "runtime", std::filesystem::perms::owner_all);
    const Ran shot =
        run("QuilloToDo", "-platform offscreen -reverse --screenshot window.png",
            "XDG_CONFIG_HOME=" + folder + "/config XDG_DATA_HOME=" + folder + "/data XDG_RUNTIME_DIR=" + folder +
                "/runtime DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent "
                "QUILLOTODO_UPDATE_FEED_URL=http://127.0.0.1:9/feed.xml");
    EXPECT_EQ(shot.status, 0) << shot.err;
    EXPECT_EQ(shot.out, "window.png\n");
    EXPECT_TRUE(std::filesystem::is_regular_file(scratch_.path() / "window.png"));
}

}  // namespace
}  // namespace quillo::testing
