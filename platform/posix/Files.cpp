/*
 * Implements the platform file calls over POSIX: each path is first turned to forward slashes, and
 * failures store a code through SetLastError, mostly one derived from errno by Fail. Attributes
 * are reduced to directory, normal or read-only. Whole-file writes go through a temporary file and
 * a rename, while appends use a single write call.
 */
#include "platform/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/LastError.h"

namespace platform {

std::string NativePath(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

namespace {
// Records errno as the last error and returns false, so callers can write ok || Fail().
bool Fail() {
    SetLastError(ErrorFromErrno(errno));
    return false;
}
} // namespace

uint32_t GetFileAttributes(std::string_view path) {
    struct stat st {};
    if (stat(NativePath(path).c_str(), &st) != 0) {
        Fail();
        return INVALID_FILE_ATTRIBUTES;
    }
    if (S_ISDIR(st.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY;
    uint32_t attrs = FILE_ATTRIBUTE_NORMAL;
    // Read-only means no write bit for owner, group or others; a directory is reported only as a
    // directory, whatever its bits.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        attrs = FILE_ATTRIBUTE_READONLY;
    return attrs;
}

bool PathExists(std::string_view path) {
    return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

bool IsDirectory(std::string_view path) {
    uint32_t a = GetFileAttributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<uint64_t> GetFileSize(std::string_view path) {
    struct stat st {};
    // Only regular files have a size here; a folder gives nullopt.
    if (stat(NativePath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        Fail();
        return std::nullopt;
    }
    return static_cast<uint64_t>(st.st_size);
}

bool CreateDirectory(std::string_view path) {
    return mkdir(NativePath(path).c_str(), 0755) == 0 || Fail();
}

bool RemoveDirectory(std::string_view path) {
    return rmdir(NativePath(path).c_str()) == 0 || Fail();
}

bool DeleteFile(std::string_view path) {
    std::string p = NativePath(path);
    struct stat st {};
    // lstat, not stat: a link to a folder is unlinked as a link, while a real folder is refused
    // with ERROR_ACCESS_DENIED.
    if (lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return unlink(p.c_str()) == 0 || Fail();
}

bool CopyFile(std::string_view from, std::string_view to, bool failIfExists) {
    int in = open(NativePath(from).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return Fail();
    // The copy keeps the source's permission bits, so a copied program can still be started.
    struct stat st {};
    // Only the rwx bits of owner, group and others are copied; if fstat fails, the copy gets 0644.
    mode_t mode = fstat(in, &st) == 0 ? (st.st_mode & 0777) : 0644;
    // O_EXCL makes the open fail when the target exists; otherwise an existing target is
    // truncated. The mode applies only to a newly created file.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
    int out = open(NativePath(to).c_str(), flags, mode);
    if (out < 0) {
        int err = errno;
        close(in);
        // close may change errno, so the open error is put back before Fail reads it.
        errno = err;
        return Fail();
    }
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = Fail();
            break;
        }
        // write may take fewer bytes than asked; the loop resumes from done until the whole chunk
        // is out.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                ok = Fail();
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    close(in);
    // A failed close of the target can mean data was not written, so it fails the copy unless an
    // earlier error is already recorded.
    if (close(out) != 0 && ok)
        ok = Fail();
    return ok;
}

bool SetExecutable(std::string_view path) {
    std::string p = NativePath(path);
    struct stat st {};
    if (stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    mode_t mode = st.st_mode & 07777;
    // Each read bit is shifted two places onto the execute bit: mode 0644 becomes 0755, and 0600
    // becomes 0700.
    mode |= (mode & 0444) >> 2; // r -> x for owner, group and others
    return chmod(p.c_str(), mode) == 0 || Fail();
}

bool CreateParentFolders(std::string_view path, std::string* failedAt, std::string* reason) {
    // Each separator ends a prefix to create, so a/b/c.txt makes a and then a/b; the last part is
    // never created.
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '\\' && path[i] != '/')
            continue;
        std::string prefix = NativePath(path.substr(0, i));
        if (prefix.empty())
            continue; // the root of an absolute path
        struct stat st {};
        int err = 0;
        if (stat(prefix.c_str(), &st) == 0)
            err = S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
        else if (errno != ENOENT)
            err = errno;
        else if (mkdir(prefix.c_str(), 0755) != 0) {
            err = errno;
            // EEXIST: another process made it first, or a link whose target is missing (stat
            // said ENOENT) sits there; looking again tells the two apart.
            if (err == EEXIST)
                err = stat(prefix.c_str(), &st) == 0 ? (S_ISDIR(st.st_mode) ? 0 : ENOTDIR) : errno;
        }
        // failedAt and reason describe the first prefix that could not be made a folder; later
        // prefixes are not tried.
        if (err != 0) {
            if (failedAt)
                *failedAt = prefix;
            if (reason)
                *reason = strerror(err);
            errno = err;
            return Fail();
        }
    }
    return true;
}

bool MoveFile(std::string_view from, std::string_view to) {
    return rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0 || Fail();
}

std::optional<std::string> ReadWholeFile(std::string_view path) {
    FILE* f = fopen(NativePath(path).c_str(), "rb");
    if (!f) {
        Fail();
        return std::nullopt;
    }
    std::string data;
    char buffer[1 << 14];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        data.append(buffer, n);
    bool bad = ferror(f);
    fclose(f);
    if (bad) {
        SetLastError(ERROR_READ_FAULT);
        return std::nullopt;
    }
    return data;
}

namespace {
// The file a path names once symbolic links in its last part are followed (a link to a link
// too), so a write replaces the file and leaves the links as they are. A loop of links ends after
// as many steps as the system allows and names the last link reached.
std::string FollowLinks(std::string path) {
    for (int step = 0; step < 40; ++step) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        // The st_size of a link is the length of its target; when it reports 0, a 4096-byte buffer
        // is used.
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096), '\0');
        ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n <= 0)
            return path;
        target.resize(static_cast<size_t>(n));
        // A relative target is resolved from the link's own folder: dir/link pointing to file
        // becomes dir/file.
        if (target.front() != '/') {
            size_t slash = path.rfind('/');
            target =
                (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
        }
        path = target;
    }
    return path;
}
} // namespace

bool WriteFileAtomically(std::string_view path, std::string_view bytes) {
    std::string target = FollowLinks(NativePath(path));
    // The temporary file sits beside the target, so the rename stays on one file system and
    // replaces the target in one step; the process id keeps writers in different processes from
    // sharing a name.
    std::string temp = target + ".tmp." + std::to_string(getpid());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return Fail();
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            int err = errno;
            close(fd);
            unlink(temp.c_str());
            errno = err;
            return Fail();
        }
        done += static_cast<size_t>(w);
    }
    // The data is flushed to disk before the rename, so the target never names a file whose
    // contents are not yet stored.
    if (fsync(fd) != 0 || close(fd) != 0) {
        int err = errno;
        unlink(temp.c_str());
        errno = err;
        return Fail();
    }
    if (rename(temp.c_str(), target.c_str()) != 0) {
        int err = errno;
        unlink(temp.c_str());
        errno = err;
        return Fail();
    }
    return true;
}

bool AppendToFile(std::string_view path, std::string_view bytes) {
    // O_APPEND puts every write at the current end of the file, even when other writers append
    // too.
    int fd = open(NativePath(path).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return Fail();
    ssize_t w;
    do {
        w = write(fd, bytes.data(), bytes.size());
    } while (w < 0 && errno == EINTR);
    if (w < 0) {
        int err = errno;
        close(fd);
        errno = err;
        return Fail();
    }
    if (close(fd) != 0)
        return Fail();
    // Only one write is issued, so a partial write is reported as a failure rather than continued.
    if (w != static_cast<ssize_t>(bytes.size())) {
        errno = ENOSPC; // a short write of a regular file: the disk or the size limit is full
        return Fail();
    }
    return true;
}

std::string CurrentDirectory() {
    std::string folder(4096, '\0');
    // The buffer doubles on ERANGE; the largest size tried is 2 MiB, and any other error or a
    // longer path gives an empty string.
    while (!getcwd(folder.data(), folder.size())) {
        if (errno != ERANGE || folder.size() > (1u << 20))
            return {};
        folder.resize(folder.size() * 2);
    }
    folder.resize(strlen(folder.c_str()));
    return folder;
}

} // namespace platform
