/*
 * Runs an in-memory GET or POST, opening a fresh HttpClient on the current URL for each attempt.
 * SplitHttpResponse takes the first chunk apart: a 3XX answer moves the URL with FollowRedirect
 * and ends the attempt, while any other answer starts an HttpBodyEnd that is fed each further
 * chunk until it reports the body's end. An attempt that collected body bytes returns at once;
 * otherwise its failure kind and code are handed out and the loop goes on.
 */
#include "http/HttpRequest.h"

#include "http/HttpBodyEnd.h"
#include "http/HttpResponse.h"
#include "log/Log.h"
#include "platform/Text.h"

namespace http {

bool FollowRedirect(std::string& url, std::string_view target) {
    // The target is parsed before it is assigned, so a bad target leaves `url` unchanged.
    target = platform::TrimBlanks(target);
    if (target.empty())
        return false;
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
        // The status and both outputs are reset each attempt, so what is returned belongs to the
        // last attempt alone.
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
        // The body's end by its length or its last chunk; until the header arrives, none.
        std::optional<HttpBodyEnd> end;
        for (;;) {
            int64_t got = client.Receive();
            // A peer close (0) or a time-out or failure (-1) ends the receive loop; any body
            // already collected is kept.
            if (got <= 0)
                break;
            std::string_view chunk = client.received();
            if (end) {
                body.append(chunk);
                if (end->Feed(chunk))
                    break;
                continue;
            }
            std::optional<HttpResponse> response = SplitHttpResponse(chunk);
            // A header split across chunks ends the attempt with an empty body, so it counts as
            // failed.
            if (!response)
                break; // the first chunk holds no whole header
            status = response->status;
            if (status >= 300 && status <= 399) {
                if (response->redirectTarget)
                    FollowRedirect(current, *response->redirectTarget);
                logging::Log("Quary Url 3XX Change To  %s", current.c_str());
                // The line is logged even when the target did not parse; the URL then stays the
                // same for the next attempt.
                break; // no body: the next attempt asks the new URL
            }
            header.assign(response->header);
            body.append(response->body);
            if (response->body.empty())
                logging::Log("Send Get Only Head !!!");
            end.emplace(*response);
            // The body bytes that came with the header are fed first, so a response held in one
            // chunk ends here.
            if (end->Feed(response->body))
                break;
        }
        // Only a nonempty body ends the attempts; a reply with no body byte moves on to the next
        // attempt.
        if (!body.empty()) {
            client.Close();
            return status;
        }
        failKind = client.failKind();
        failCode = client.failCode();
        client.Close();
    }
    // The last attempt's status, or -1 when none parsed or `attempts` is below 1.
    return status;
}

} // namespace http
