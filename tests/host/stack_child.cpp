// Run by check_stack.sh: prints where its stack begins and how many times it was started
// again for that (tools/plugin_host/stack_below_top.cpp, which every program built with the
// stand-in engine links).
#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main() {
    int here = 0;
    const char* starts = std::getenv("QUILLET_STACK_STARTS");
    std::printf("%08llx %s\n",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&here)),
                starts ? starts : "0");
    return 0;
}
