// A library for the loader's tests: one exported function.
#ifdef _WIN32
#define VIGIL_EXPORT extern "C" __declspec(dllexport)
#else
#define VIGIL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

VIGIL_EXPORT int VigilTestAnswer() {
    return 42;
}
