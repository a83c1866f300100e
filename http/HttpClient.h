#pragma once
// The HTTP/1.1 client: builds the exact bytes of each request kind on a new connection and
// receives the response in chunks into its own buffer. One request per connection, no
// keep-alive, no transfer or content decoding.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "http/HttpFormField.h"
#include "http/HttpSocket.h"
#include "http/HttpUrl.h"

namespace http {

// Extra request headers, name to value, sent in byte-wise ascending order of name.
using HttpHeaders = std::map<std::string, std::string>;

class HttpClient {
public:
    // Size of the transfer's receive buffer, and the most one receive hands out.
    static constexpr size_t kBufferBytes = 65536;
    static constexpr size_t kChunkBytes = 8000;

    explicit HttpClient(HttpUrl url);

    // The line becomes "User-Agent:" + text + "\r\n", without a blank after the colon.
    void SetUserAgent(std::string_view text);
    // Both socket time-outs take the value (milliseconds).
    void SetTimeout(int ms);

    // Each send opens a new connection to the URL's host and port and sends the whole request.
    bool SendGet();
    // Asks for bytes first..last; a negative last asks for everything from first on.
    bool SendGetRange(int64_t first, int64_t last);
    bool SendGetWithHeaders(const HttpHeaders& headers);
    // Header bytes, then the form body (URL-encoded, or multipart when a field is a file).
    bool SendPost(const HttpHeaders& headers, const HttpFormFields& fields);

    // Sends raw bytes on the open connection (the form body uses it).
    bool SendBytes(std::string_view bytes) { return socket_.Send(bytes); }

    // Receives a chunk of at most `maxBytes` (capped at kChunkBytes); the count, 0 when the peer
    // closed, -1 on time-out or failure. The socket is read up to a whole buffer at a time and
    // the chunks are handed out from there, so a bulk transfer costs one system call per 64 KiB
    // rather than per chunk; the chunks are the same either way.
    int64_t Receive(size_t maxBytes = kChunkBytes);
    // Hands out every byte the buffer holds, reading the socket once (up to a whole buffer) when it
    // is empty; the count, 0 when the peer closed, -1 on time-out or failure. For a transfer that
    // writes what one receive brought in one write and still reports it in chunks.
    int64_t ReceiveBlock();
    // The bytes of the last receive.
    std::string_view received() const { return chunk_; }

    void Close();

    const HttpUrl& url() const { return url_; }
    const std::string& serverAddress() const { return socket_.address(); }
    int failKind() const { return socket_.failKind(); }
    int failCode() const { return socket_.failCode(); }

    // The request lines, for the tests that pin the bytes and for the sending above.
    std::string GetRequest() const;
    std::string GetRangeRequest(int64_t first, int64_t last) const;
    std::string GetWithHeadersRequest(const HttpHeaders& headers) const;

private:
    bool Open();
    bool OpenAndSend(std::string_view request);

    HttpUrl url_;
    HttpSocket socket_;
    std::string userAgentLine_;
    int sendTimeoutMs_ = -1;
    int receiveTimeoutMs_ = -1;
    std::unique_ptr<char[]> buffer_;
    size_t readPos_ = 0; // bytes of the buffer not yet handed out: [readPos_, readEnd_)
    size_t readEnd_ = 0;
    std::string_view chunk_;
};

} // namespace http
