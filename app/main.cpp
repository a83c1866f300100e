// The installer program.
#include "app/Startup.h"

int main() {
    return app::RunInstaller(platform::GetModuleHandle());
}
