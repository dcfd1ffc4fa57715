#include "Platform/Bookmark/Bookmark.h"

#include "testing/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using quillo::testing::TemporaryDirectory;

TEST(Bookmark, NamesThePathItWasMadeForAlsoOnceItIsGone) {
    TemporaryDirectory dir;
    // A name that is not UTF-8 is the file system's as much as any other.
    for (const char* name : {"Über Cut ✂.fcpbundle", "Caf\xe9.fcpbundle"}) {
        const fs::path bundle = dir.path() / name;
        fs::create_directory(bundle);
        const auto data = platform::Bookmark::create(bundle);
        ASSERT_TRUE(data);
        fs::remove(bundle);
        EXPECT_EQ(platform::Bookmark::pathOf(*data), bundle);
        EXPECT_FALSE(platform::Bookmark::create(bundle));
    }
    EXPECT_FALSE(platform::Bookmark::create("relative/Cut.fcpbundle"));
}

TEST(Bookmark, MalformedBlobsNameNothing) {
    TemporaryDirectory dir;
    const auto data = *platform::Bookmark::create(dir.path());
    ASSERT_TRUE(platform::Bookmark::pathOf(data));

    EXPECT_FALSE(platform::Bookmark::pathOf(QByteArray()));
    EXPECT_FALSE(platform::Bookmark::pathOf(data.left(data.size() - 1)));  // path cut short
    EXPECT_FALSE(platform::Bookmark::pathOf(data + "/"));                  // bytes after the path
    EXPECT_FALSE(platform::Bookmark::pathOf(data.left(20)));               // header cut short
    QByteArray otherVersion = data;
    otherVersion[5] = 2;
    EXPECT_FALSE(platform::Bookmark::pathOf(otherVersion));
    QByteArray otherMagic = data;
    otherMagic[0] = 'X';
    EXPECT_FALSE(platform::Bookmark::pathOf(otherMagic));
    QByteArray relative = data;
    relative[26] = 'x';  // the path's leading slash
    EXPECT_FALSE(platform::Bookmark::pathOf(relative));
    QByteArray hugeLength = data;
    hugeLength[22] = static_cast<char>(0xFF);
    EXPECT_FALSE(platform::Bookmark::pathOf(hugeLength));
}

TEST(Bookmark, AccessNeedsAReadableDirectory) {
    TemporaryDirectory dir;
    EXPECT_TRUE(platform::Bookmark::startAccessing(dir.path()));
    const fs::path file = dir.path() / "CurrentVersion.fcpevent";
    std::ofstream(file) << "x";
    EXPECT_FALSE(platform::Bookmark::startAccessing(file));
    EXPECT_FALSE(platform::Bookmark::startAccessing(dir.path() / "missing"));
}
