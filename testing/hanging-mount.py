#!/usr/bin/python3
"""A pass-through FUSE mount that can stop answering, as a network share does.

    hanging-mount.py SOURCE MOUNTPOINT [--hang-while PATH] [--delay SECONDS] [--metadata-delay SECONDS]

Mirrors SOURCE read-only at MOUNTPOINT and stays in the foreground, caching nothing in the kernel.
While the file PATH exists, every call on the mount waits without an answer; once it is removed the
waiting calls go on. --delay makes every read wait that long, a share that is slow but alive; --metadata-delay does
the same for every look at a name (its attributes, a folder's entries, a link, access).
Ending it (SIGTERM, SIGINT) unmounts, and the calls still waiting fail; after SIGKILL,
`fusermount -u -z MOUNTPOINT` clears the mount. Prints "mounted" on stdout once the mount is in the
mount table, so a caller can wait for that line.

Needs Debian's python3-fusepy (the python3 on PATH may lack Debian's modules) and /dev/fuse.
"""
import argparse
import errno
import os
import sys
import threading

import fusepy as fuse


class Mirror(fuse.Operations):
    def __init__(self, source, hang_while, delay, metadata_delay):
        self.source = source
        self.hang_while = hang_while
        self.delay = delay
        self.metadata_delay = metadata_delay

    def _path(self, path):
        return os.path.join(self.source, path.lstrip("/"))

    def __call__(self, op, *args):
        while self.hang_while and os.path.exists(self.hang_while):
            threading.Event().wait(0.05)
        if not hasattr(self, op):
            raise fuse.FuseOSError(errno.ENOSYS)
        if self.metadata_delay and op in ("access", "getattr", "readdir", "readlink"):
            threading.Event().wait(self.metadata_delay)
        return getattr(self, op)(*args)

    def access(self, path, mode):
        if not os.access(self._path(path), mode):
            raise fuse.FuseOSError(errno.EACCES)

    def getattr(self, path, fh=None):
        try:
            st = os.lstat(self._path(path))
        except OSError as error:
            raise fuse.FuseOSError(error.errno)
        return {key: getattr(st, key) for key in (
            "st_atime", "st_ctime", "st_mtime", "st_gid", "st_mode", "st_nlink", "st_size", "st_uid")}

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._path(path))

    def readlink(self, path):
        return os.readlink(self._path(path))

    def statfs(self, path):
        st = os.statvfs(self._path(path))
        return {key: getattr(st, key) for key in (
            "f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail", "f_ffree", "f_files", "f_flag",
            "f_frsize", "f_namemax")}

    def open(self, path, flags):
        if flags & (os.O_WRONLY | os.O_RDWR):
            raise fuse.FuseOSError(errno.EROFS)
        return os.open(self._path(path), flags)

    def read(self, path, size, offset, fh):
        if self.delay:
            threading.Event().wait(self.delay)
        return os.pread(fh, size, offset)

    def release(self, path, fh):
        os.close(fh)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("source")
    parser.add_argument("mountpoint")
    parser.add_argument("--hang-while", default="")
    parser.add_argument("--delay", type=float, default=0.0)
    parser.add_argument("--metadata-delay", type=float, default=0.0)
    options = parser.parse_args()
    options.mountpoint = os.path.realpath(options.mountpoint)

    def announce():
        # Only the mount table: a look at the mount itself would wait while it hangs.
        for _ in range(200):
            with open("/proc/self/mounts") as mounts:
                if any(line.split()[1] == options.mountpoint for line in mounts):
                    print("mounted", flush=True)
                    return
            threading.Event().wait(0.05)
        print("not mounted", file=sys.stderr, flush=True)
        os._exit(1)

    threading.Thread(target=announce, daemon=True).start()
    hang_while = os.path.abspath(options.hang_while) if options.hang_while else ""
    fuse.FUSE(Mirror(os.path.realpath(options.source), hang_while, options.delay, options.metadata_delay), options.mountpoint,
              foreground=True, ro=True, allow_other=True, default_permissions=True, direct_io=True,
              attr_timeout=0, entry_timeout=0, negative_timeout=0)


if __name__ == "__main__":
    main()
