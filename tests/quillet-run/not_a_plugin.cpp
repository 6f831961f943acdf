// Loads like any library, but has none of the plugin's entry points.
extern "C" __attribute__((visibility("default"))) int quillet_not_a_plugin() {
    return 0;
}
