#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace quillo::testing {

// The editor writing an event database, in a process of its own (event-store-writer): `sql` runs
// in one transaction whose changed pages are already in the file, beside a hot journal, until
// commit() or crash().
class EditorWrite {
public:
    // Returns once the changes are in the file. Throws std::runtime_error when the writer fails.
    EditorWrite(const std::filesystem::path& database, const std::string& sql);
    ~EditorWrite();  // crashes unless ended
    EditorWrite(const EditorWrite&) = delete;
    EditorWrite& operator=(const EditorWrite&) = delete;

    // Commits: the database holds the new version, and the journal is gone.
    void commit();
    // Kills the writer mid-transaction: the torn database stays beside its hot journal.
    void crash();

    // Moves every row of the three tables a reader walks to other places in the file: the same
    // store once committed, a torn one to a reader of the file before.
    static const std::string kRewriteAllRows;

private:
    std::string readLine();
    void end();

    pid_t pid_ = -1;
    int toWriter_ = -1;
    int fromWriter_ = -1;
};

}  // namespace quillo::testing
