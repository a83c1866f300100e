// vigil-sim-apple-service: the program behind the simulated "Apple Mobile Device" service where
// services are the system's (Windows). The service manager starts it; it reports the service
// running and ends when the manager stops the service. Run any other way it explains itself and
// exits with 1 (0 for --help).
#include <cstdio>
#include <cstring>

#include "platform/Services.h"

int main(int argc, char** argv) {
    bool help = argc > 1 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0);
    if (!help && platform::RunAsService(u"Apple Mobile Device"))
        return 0;
    fputs("usage: vigil-sim-apple-service\n"
          "The simulated \"Apple Mobile Device\" service: started by the system's service manager\n"
          "(vigil-sim-apple-setup registers it), never by hand.\n",
          help ? stdout : stderr);
    return help ? 0 : 1;
}
