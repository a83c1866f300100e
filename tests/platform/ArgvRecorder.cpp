// A stand-in program for process tests: writes its working folder and its arguments, each ended
// by a zero byte, to the file that VIGIL_ARGV_OUT names, then exits with VIGIL_EXIT_CODE. Every
// argument is recorded as it came, "--help" included: recording them is the program's job.
// VIGIL_PRINT_BYTES=N first writes N bytes (five digits, a space, then letters) to standard output.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv) {
    const char* out = getenv("VIGIL_ARGV_OUT");
    if (out) {
        FILE* f = fopen(out, "wb");
        if (!f) {
            fprintf(stderr, "vigil-test-argv: cannot write %s: %s\n", out, strerror(errno));
            return 99;
        }
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd))
            fwrite(cwd, 1, strlen(cwd) + 1, f);
        for (int i = 0; i < argc; ++i)
            fwrite(argv[i], 1, strlen(argv[i]) + 1, f);
        fclose(f);
    }
    if (const char* print = getenv("VIGIL_PRINT_BYTES")) {
        long count = atol(print);
        for (long i = 0; i < count; ++i)
            putchar(i < 5    ? '0' + static_cast<int>(i)
                    : i == 5 ? ' '
                             : 'a' + static_cast<int>(i % 26));
        fflush(stdout);
    }
    if (getenv("VIGIL_SLEEP"))
        sleep(30);
    const char* code = getenv("VIGIL_EXIT_CODE");
    return code ? atoi(code) : 0;
}
