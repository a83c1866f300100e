/*
 * Deletes a file or a whole folder tree, descending through directory descriptors with links never
 * followed, so a link inside the tree is removed as a link and its target stays.
 */
#include "platform/DirectoryTree.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/Files.h"
#include "platform/LastError.h"

namespace platform {

namespace {

// Empties the open folder `dir` (the descriptor stays the caller's). False when anything stayed.
bool EmptyFolderAt(int dir) {
    // fdopendir takes over the descriptor it is given and closedir closes it, so a duplicate is
    // listed and the caller's dir stays open.
    int listing = dup(dir);
    if (listing < 0)
        return false;
    DIR* stream = fdopendir(listing);
    if (!stream) {
        close(listing);
        return false;
    }
    // Names are collected first and the stream closed before anything is deleted, so no removal
    // runs while the directory is still being read.
    std::vector<std::string> names;
    while (dirent* entry = readdir(stream)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    closedir(stream);

    bool ok = true;
    for (const std::string& name : names) {
        struct stat st {};
        if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // An entry already gone counts as removed; any other failure makes the result false,
            // but the remaining entries are still tried.
            ok = ok && errno == ENOENT;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            // O_NOFOLLOW: a folder replaced by a link since fstatat fails here instead of being
            // entered.
            int child = openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) {
                ok = false;
                continue;
            }
            bool emptied = EmptyFolderAt(child);
            close(child);
            if (!emptied || unlinkat(dir, name.c_str(), AT_REMOVEDIR) != 0)
                ok = false;
        } else if (unlinkat(dir, name.c_str(), 0) != 0 && errno != ENOENT) {
            ok = false;
        }
    }
    return ok;
}

} // namespace

bool DeleteDirectoryTree(std::string_view path) {
    std::string p = NativePath(path);
    struct stat st {};
    if (lstat(p.c_str(), &st) != 0)
        return errno == ENOENT || (SetLastError(ErrorFromErrno(errno)), false);
    if (!S_ISDIR(st.st_mode)) {
        if (unlink(p.c_str()) == 0)
            return true;
        SetLastError(ErrorFromErrno(errno));
        return false;
    }
    int dir = open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) {
        SetLastError(ErrorFromErrno(errno));
        return false;
    }
    bool emptied = EmptyFolderAt(dir);
    // errno is saved first, because close could overwrite it.
    int err = errno;
    close(dir);
    if (!emptied) {
        SetLastError(ErrorFromErrno(err));
        return false;
    }
    if (rmdir(p.c_str()) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return false;
    }
    return true;
}

} // namespace platform
