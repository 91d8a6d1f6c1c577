// Preloaded into the program by the tests: time() reports the second given in
// FAKE_CLOCK_SECONDS, so that a run's seed, and so its rolls, are known.

#include <cerrno>
#include <cstdlib>
#include <ctime>

// The C library's header gives the parameter a reserved name.
extern "C" std::time_t time(std::time_t* result) noexcept // NOLINT(readability-inconsistent-declaration-parameter-name)
{
    const char* text = std::getenv("FAKE_CLOCK_SECONDS");
    const int savedErrno = errno;
    const std::time_t now = text != nullptr ? static_cast<std::time_t>(std::strtoll(text, nullptr, 10)) : 0;
    errno = savedErrno;
    if (result != nullptr)
        *result = now;
    return now;
}
