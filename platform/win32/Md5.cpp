// MD5 through the system's cryptography API (BCrypt), which needs no library of our own.
#include "platform/Md5.h"

#include <algorithm>
#include <vector>

#include "platform/LastError.h"
#include "platform/win32/Windows.h"

#include <bcrypt.h> // needs the declarations above

namespace platform {

namespace {
bool Succeeded(NTSTATUS status) {
    return status >= 0;
}

// The MD5 algorithm provider, opened once for the process and kept to its end (the system
// allows one provider handle to serve every thread).
BCRYPT_ALG_HANDLE Provider() {
    static const BCRYPT_ALG_HANDLE provider = [] {
        BCRYPT_ALG_HANDLE handle = nullptr;
        if (!Succeeded(BCryptOpenAlgorithmProvider(&handle, BCRYPT_MD5_ALGORITHM, nullptr, 0)))
            handle = nullptr;
        return handle;
    }();
    return provider;
}
} // namespace

struct Md5Digest::State {
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool failed = false;

    void Begin() {
        if (hash)
            BCryptDestroyHash(hash);
        hash = nullptr;
        failed = !Provider() ||
                 !Succeeded(BCryptCreateHash(Provider(), &hash, nullptr, 0, nullptr, 0, 0));
    }
};

Md5Digest::Md5Digest() : state_(std::make_unique<State>()) {
    state_->Begin();
}

Md5Digest::~Md5Digest() {
    if (state_->hash)
        BCryptDestroyHash(state_->hash);
}

void Md5Digest::Update(std::string_view bytes) {
    // The call takes at most 4 GiB at a time.
    while (!state_->failed && !bytes.empty()) {
        ULONG chunk = static_cast<ULONG>(std::min<size_t>(bytes.size(), 1u << 30));
        auto* data = reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data()));
        if (!Succeeded(BCryptHashData(state_->hash, data, chunk, 0)))
            state_->failed = true;
        bytes.remove_prefix(chunk);
    }
}

std::string Md5Digest::Finish() {
    UCHAR digest[16];
    std::string hex;
    if (!state_->failed && Succeeded(BCryptFinishHash(state_->hash, digest, sizeof digest, 0))) {
        static const char kDigits[] = "0123456789abcdef";
        for (UCHAR b : digest) {
            hex += kDigits[b >> 4];
            hex += kDigits[b & 15];
        }
    }
    state_->Begin();
    return hex;
}

std::string FileMd5(std::string_view path) {
    HANDLE file = CreateFileW(win32::WidePath(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    // Regular files only: a folder (opened only with backup semantics) or a device is refused.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return {};
    }
    Md5Digest digest;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
            CloseHandle(file);
            return {};
        }
        if (got == 0)
            break;
        digest.Update(std::string_view(buffer.data(), got));
    }
    CloseHandle(file);
    return digest.Finish();
}

} // namespace platform
