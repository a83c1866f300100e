#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it at the end of
// the test, and environment variables set for one test and restored afterwards.
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "platform/Environment.h"

namespace testsupport {

class TempDir {
public:
    TempDir() {
        // A name nobody else has: create_directory fails when the folder is already there.
        std::random_device seed;
        std::mt19937_64 random(seed());
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            auto candidate = std::filesystem::temp_directory_path() /
                             ("vigil-test-" + std::to_string(random() % 1000000000000ull));
            std::error_code ec;
            if (std::filesystem::create_directory(candidate, ec))
                path_ = candidate.string();
        }
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value)
        : name_(std::move(name)), old_(platform::GetEnvironmentVariable(name_)) {
        Set(value);
    }
    ~ScopedEnv() { Set(old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Set(const std::optional<std::string>& value) {
        if (value)
            platform::SetEnvironmentVariable(name_, *value);
        else
            platform::SetEnvironmentVariable(name_, std::nullopt);
    }

    std::string name_;
    std::optional<std::string> old_;
};

} // namespace testsupport
