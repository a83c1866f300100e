#pragma once
// One field of a form sent with a POST.
#include <map>
#include <string>

namespace http {

struct HttpFormField {
    std::string name;
    std::string value; // the text, or the local file's path when isFile is set
    bool isFile = false;
};

// Fields by name; the body lists them in this order.
using HttpFormFields = std::map<std::string, HttpFormField>;

} // namespace http
