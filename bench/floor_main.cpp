// The least that any run must cost, built as Ostrafel is: the calls of the C
// library that a run makes, as often as it makes them, and none of the
// program's own work between them. It seeds the generator from the clock,
// takes each roll, writes them out at once, and reads one character as the
// program does, waiting first where the program waits (a terminal with MIN
// 0). bench/startup.sh counts the program's own cost as what its run adds
// over this one's.

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

// OSTRAFEL_TRIAL_COUNT is the program's build setting, defined by CMakeLists.txt.
static char rolls[OSTRAFEL_TRIAL_COUNT];

int main()
{
    std::srand(static_cast<unsigned int>(std::time(nullptr)));
    for (int trial = 0; trial < OSTRAFEL_TRIAL_COUNT; ++trial)
        rolls[trial] = static_cast<char>(std::rand() % 100);
    if (write(STDOUT_FILENO, rolls, sizeof rolls) < 0)
        return 1;

    std::setvbuf(stdin, nullptr, _IONBF, 0);
    termios terminal {};
    if (tcgetattr(STDIN_FILENO, &terminal) == 0 && (terminal.c_lflag & ICANON) == 0 && terminal.c_cc[VMIN] == 0) {
        pollfd input = { STDIN_FILENO, POLLIN, 0 };
        poll(&input, 1, -1);
    }
    std::getchar();
    return 0;
}
