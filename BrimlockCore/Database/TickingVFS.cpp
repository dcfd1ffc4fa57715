#include "BrimlockCore/Database/TickingVFS.h"

#include "BrimlockCore/Database/ReadTicks.h"

#include <sqlite3.h>

#include <sys/stat.h>

#include <cstring>

namespace brimlock {

namespace {

constexpr char kName[] = "quillo-ticking";

// The default VFS's file, placed right after this header, which SQLite allocates with it.
struct TickingFile {
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<TickingFile*>(file)->real; }

int tickingRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    const int result = real(file)->pMethods->xRead(real(file), buffer, amount, offset);
    ReadTicks::tick();
    return result;
}

// Every other call goes straight to the default VFS's file.
int close(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
int write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    return real(f)->pMethods->xWrite(real(f), b, n, o);
}
int truncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
int sync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
int fileSize(sqlite3_file* f, sqlite3_int64* size) {
    const int result = real(f)->pMethods->xFileSize(real(f), size);
    ReadTicks::tick();
    return result;
}
int lock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
int unlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int checkReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int fileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int sectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int deviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
// The calls of later versions of the methods, where the default VFS's file has them.
bool has(sqlite3_file* f, int version) { return real(f)->pMethods->iVersion >= version; }
int shmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return has(f, 2) ? real(f)->pMethods->xShmMap(real(f), region, size, extend, out) : SQLITE_IOERR;
}
int shmLock(sqlite3_file* f, int offset, int n, int flags) {
    return has(f, 2) ? real(f)->pMethods->xShmLock(real(f), offset, n, flags) : SQLITE_IOERR;
}
void shmBarrier(sqlite3_file* f) {
    if (has(f, 2)) real(f)->pMethods->xShmBarrier(real(f));
}
int shmUnmap(sqlite3_file* f, int deleteFlag) {
    return has(f, 2) ? real(f)->pMethods->xShmUnmap(real(f), deleteFlag) : SQLITE_OK;
}
int fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    if (has(f, 3)) return real(f)->pMethods->xFetch(real(f), offset, amount, out);
    *out = nullptr;  // read instead
    return SQLITE_OK;
}
int unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
    return has(f, 3) ? real(f)->pMethods->xUnfetch(real(f), offset, page) : SQLITE_OK;
}

const sqlite3_io_methods kMethods = {
    3,
    close,
    tickingRead,
    write,
    truncate,
    sync,
    fileSize,
    lock,
    unlock,
    checkReservedLock,
    fileControl,
    sectorSize,
    deviceCharacteristics,
    shmMap,
    shmLock,
    shmBarrier,
    shmUnmap,
    fetch,
    unfetch,
};

sqlite3_vfs* defaultVFS = nullptr;

int tickingOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* ticking = reinterpret_cast<TickingFile*>(file);
    ticking->real = reinterpret_cast<sqlite3_file*>(ticking + 1);
    const int result = defaultVFS->xOpen(defaultVFS, name, ticking->real, flags, outFlags);
    ReadTicks::tick();
    // SQLite closes a file only when it has methods.
    ticking->base.pMethods = ticking->real->pMethods != nullptr ? &kMethods : nullptr;
    return result;
}

int tickingAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    const int result = defaultVFS->xAccess(defaultVFS, name, flags, out);
    ReadTicks::tick();
    return result;
}

// An absolute name as it is, unless it is itself a link: the default VFS follows every link of it,
// folder by folder, so that a writer's journal lies beside the real file, and then opens it without
// following a link. On a share that answers each look slowly that is one long call; the library
// reader's connections write no journal, and only the name's last part must not be a link.
int tickingFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    const auto length = std::strlen(name);
    struct stat status {};
    const bool plain = name[0] == '/' && length < static_cast<std::size_t>(size) && ::lstat(name, &status) == 0 &&
                       !S_ISLNK(status.st_mode);
    ReadTicks::tick();
    if (!plain) {
        const int result = defaultVFS->xFullPathname(defaultVFS, name, size, out);
        ReadTicks::tick();
        return result;
    }
    std::memcpy(out, name, length + 1);
    return SQLITE_OK;
}

sqlite3_vfs* registered() {
    // SQLite's memory statistics take one process-wide lock around every allocation, which serialises
    // events read in parallel, and nothing reads them. The switch only works before SQLite starts,
    // which finding a VFS does; if something else started it first, the call changes nothing.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    defaultVFS = sqlite3_vfs_find(nullptr);
    if (defaultVFS == nullptr || defaultVFS->iVersion < 1) return nullptr;
    // The default VFS's own calls but those that look at names: they take the VFS only for what is
    // copied with it.
    static sqlite3_vfs vfs = *defaultVFS;
    vfs.szOsFile = static_cast<int>(sizeof(TickingFile)) + defaultVFS->szOsFile;
    vfs.zName = kName;
    vfs.pNext = nullptr;
    vfs.xOpen = tickingOpen;
    vfs.xAccess = tickingAccess;
    vfs.xFullPathname = tickingFullPathname;
    return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? &vfs : nullptr;
}

}  // namespace

const char* tickingVFS() {
    static sqlite3_vfs* const vfs = registered();
    return vfs != nullptr ? kName : nullptr;
}

}  // namespace brimlock
