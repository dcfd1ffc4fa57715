#include "BrimlockCore/Database/StoreSnapshot.h"

#include "BrimlockCore/Database/FCPDatabaseConnection.h"
#include "testing/EditorWrite.h"
#include "testing/LibraryBuilder.h"

#include <gtest/gtest.h>

using namespace brimlock;
using namespace quillo::testing;
namespace fs = std::filesystem;

namespace {

std::int64_t rows(const fs::path& database) {
    FCPDatabaseConnection db(database.string());
    return std::get<std::int64_t>(db.query("SELECT count(*) AS n FROM ZCOLLECTION").at(0).at("n"));
}

}  // namespace

// Beside a hot journal the store is read from a copy that only this user can reach, rolled back
// there, and gone with the snapshot; without one, from the file itself.
TEST(StoreSnapshot, ACopyToRollBackIsPrivateAndGoesWithTheSnapshot) {
    TemporaryDirectory dir;
    LibraryBuilder library(dir.path(), "Snapshots");
    library.event("Day 1").sequence("Cut").clip("A", 0.0, 4.0).marker("one", MarkerType::todo, 1.0);
    const fs::path database = library.finish() / "Day 1/CurrentVersion.fcpevent";
    const std::int64_t committed = rows(database);
    {
        const auto itself = StoreSnapshot::take(database);
        ASSERT_TRUE(itself);
        EXPECT_FALSE(itself->isCopy());
        EXPECT_EQ(itself->path(), database);
        EXPECT_TRUE(itself->readWhole());
    }

    EditorWrite(database, "DELETE FROM ZCOLLECTION").crash();
    ASSERT_TRUE(StoreVersion::of(database)->beingWritten);
    fs::path folder;
    {
        const auto snapshot = StoreSnapshot::take(database);
        ASSERT_TRUE(snapshot);
        ASSERT_TRUE(snapshot->isCopy());
        folder = snapshot->path().parent_path();
        EXPECT_NE(folder, database.parent_path());
        EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
        for (const auto& file : fs::directory_iterator(folder))
            EXPECT_EQ(file.status().permissions(), fs::perms::owner_read | fs::perms::owner_write) << file.path();
        EXPECT_EQ(rows(snapshot->path()), committed);
        EXPECT_TRUE(snapshot->readWhole());
    }
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(StoreVersion::of(database)->beingWritten);  // the library's journal stays as it was
}
