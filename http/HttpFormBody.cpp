/*
 * Builds a POST body with one routine that runs twice: a counting pass whose total goes into
 * "Content-Length", then a sending pass that pushes the same bytes out. BodyWriter adds every
 * piece to a running length and forwards it to the client only when sending, so both passes walk
 * the same code. Multipart bodies wrap each field in boundary lines; otherwise the fields are
 * joined as name=value pairs with "&".
 */
#include "http/HttpFormBody.h"

#include <cstdio>

#include "http/HttpClient.h"

namespace http {

namespace {

class BodyWriter {
public:
    BodyWriter(HttpClient& client, bool send) : client_(client), send_(send) {}

    // The length grows before the send test, so the counting pass and the sending pass add the
    // same sizes.
    void Put(std::string_view bytes) {
        length_ += bytes.size();
        if (send_)
            client_.SendBytes(bytes); // a failure stays recorded in the socket
    }

    // The file's size counts; when sending, its bytes go out in 4096-byte pieces.
    void PutFile(const std::string& path) {
        FILE* file = fopen(path.c_str(), "rb");
        if (!file)
            return;
        // When the seek to the end fails, the file adds nothing to the length and sends nothing,
        // so both passes still agree.
        if (fseeko(file, 0, SEEK_END) == 0) {
            off_t size = ftello(file);
            if (size > 0)
                length_ += static_cast<uint64_t>(size);
            if (send_ && size > 0) {
                // The size was measured at the end of the file, so it is rewound before its bytes
                // are read out.
                fseeko(file, 0, SEEK_SET);
                char piece[4096];
                size_t got;
                while ((got = fread(piece, 1, sizeof piece, file)) > 0)
                    client_.SendBytes({piece, got});
            }
        }
        fclose(file);
    }

    uint64_t length() const { return length_; }

private:
    HttpClient& client_;
    bool send_;
    uint64_t length_ = 0;
};

// The file name of a local path: after its last separator, either kind.
std::string_view FileName(std::string_view path) {
    // Either separator counts: "C:\dir\a.txt" gives "a.txt", and a path ending in "/" gives an
    // empty name.
    size_t cut = path.find_last_of("\\/");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

} // namespace

std::string HttpFormBoundary(int64_t millisecondsSinceEpoch) {
    // For example, 12345 gives 25 hyphens followed by "12345".
    return std::string(25, '-') + std::to_string(millisecondsSinceEpoch);
}

void HttpFormBody(HttpClient& client, bool multipart, std::string_view boundary,
                  const HttpFormFields& fields, uint64_t& length, bool send) {
    BodyWriter out(client, send);
    if (multipart) {
        // Each part opens with "--" and the boundary on its own line; nothing else stands between
        // parts.
        const std::string open = "--" + std::string(boundary) + "\r\n";
        for (const auto& [name, field] : fields) {
            out.Put(open);
            if (field.isFile) {
                out.Put("Content-Disposition: form-data; name=\"" + field.name + "\"; filename=\"" +
                        std::string(FileName(field.value)) +
                        "\"\r\nContent-Type: application/octet-stream\r\n\r\n");
                out.PutFile(field.value);
                out.Put("\r\n");
            } else {
                out.Put("Content-Disposition: form-data; name=\"" + field.name + "\"\r\n\r\n" +
                        field.value + "\r\n");
            }
        }
        // The closing delimiter is the boundary with "--" on both sides, ending the last part.
        out.Put("--" + std::string(boundary) + "--\r\n");
    } else {
        std::string text;
        // Fields go out in the map's key order, but the text uses each field's own name, not the
        // key.
        for (const auto& [name, field] : fields) {
            if (!text.empty())
                text += '&';
            text += field.name + "=" + field.value;
        }
        out.Put(text);
    }
    // The total replaces whatever `length` held before.
    length = out.length();
}

} // namespace http
