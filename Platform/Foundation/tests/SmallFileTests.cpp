#include "Platform/Foundation/SmallFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using platform::SmallFile;

class SmallFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "small-file-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

// Only what is not there at all is missing: a link that leads nowhere (to a disk not mounted now)
// is there and failed, and a named pipe in a file's place answers at once.
TEST_F(SmallFileTest, TellsWhatIsThereFromWhatCannotBeReadWithoutWaiting) {
    std::ofstream(folder / "note", std::ios::binary) << "twelve bytes";
    EXPECT_EQ(SmallFile::read(folder / "note", 12).bytes, "twelve bytes");
    EXPECT_EQ(SmallFile::read(folder / "note", 11).state, SmallFile::State::tooLarge);
    EXPECT_EQ(SmallFile::read(folder / "none", 12).state, SmallFile::State::missing);
    EXPECT_EQ(SmallFile::read(folder / "note" / "below", 12).state, SmallFile::State::missing);

    fs::create_symlink(folder / "unmounted" / "note", folder / "dangling");
    const SmallFile dangling = SmallFile::read(folder / "dangling", 12);
    EXPECT_EQ(dangling.state, SmallFile::State::failed);
    EXPECT_EQ(dangling.error, ENOENT);

    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(SmallFile::read(folder / "pipe", 12).state, SmallFile::State::notRegular);
    EXPECT_EQ(SmallFile::read(folder, 12).state, SmallFile::State::notRegular);
}

}  // namespace
