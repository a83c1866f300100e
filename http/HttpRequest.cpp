#include "http/HttpRequest.h"

#include "http/HttpHeader.h"
#include "log/Log.h"

namespace http {

bool FollowRedirect(std::string& url, std::string_view target) {
    size_t first = target.find_first_not_of(' ');
    size_t last = target.find_last_not_of(' ');
    if (first == std::string_view::npos)
        return false;
    target = target.substr(first, last - first + 1);
    HttpUrl parsed;
    if (parsed.Set(target) != 0)
        return false;
    url.assign(target);
    return true;
}

int HttpRequest(const std::string& url, const HttpHeaders& headers, const HttpFormFields& fields,
                std::string& header, std::string& body, int attempts, int& failKind, int& failCode,
                int timeoutMs) {
    std::string current = url;
    int status = -1;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        status = -1;
        header.clear();
        body.clear();
        HttpUrl target;
        target.Set(current);
        HttpClient client(target);
        client.SetTimeout(timeoutMs);
        bool sent =
            fields.empty() ? client.SendGetWithHeaders(headers) : client.SendPost(headers, fields);
        if (!sent) {
            failKind = client.failKind();
            failCode = client.failCode();
            continue;
        }
        bool first = true;
        for (;;) {
            int64_t got = client.Receive();
            if (got <= 0)
                break;
            std::string_view chunk = client.received();
            if (!first) {
                body.append(chunk);
                continue;
            }
            first = false;
            status = ParseHttpStatus(chunk);
            if (status < 0)
                break;
            std::string_view head = *HttpHeaderText(chunk);
            if (status >= 300 && status <= 399) {
                if (std::optional<std::string> to = HttpRedirectTarget(head))
                    FollowRedirect(current, *to);
                logging::Log("Quary Url 3XX Change To  %s", current.c_str());
                break; // no body: the next attempt asks the new URL
            }
            header.assign(head);
            std::string_view rest = chunk.substr(head.size() + 4);
            body.append(rest);
            if (rest.empty())
                logging::Log("Send Get Only Head !!!");
        }
        if (!body.empty()) {
            client.Close();
            return status;
        }
        failKind = client.failKind();
        failCode = client.failCode();
        client.Close();
    }
    return status;
}

} // namespace http
