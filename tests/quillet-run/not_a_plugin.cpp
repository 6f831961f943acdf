// Loads like any library, but has none of the plugin's entry points.
#ifdef _WIN32
#define QUILLET_VISIBLE __declspec(dllexport)
#else
#define QUILLET_VISIBLE __attribute__((visibility("default")))
#endif

extern "C" QUILLET_VISIBLE int quillet_not_a_plugin() {
    return 0;
}
