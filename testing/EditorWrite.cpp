#include "testing/EditorWrite.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace quillo::testing {

const std::string EditorWrite::kRewriteAllRows = [] {
    std::string sql;
    for (const char* table : {"ZCOLLECTIONMD", "ZCOLLECTION", "Z_3CHILDCOLLECTIONS"}) {
        const std::string name(table);
        sql += "CREATE TEMP TABLE moved_" + name + " AS SELECT * FROM " + name + "; DELETE FROM " + name +
               "; INSERT INTO " + name + " SELECT * FROM temp.moved_" + name + " ORDER BY rowid DESC; ";
    }
    return sql;
}();

EditorWrite::EditorWrite(const std::filesystem::path& database, const std::string& sql) {
    int input[2];
    int output[2];
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0)
        throw std::runtime_error("event-store-writer: no pipes");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    const std::string program = QUILLO_EVENT_STORE_WRITER;
    std::string path = database.string();
    std::string statements = sql;
    char* arguments[] = {const_cast<char*>(program.c_str()), path.data(), statements.data(), nullptr};
    const int spawned = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    toWriter_ = input[1];
    fromWriter_ = output[0];
    if (spawned != 0) pid_ = -1;
    if (pid_ < 0 || readLine() != "holding") {
        end();
        throw std::runtime_error("event-store-writer did not hold its transaction on " + path);
    }
}

EditorWrite::~EditorWrite() { crash(); }

std::string EditorWrite::readLine() {
    std::string line;
    char c = 0;
    while (::read(fromWriter_, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

void EditorWrite::commit() {
    if (pid_ < 0) return;
    const bool sent = ::write(toWriter_, "commit\n", 7) == 7;
    const bool committed = sent && readLine() == "committed";
    end();
    if (!committed) throw std::runtime_error("event-store-writer did not commit");
}

void EditorWrite::crash() {
    if (pid_ >= 0) ::kill(pid_, SIGKILL);
    end();
}

void EditorWrite::end() {
    if (toWriter_ >= 0) ::close(toWriter_);
    if (fromWriter_ >= 0) ::close(fromWriter_);
    toWriter_ = fromWriter_ = -1;
    if (pid_ >= 0) ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

}  // namespace quillo::testing
