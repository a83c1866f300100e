// Support tool for the suite's command-line encoding:
//   vigil-crypt encode TEXT       prints the /crypt switch for TEXT
//   vigil-crypt decode ENCODED    prints the text inside a /crypt switch (whole or its quoted part)
#include <cstdio>
#include <cstring>

#include "app/CryptArgs.h"

int main(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[1], "encode") == 0) {
        puts(app::EncodeCryptArgs(argv[2]).c_str());
        return 0;
    }
    if (argc == 3 && strcmp(argv[1], "decode") == 0) {
        auto text = app::DecodeCryptArgs(argv[2]);
        if (!text) {
            fputs("not a valid /crypt encoding\n", stderr);
            return 1;
        }
        fwrite(text->data(), 1, text->size(), stdout);
        putchar('\n');
        return 0;
    }
    fputs("usage: vigil-crypt encode TEXT | vigil-crypt decode ENCODED\n", stderr);
    return 2;
}
