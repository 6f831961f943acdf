// A library that check_runtime.cmake must refuse on both counts: it needs the C++ runtime
// (std::string allocates through it) and getentropy, which the C library has had only since
// 2.25.
#include <unistd.h>

#include <cstddef>
#include <string>

extern "C" __attribute__((visibility("default"))) int quillet_fixture_entropy(char* buffer,
                                                                              std::size_t size) {
    std::string bytes(size, '\0');
    const int status = getentropy(&bytes[0], size);
    bytes.copy(buffer, size);
    return status;
}
