#pragma once
// MD5 digests, fed in pieces so a file can be hashed while it is being received. The backend
// is the system's cryptographic library; callers see only hexadecimal text.
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class Md5Digest {
public:
    Md5Digest();
    ~Md5Digest();
    Md5Digest(const Md5Digest&) = delete;
    Md5Digest& operator=(const Md5Digest&) = delete;

    // Adds bytes to the digest.
    void Update(std::string_view bytes);
    // The digest of everything added since construction or the last Finish: 32 lower-case
    // hexadecimal digits, or "" when the backend failed. The digest then starts afresh.
    std::string Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The MD5 of a whole file as 32 lower-case hexadecimal digits, read in pieces; "" when it is
// not a regular file or cannot be read.
std::string FileMd5(std::string_view path);

} // namespace platform
