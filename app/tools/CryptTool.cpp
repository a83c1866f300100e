// Support tool for the suite's command-line encoding:
//   vigil-crypt encode TEXT       prints the /crypt switch for TEXT
//   vigil-crypt decode ENCODED    prints the text inside a /crypt switch (whole or its quoted part)
// Exit code 0 when done (or --help), 1 when ENCODED is not an encoding of a text, 2 for bad
// arguments.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/CryptArgs.h"

namespace {

constexpr const char* kUsage =
    "usage: vigil-crypt encode TEXT\n"
    "       vigil-crypt decode ENCODED\n"
    "\n"
    "  encode   prints the /crypt switch that carries TEXT\n"
    "  decode   prints the text a /crypt switch carries; ENCODED is the\n"
    "           whole switch or the part between its quotes\n"
    "  --help   this text\n";

// Why the decoded bytes are not a command line's text, or null when they are: the encoding of a
// command line carries UTF-8 text without control characters other than tab and line breaks.
const char* NotText(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
        auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\r' && c != '\n')
                return "it decodes to control characters";
            if (c == 0x7F)
                return "it decodes to control characters";
            ++i;
            continue;
        }
        size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        if (length == 0 || i + length > bytes.size())
            return "it decodes to bytes that are not UTF-8 text";
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return "it decodes to bytes that are not UTF-8 text";
        i += length;
    }
    return nullptr;
}

int Usage(const std::string& why) {
    fprintf(stderr, "vigil-crypt: %s\n(--help shows the usage)\n", why.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 2)
        return Usage("missing the command (encode or decode)");
    std::string command = argv[1];
    if (command != "encode" && command != "decode")
        return Usage("unknown command " + command + " (encode or decode)");
    if (argc != 3)
        return Usage(command + " takes exactly one argument, " +
                     (argc < 3 ? "none was given" : std::to_string(argc - 2) + " were given"));
    if (command == "encode") {
        puts(app::EncodeCryptArgs(argv[2]).c_str());
        return 0;
    }
    auto text = app::DecodeCryptArgs(argv[2]);
    const char* why = text ? NotText(*text) : "it is not Base64 in form-value escaping";
    if (why) {
        fprintf(stderr, "vigil-crypt: decode %s: not a /crypt encoding: %s\n", argv[2], why);
        return 1;
    }
    fwrite(text->data(), 1, text->size(), stdout);
    putchar('\n');
    return 0;
}
