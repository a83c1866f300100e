/*
 * Tests DeleteDirectoryTree. It removes a folder and everything below it, and it removes links
 * themselves rather than their targets. It also succeeds when nothing is at the path and deletes a
 * plain file found there.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/DirectoryTree.h"
#include "platform/Files.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
// (Symbolic links: making them needs rights a test does not have on Windows.)
TEST(DirectoryTreeTest, DeletesEverythingBelowAndNeverFollowsLinks) {
    testsupport::TempDir dir;
    // Outside the tree: a folder and a file that links inside point at.
    fs::create_directories(dir / "outside/keep");
    platform::WriteFileAtomically(dir / "outside/keep/data", "x");
    platform::WriteFileAtomically(dir / "outside/file", "y");

    fs::create_directories(dir / "tree/a/b/c");
    platform::WriteFileAtomically(dir / "tree/top.bin", "1");
    platform::WriteFileAtomically(dir / "tree/a/b/c/deep.bin", "2");
    // Three links inside the tree: one to a folder outside, one to a file outside, and one to
    // nothing.
    fs::create_directory_symlink(dir / "outside", dir / "tree/a/linked-folder");
    fs::create_symlink(dir / "outside/file", dir / "tree/linked-file");
    fs::create_symlink(dir / "nowhere", dir / "tree/a/b/dangling");
    fs::permissions(dir / "tree/top.bin", fs::perms::owner_read); // read-only files go too

    EXPECT_TRUE(platform::DeleteDirectoryTree(dir / "tree"));
    // symlink_status makes a dangling link left at the path still count as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "tree")));
    EXPECT_TRUE(fs::exists(dir / "outside/keep/data"));
    EXPECT_TRUE(fs::exists(dir / "outside/file"));
}

TEST(DirectoryTreeTest, ALinkInPlaceOfTheFolderIsRemovedNotItsTarget) {
    testsupport::TempDir dir;
    fs::create_directories(dir / "target");
    platform::WriteFileAtomically(dir / "target/data", "x");
    fs::create_directory_symlink(dir / "target", dir / "install");
    EXPECT_TRUE(platform::DeleteDirectoryTree(dir / "install"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "install")));
    EXPECT_TRUE(fs::exists(dir / "target/data"));
}

#endif

TEST(DirectoryTreeTest, NothingThereIsNothingToDo) {
    testsupport::TempDir dir;
    // A missing path counts as success.
    EXPECT_TRUE(platform::DeleteDirectoryTree(dir / "missing"));
    platform::WriteFileAtomically(dir / "file", "x");
    // A plain file at the path is deleted and reported as success.
    EXPECT_TRUE(platform::DeleteDirectoryTree(dir / "file"));
    EXPECT_FALSE(fs::exists(dir / "file"));
}

} // namespace
