/*
 * Computes MD5 digests with OpenSSL's EVP interface and returns them as 32 lowercase hex
 * characters. Md5Digest keeps its context in a State. Each Update adds bytes, and Finish turns the
 * result into hex and then restarts the context, so one object can hash several inputs in turn.
 * Any failed step sets failed, and from then on Finish returns an empty string until the next
 * restart. FileMd5 reads a regular file through one Md5Digest in 1 MiB blocks.
 */
#include "platform/Md5.h"

#include <cerrno>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/Files.h"
#include "platform/LastError.h"

namespace platform {

struct Md5Digest::State {
    EVP_MD_CTX* context = nullptr;
    bool failed = false;

    // A null context, for example when EVP_MD_CTX_new failed, counts as failed. A successful init
    // clears an earlier failure.
    void Begin() { failed = !context || EVP_DigestInit_ex(context, EVP_md5(), nullptr) != 1; }
};

Md5Digest::Md5Digest() : state_(std::make_unique<State>()) {
    state_->context = EVP_MD_CTX_new();
    state_->Begin();
}

Md5Digest::~Md5Digest() {
    EVP_MD_CTX_free(state_->context);
}

void Md5Digest::Update(std::string_view bytes) {
    if (!state_->failed && !bytes.empty() &&
        EVP_DigestUpdate(state_->context, bytes.data(), bytes.size()) != 1)
        state_->failed = true;
}

std::string Md5Digest::Finish() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    std::string hex;
    // The string stays empty on any failure, so callers test empty(). On success each byte gives
    // two digits, high nibble first: 0xA7 becomes "a7".
    if (!state_->failed && EVP_DigestFinal_ex(state_->context, digest, &length) == 1 &&
        length == 16) {
        static const char kDigits[] = "0123456789abcdef";
        for (unsigned int i = 0; i < length; ++i) {
            hex += kDigits[digest[i] >> 4];
            hex += kDigits[digest[i] & 15];
        }
    }
    // The context restarts even after a failure, so the next Update begins a fresh digest.
    state_->Begin();
    return hex;
}

std::string FileMd5(std::string_view path) {
    int fd = open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno));
        return {};
    }
    struct stat st {};
    // A directory, FIFO or other non-regular file returns empty and sets no last error.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return {};
    }
    Md5Digest digest;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            SetLastError(ErrorFromErrno(errno));
            close(fd);
            return {};
        }
        if (got == 0)
            break;
        digest.Update(std::string_view(buffer.data(), static_cast<size_t>(got)));
    }
    close(fd);
    return digest.Finish();
}

} // namespace platform
