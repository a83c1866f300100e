// A service program for the service tests: runs as "Vigil Test Service" until it is stopped.
// Started any other way it exits with 2 at once.
#include "platform/Services.h"

int main() {
    return platform::RunAsService(u"Vigil Test Service") ? 0 : 2;
}
