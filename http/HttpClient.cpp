/*
 * Builds each request's text from url_ and the stored User-Agent line and sends it over a fresh
 * connection: every Send method goes through OpenAndSend, and Open first calls Close. Responses
 * are read into the single buffer_, and the range [readPos_, readEnd_) is shared by Receive and
 * ReceiveBlock. chunk_ is a view into that buffer, so it is only valid until the next receive or
 * Close. SendPost calls HttpFormBody twice: once before the header so that length can fill
 * Content-Length, and once after the header has been sent.
 */
#include "http/HttpClient.h"

#include <algorithm>
#include <chrono>

#include "http/HttpFormBody.h"

namespace http {

HttpClient::HttpClient(HttpUrl url)
    : url_(std::move(url)), buffer_(std::make_unique<char[]>(kBufferBytes)) {}

void HttpClient::SetUserAgent(std::string_view text) {
    // Stored with its CRLF, so the builders splice it in as a whole line; it stays empty, adding
    // nothing, until this is called.
    userAgentLine_ = "User-Agent:" + std::string(text) + "\r\n";
}

void HttpClient::SetTimeout(int ms) {
    sendTimeoutMs_ = ms;
    receiveTimeoutMs_ = ms;
}

std::string HttpClient::GetRequest() const {
    return "GET /" + url_.path + " HTTP/1.1\r\n" + "Host: " + url_.host + "\r\n" +
           "Accept: */*\r\n" + userAgentLine_ + "\r\n";
}

std::string HttpClient::GetRangeRequest(int64_t first, int64_t last) const {
    // first 100 with last -1 gives "Range: bytes=100-"; with last 199 it gives "bytes=100-199".
    std::string range = "Range: bytes=" + std::to_string(first) + "-";
    if (last >= 0)
        range += std::to_string(last);
    return "GET /" + url_.path + " HTTP/1.1\r\n" + "Accept: */*\r\n" + userAgentLine_ +
           "Host: " + url_.host + "\r\n" + range + "\r\n\r\n";
}

// Sends neither Accept nor User-Agent; the caller's headers come in the map's name order.
std::string HttpClient::GetWithHeadersRequest(const HttpHeaders& headers) const {
    std::string request = "GET /" + url_.path + " HTTP/1.1\r\n";
    for (const auto& [name, value] : headers)
        request += name + ": " + value + "\r\n";
    return request + "Host: " + url_.host + "\r\n" + "\r\n";
}

void HttpClient::Close() {
    socket_.Close();
    // Dropping the buffered bytes and the view keeps a later receive from handing out data left
    // over from an earlier connection.
    readPos_ = readEnd_ = 0;
    chunk_ = {};
}

bool HttpClient::Open() {
    Close(); // a new connection starts with nothing buffered
    // Connect is attempted only when Create succeeded.
    return socket_.Create(sendTimeoutMs_, receiveTimeoutMs_) &&
           socket_.Connect(url_.host, url_.port);
}

bool HttpClient::OpenAndSend(std::string_view request) {
    return Open() && socket_.Send(request);
}

bool HttpClient::SendGet() {
    return OpenAndSend(GetRequest());
}

bool HttpClient::SendGetRange(int64_t first, int64_t last) {
    return OpenAndSend(GetRangeRequest(first, last));
}

bool HttpClient::SendGetWithHeaders(const HttpHeaders& headers) {
    return OpenAndSend(GetWithHeadersRequest(headers));
}

bool HttpClient::SendPost(const HttpHeaders& headers, const HttpFormFields& fields) {
    // Multipart as soon as any field is a file.
    bool multipart = false;
    for (const auto& [name, field] : fields)
        multipart = multipart || field.isFile;
    // One boundary per request, from the wall clock in milliseconds.
    auto now = std::chrono::system_clock::now().time_since_epoch();
    std::string boundary =
        HttpFormBoundary(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    uint64_t length = 0;
    HttpFormBody(*this, multipart, boundary, fields, length, false);

    std::string request = "POST /" + url_.path + " HTTP/1.1\r\n" + "Host: " + url_.host + "\r\n";
    for (const auto& [name, value] : headers)
        request += name + ": " + value + "\r\n";
    // The boundary is computed on every call but only appears in the header for multipart.
    if (multipart)
        request += "Content-Type: multipart/form-data; boundary=" + boundary + "\r\n";
    else
        request += "Content-Type: application/x-www-form-urlencoded\r\n";
    request += "Content-Length: " + std::to_string(length) + "\r\n\r\n";
    // When opening or sending the header fails, no body is sent.
    if (!OpenAndSend(request))
        return false;
    // A failed body piece stays recorded as the socket's failure; the answer is read all the same.
    HttpFormBody(*this, multipart, boundary, fields, length, true);
    return true;
}

int64_t HttpClient::Receive(size_t maxBytes) {
    chunk_ = {};
    // The socket is read only after every buffered byte has been handed out; until then calls are
    // served from the buffer.
    if (readPos_ == readEnd_) {
        readPos_ = readEnd_ = 0;
        // A whole number of chunks at most, so a bulk transfer hands out full chunks only.
        constexpr size_t kReadBytes = (kBufferBytes - 1) / kChunkBytes * kChunkBytes;
        int64_t got = socket_.Receive({buffer_.get(), kBufferBytes}, kReadBytes);
        // 0 or -1 is passed through with the buffer and chunk_ left empty.
        if (got <= 0)
            return got;
        readEnd_ = static_cast<size_t>(got);
    }
    // With maxBytes of 3000 and 64000 bytes buffered, 3000 are handed out and the other 61000 wait
    // for later calls.
    size_t count = std::min({maxBytes, kChunkBytes, readEnd_ - readPos_});
    chunk_ = {buffer_.get() + readPos_, count};
    readPos_ += count;
    return static_cast<int64_t>(count);
}

int64_t HttpClient::ReceiveBlock() {
    chunk_ = {};
    if (readPos_ == readEnd_) {
        readPos_ = readEnd_ = 0;
        // At most 65535 bytes are read, unlike Receive's whole-chunk limit.
        int64_t got = socket_.Receive({buffer_.get(), kBufferBytes}, kBufferBytes - 1);
        if (got <= 0)
            return got;
        readEnd_ = static_cast<size_t>(got);
    }
    // Everything still buffered is handed out at once, so the count may exceed kChunkBytes.
    size_t count = readEnd_ - readPos_;
    chunk_ = {buffer_.get() + readPos_, count};
    readPos_ += count;
    return static_cast<int64_t>(count);
}

} // namespace http
