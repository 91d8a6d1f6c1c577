// Preloaded into the program by the tests: the clock reads the second given
// in FAKE_CLOCK_SECONDS, so that a run's seed, and so its rolls, are known.

// A 32-bit C library has two clocks, time() with its own 32-bit time_t and
// __time64(), which programs built with a 64-bit time_t call: this library
// gives both. A compiler that defaults to a 64-bit time_t would make the
// time() below a second __time64().
#undef _TIME_BITS

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace {

std::int64_t fakeSecond()
{
    const char* text = std::getenv("FAKE_CLOCK_SECONDS");
    const int savedErrno = errno;
    const std::int64_t now = text != nullptr ? std::strtoll(text, nullptr, 10) : 0;
    errno = savedErrno;
    return now;
}

} // namespace

// The C library's header gives the parameter a reserved name.
extern "C" std::time_t time(std::time_t* result) noexcept // NOLINT(readability-inconsistent-declaration-parameter-name)
{
    const std::int64_t now = fakeSecond();
    // As a 32-bit C library does from January 2038 on, when the second no
    // longer fits its time_t.
    if (static_cast<std::time_t>(now) != now) {
        errno = EOVERFLOW;
        return static_cast<std::time_t>(-1);
    }
    if (result != nullptr)
        *result = static_cast<std::time_t>(now);
    return static_cast<std::time_t>(now);
}

#if defined(__GLIBC__) && defined(__TIMESIZE) && __TIMESIZE == 32
// What a 32-bit program built with a 64-bit time_t calls instead of time().
// NOLINTNEXTLINE(bugprone-reserved-identifier): the C library's name.
extern "C" std::int64_t __time64(std::int64_t* result) noexcept
{
    const std::int64_t now = fakeSecond();
    if (result != nullptr)
        *result = now;
    return now;
}
#endif
