// setup.sh, run in each case of the table below against the stand-ins of
// setup_script_standins.sh, on a PATH that holds only them and the few plain
// tools that setup.sh uses: its status, its last "setup.sh:" line and what it
// asked of sudo and apt-get, in order.
#include "child_process.h"
#include "deadline.h"
#include "facts.h"
#include "pseudo_terminal.h"
#include "read_output.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <regex.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The world that a case meets, a word each, on top of a user whom sudo lets
// in without a password, lists fetched from a mirror that offers every
// package, and none of them installed:
//   root             run as root
//   sudo=none|password, password=wrong, tty   sudo, and a terminal to ask at
//   have=P,Q held=P gone=P   dpkg has P installed, installed and on hold, or
//                    removed with its configuration left
//   lists=missing|partial|old   no lists, lists that lack cmake, lists
//                    whose downloads fail
//   offers-no=P virtual=P broken=P conflict=P:Q   the mirror lacks P,
//                    has it only as a virtual package, cannot install it
//                    for a held dependency, or installs it only by
//                    removing Q
//   sources=list|deb822   a line of sources.list, or a .sources file, that
//                    apt cannot parse
//   lock=lists|archives|dpkg[:S]   another program holds that lock of apt's
//                    for S seconds, or for ever
//   lslocks=missing  no lslocks to see the kernel's locks with
//   room=K           K kB free for the downloads, which take 1024 each
//   tmp-room=K       K kB free in the temporary folder that apt splits the
//                    lists' signed file in (which takes 200)
//   tmpdir=small     TMPDIR names a folder of its own (for tmp-room)
//   interrupt=terminal|apt[:installed]|typed   a Ctrl-C at the terminal
//                    during the download, or one that only apt gets, or
//                    either once dpkg has installed everything (see the
//                    stand-ins); or one typed at the terminal (with tty)
//                    once apt shows that it waits for dpkg's lock
//   ignoring=INT     setup.sh is started ignoring SIGINT
//   out=full         setup.sh's output goes to /dev/full
//   tmpdir=missing|full|cleaned   TMPDIR names no folder; or setup.sh
//                    runs with a file size limit of 0, as on a full file
//                    system (only its own files in TMPDIR are regular files
//                    that it writes); or a cleaner empties TMPDIR while apt
//                    runs
//   update=fails|silent dpkg=fails interrupted no-sources lang=de
struct Case {
    const char* name;
    const char* world;
    // setup.sh's arguments, a word each.
    const char* arguments;
    int status;
    // An extended regular expression that its last "setup.sh:" line holds,
    // or "-" for no such line.
    const char* line;
    // An extended regular expression for all that it asked of sudo and
    // apt-get, a word each, or "-" for nothing.
    const char* calls;
};

// clang-format off
const Case cases[] = {
    { "InstallsWhatIsMissing", "", "build", 0, R"(^setup.sh: installing g\+\+ make cmake$)", "sudo-n simulate download install" },
    { "CountsHeldPackagesAsInstalled", "sudo=none held=g++ have=make,cmake", "build", 0, "-", "-" },
    { "InstallsARemovedOneKeptConfigured", "gone=make have=g++,cmake", "build", 0, "^setup.sh: installing make$", "sudo-n simulate download install" },
    { "FetchesMissingListsAsRoot", "root lists=missing", "build", 0, R"(installing g\+\+ make cmake$)", "update simulate download install" },
    { "WithoutSudoSaysToBeRoot", "sudo=none", "build", 1, "run me as root, or install sudo", "-" },
    { "SudoWithoutATerminalForItsPassword", "sudo=password", "build", 1, R"(sudo refused to let me install g\+\+ make cmake as root without a password .*no terminal)", "sudo-n" },
    { "SudoWithoutATerminalWhenTheListsAreMissing", "sudo=password lists=missing", "build", 1, "sudo refused .*no terminal", "sudo-n" },
    { "SudoAsksAtTheTerminal", "sudo=password tty", "build", 0, R"(installing g\+\+ make cmake$)", "sudo-n sudo simulate download install" },
    { "SudoRefusesThePasswordTyped", "sudo=password password=wrong tty", "build", 1, R"(sudo refused to let me install g\+\+ make cmake as root)", "sudo-n sudo" },
    { "NoAptSources", "no-sources", "build", 1, "has no apt sources", "sudo-n" },
    { "SourcesListThatAptCannotRead", "sources=list", "build", 1, R"(^setup.sh: apt cannot read this machine's apt sources \(apt said why above\); correct them in .*/sources.list or .*/sources.list.d/, then run me again$)", "sudo-n simulate simulate" },
    { "SourcesThatAptCannotReadWithoutLists", "sources=list lists=missing", "build", 1, R"(^setup.sh: apt cannot read this machine's apt sources \(apt said why above\))", "sudo-n update" },
    { "SourcesFileThatAptCannotRead", "sources=deb822", "build", 1, R"(^setup.sh: apt cannot read this machine's apt sources \(apt said why above\))", "sudo-n simulate simulate" },
    { "AnInterruptedDpkg", "interrupted", "build", 1, "dpkg was interrupted.*dpkg --configure -a", "sudo-n" },
    { "ListsThatCannotBeFetched", "lists=missing update=fails", "build", 1, "could not fetch the package lists .*network", "sudo-n update" },
    { "ListsThatLackAPackage", "lists=partial", "build", 0, R"(installing g\+\+ make cmake$)", "sudo-n simulate update simulate download install" },
    { "ListsTooOldToDownloadFrom", "lists=old", "build", 0, R"(installing g\+\+ make cmake$)", "sudo-n simulate download update simulate download install" },
    { "OldListsAndTheMirrorFailsToo", "lists=old update=fails", "build", 1, "could not fetch the package lists", "sudo-n simulate download update" },
    { "APackageNoSourceOffers", "offers-no=cmake", "build", 1, R"(sources offer no cmake \()", "sudo-n simulate update simulate simulate" },
    { "APackageNoSourceOffersInGerman", "offers-no=cmake lang=de", "build", 1, R"(sources offer no cmake \()", "sudo-n simulate update simulate simulate" },
    { "NoCandidate", "virtual=make offers-no=cmake", "build", 1, R"(sources offer no make cmake \()", "sudo-n simulate update simulate simulate" },
    { "AnInstallThatWouldRemoveAPackage", "conflict=cmake:busybox", "build", 1, "would remove busybox, and I remove nothing", "sudo-n simulate" },
    { "AnInstallThatWouldRemoveAPackageInGerman", "conflict=cmake:busybox lang=de", "build", 1, "would remove busybox, and I remove nothing", "sudo-n simulate" },
    { "AHeldDependencyFetchesNoLists", "broken=cmake", "build", 1, R"(cannot install g\+\+ make cmake beside)", "sudo-n simulate simulate" },
    { "DpkgsLockHeldPastTheWait", "lock=dpkg", "build", 1, "could not download .*lock for more than [0-9]+ minutes", "sudo-n simulate download" },
    { "DpkgsLockHeldPastTheWaitInGerman", "lock=dpkg lang=de", "build", 1, "could not download .*lock for more than [0-9]+ minutes", "sudo-n simulate download" },
    { "DpkgsLockHeldAWhile", "lock=dpkg:30", "build", 0, R"(installing g\+\+ make cmake$)", "sudo-n simulate download install" },
    { "TheListsLockHeldPastTheWaitAsRoot", "root lists=missing lock=lists", "build", 1, "could not fetch the package lists: .*lock for more than", "update update" },
    { "AnotherRunFetchingTheListsAsRoot", "root lists=missing lock=lists:5", "build", 0, R"(installing g\+\+ make cmake$)", "update simulate download install" },
    { "AnotherRunFetchingTheListsAsRootInGerman", "root lists=missing lock=lists:5 lang=de", "build", 0, R"(installing g\+\+ make cmake$)", "update simulate download install" },
    { "AnotherRunFetchingListsThatLackAPackage", "lists=partial lock=lists:5", "build", 0, R"(installing g\+\+ make cmake$)", "sudo-n simulate update simulate download install" },
    { "AnotherRunDownloading", "lock=archives:30", "build", 0, "waiting up to [0-9]+ minutes for .* to let go of .*archives/lock$", "sudo-n simulate download( download)+ install" },
    { "AnotherRunDownloadingWithoutLslocks", "lock=archives:30 lslocks=missing", "build", 0, R"(lslocks is missing \(Debian: util-linux\), so I cannot see when it does)", "sudo-n simulate download download download download install" },
    { "TheListsLockHeldPastTheWaitWithoutLslocks", "root lists=missing lock=lists lslocks=missing", "build", 1, "could not fetch the package lists: .*lock for more than", "update( update)+" },
    { "NoRoomForTheDownloads", "room=2000", "build", 1, R"(could not download g\+\+ make cmake: it takes 3 MB in .*/archives/, which has 1 MB free)", "sudo-n simulate download" },
    { "NoRoomForTheDownloadsInGerman", "room=2000 lang=de", "build", 1, "it takes 3 MB in .*/archives/, which has 1 MB free", "sudo-n simulate download" },
    { "NoRoomForAptsTemporaryFiles", "lists=missing tmp-room=150", "build", 1, R"(^setup.sh: could not fetch the package lists: apt's temporary folder /tmp has 150 kB free, too little for its own files \(apt said what failed above\); make room there, then run me again$)", "sudo-n update" },
    { "NoRoomForAptsTemporaryFilesAsRoot", "root lists=missing tmpdir=small tmp-room=150", "build", 1, R"(: apt's temporary folder .*/small has 150 kB free, too little)", "update" },
    { "CtrlCAtTheTerminal", "interrupt=terminal", "build", 130, "interrupted by SIGINT before I had installed everything", "sudo-n simulate download" },
    { "CtrlCThatOnlyAptGets", "interrupt=apt", "build", 130, "apt-get was interrupted by SIGINT before I had installed everything", "sudo-n simulate download" },
    { "CtrlCStartedIgnoringSigint", "interrupt=terminal ignoring=INT", "build", 130, "apt-get was interrupted by SIGINT before I had installed everything", "sudo-n simulate download" },
    { "CtrlCOnceDpkgHasInstalledEverything", "interrupt=terminal:installed", "build", 130, "^setup.sh: interrupted by SIGINT, but everything is installed", "sudo-n simulate download install" },
    { "CtrlCThatOnlyAptGetsOnceDpkgHasInstalledEverything", "interrupt=apt:installed", "build", 130, "apt-get was interrupted by SIGINT, but everything is installed", "sudo-n simulate download install" },
    { "CtrlCTypedWhileAptWaitsForDpkgsLock", "lock=dpkg tty interrupt=typed", "build", 130, "^setup.sh: interrupted by SIGINT before I had installed everything", "sudo-n simulate download" },
    { "OutputToAFullDevice", "out=full", "build", 1, R"(could not write apt-get.s output to my standard output \(write error: No space left on device\))", "sudo-n simulate download" },
    { "ListsThatFailToComeUnexplained", "lists=missing update=silent", "build", 1, "could not fetch the package lists .*ended with status 100, and said nothing of why", "sudo-n update" },
    { "NoFolderForTemporaryFiles", "tmpdir=missing", "build", 1, R"(could not make a temporary folder in .*/none \(mktemp said why)", "sudo-n" },
    { "AFullFolderForTemporaryFiles", "tmpdir=full", "build", 1, R"(could not write my temporary files in .*/tmp \(File too large\); make room there)", "sudo-n" },
    { "AFolderForTemporaryFilesEmptiedDuringTheRun", "tmpdir=cleaned", "build", 1, R"(could not write my temporary files in .*/tmp \(No such file or directory\))", "sudo-n simulate download" },
    { "DpkgFails", "dpkg=fails", "build", 1, R"(apt-get could not install g\+\+ make cmake \()", "sudo-n simulate download install" },
    { "AptInstallsAVirtualPackagesProvider", "virtual=cmake:cmake-data", "build", 1, "but dpkg has not installed cmake$", "sudo-n simulate download install" },
    { "NoMode", "", "", 2, "name what to install; usage: sh setup.sh build . test . cross . ci$", "-" },
    { "AnUnknownMode", "", "bogus", 2, "unknown mode .bogus.; usage:", "-" },
    { "MoreThanAMode", "", "build extra", 2, "build takes nothing more, but was given: extra; usage:", "-" },
};
// clang-format on

// The plain tools that setup.sh and the stand-ins use, linked from this
// machine's, and the programs that the stand-ins are.
const char* const tools[]
    = { "sh", "cat", "cp", "env", "find", "grep", "ls", "mktemp", "rm", "sed", "tee", "tr", "true", "awk", "prlimit" };
const char* const standins[]
    = { "apt-get", "apt-config", "dpkg", "dpkg-query", "id", "sudo", "lslocks", "df", "date", "sleep" };

std::vector<std::string> words(const std::string& text, char separator = ' ')
{
    std::vector<std::string> found;
    std::istringstream stream(text);
    for (std::string word; std::getline(stream, word, separator);)
        if (!word.empty())
            found.push_back(word);
    return found;
}

std::string joined(const std::vector<std::string>& parts, const std::string& separator)
{
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : separator) + part;
    return text;
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeFile(const std::filesystem::path& path, const std::string& text, bool append = false)
{
    std::ofstream file(path, append ? std::ios::app : std::ios::trunc);
    file << text;
    if (!file.flush())
        ADD_FAILURE() << "could not write " << path;
}

testing::AssertionResult holdsPattern(
    const char* textExpression, const char* patternExpression, const std::string& text, const std::string& pattern)
{
    regex_t compiled;
    if (regcomp(&compiled, pattern.c_str(), REG_EXTENDED | REG_NOSUB) != 0)
        return testing::AssertionFailure()
            << patternExpression << ", /" << pattern << "/, is no extended regular expression";
    const bool found = regexec(&compiled, text.c_str(), 0, nullptr, 0) == 0;
    regfree(&compiled);
    if (found)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << textExpression << "\n  Actual: \"" << text << "\"\nExpected: to match /"
                                       << pattern << "/";
}

[[noreturn]] void failInChild(const char* what)
{
    const std::string message = std::string("test child: ") + what + ": " + std::strerror(errno) + "\n";
    (void)!write(STDERR_FILENO, message.data(), message.size());
    _exit(127);
}

// How a run of setup.sh is started.
struct Launch {
    std::vector<std::string> command;
    std::vector<std::string> environment;
    // Where its standard output goes; its error output is read. At a
    // terminal (device >= 0), both are the terminal, and so is its input.
    std::string output;
    int terminal = -1;
    int device = -1;
    bool asOnAFullFileSystem = false;
    // Typed at the terminal once the run has printed this, if not empty.
    std::string typeAfter;
    std::string typed;
};

struct Ran {
    int status = -1;
    std::string said;
    bool typed = false;
    bool timedOut = false;
};

// Runs the command of LAUNCH in a session of its own, with no controlling
// terminal unless it is given one, and reads what it says until it ends.
Ran run(const Launch& launch)
{
    int pipeFds[2] = { -1, -1 };
    if (launch.device < 0 && pipe2(pipeFds, O_CLOEXEC) != 0)
        return Ran {};
    // execve's lists of words, each ending in a null pointer.
    const auto pointers = [](const std::vector<std::string>& texts) {
        std::vector<char*> list(texts.size() + 1, nullptr);
        std::transform(texts.begin(), texts.end(), list.begin(),
            [](const std::string& text) { return const_cast<char*>(text.c_str()); });
        return list;
    };
    std::vector<char*> argv = pointers(launch.command);
    std::vector<char*> envp = pointers(launch.environment);

    const pid_t child = fork();
    if (child == 0) {
        if (setsid() < 0)
            failInChild("setsid");
        if (launch.device >= 0) {
            close(launch.terminal);
            if (ioctl(launch.device, TIOCSCTTY, 0) != 0)
                failInChild("TIOCSCTTY");
            for (int fd = 0; fd <= 2; ++fd)
                if (dup2(launch.device, fd) < 0)
                    failInChild("dup2");
            if (launch.device > 2)
                close(launch.device);
        } else {
            const int input = open("/dev/null", O_RDONLY);
            const int output = open(launch.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (input < 0 || output < 0)
                failInChild("open");
            if (dup2(input, 0) < 0 || dup2(output, 1) < 0 || dup2(pipeFds[1], 2) < 0)
                failInChild("dup2");
        }
        if (launch.asOnAFullFileSystem) {
            // A write past the limit fails, where SIGXFSZ is ignored.
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit { };
            if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
                failInChild("getrlimit");
            limit.rlim_cur = 0;
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                failInChild("setrlimit");
        }
        execve(argv[0], argv.data(), envp.data());
        failInChild(argv[0]);
    }
    Ran result;
    if (child < 0)
        return result;
    int reader = launch.terminal;
    if (launch.device >= 0) {
        close(launch.device);
    } else {
        close(pipeFds[1]);
        reader = pipeFds[0];
    }
    const auto deadline = std::chrono::steady_clock::now() + Deadline;
    for (;;) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            kill(-child, SIGKILL);
            break;
        }
        pollfd watched { reader, POLLIN, 0 };
        if (poll(&watched, 1, static_cast<int>(left.count())) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        char buffer[4096];
        const ssize_t got = read(reader, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // EOF, or EIO from a terminal that no program has open any more.
        if (got <= 0)
            break;
        result.said.append(buffer, static_cast<size_t>(got));
        if (!launch.typeAfter.empty() && !result.typed && result.said.find(launch.typeAfter) != std::string::npos) {
            result.typed = write(launch.terminal, launch.typed.data(), launch.typed.size())
                == static_cast<ssize_t>(launch.typed.size());
        }
    }
    close(reader);
    int status = 0;
    if (waitpid(child, &status, 0) == child)
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// Whether a shell started ignoring SIGINT, which then runs another (exec),
// starts programs that ignore it too, as the kernel has it; an emulator may
// not (HACKING.md names those).
bool keepsIgnoredInterrupt()
{
    const std::string sh = onPath("sh");
    Launch probe;
    probe.command = { sh, "-c", R"(trap "" INT; exec "$@")", "sh", sh, "-c", R"(sh -c 'kill -INT $$; echo yes' >&2)" };
    probe.environment = { "PATH=" + std::string(std::getenv("PATH") == nullptr ? "" : std::getenv("PATH")) };
    probe.output = "/dev/null";
    return run(probe).said == "yes\n";
}

// GoogleTest names a case by its name.
void PrintTo(const Case& tried, std::ostream* out)
{
    *out << tried.name;
}

class SetupScript : public testing::TestWithParam<Case> { };

TEST_P(SetupScript, Runs)
{
    namespace fs = std::filesystem;
    const Case& tried = GetParam();
    const fs::path dir = fs::path(facts::workDir) / tried.name;
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    for (const char* folder : { "bin", "lists/partial", "archives", "dpkg/updates", "sources.list.d" })
        fs::create_directories(dir / folder);
    for (const char* tool : tools) {
        const std::string found = onPath(tool);
        ASSERT_NE(found, "") << "no " << tool << " on the PATH, which setup.sh needs";
        fs::create_symlink(found, dir / "bin" / tool);
    }
    for (const char* standin : standins)
        fs::create_symlink(facts::standins, dir / "bin" / standin);
    for (const char* empty : { "lists/lock", "archives/lock", "dpkg/lock-frontend", "dpkg.db", "calls" })
        writeFile(dir / empty, "");
    writeFile(dir / "clock", "1000000\n");
    writeFile(dir / "sources.list", "deb http://mirror.invalid/debian stable main\n");
    std::vector<std::string> mirror = { "g++", "make", "cmake", "busybox" };
    // Appends WORDS to the mirror's line of PACKAGE.
    const auto mark = [&mirror](const std::string& package, const std::string& words) {
        for (std::string& line : mirror)
            if (line == package)
                line += " " + words;
    };

    std::string uid = "1000";
    std::string sudo = "nopasswd";
    std::string password = "right";
    std::string lang = "C.UTF-8";
    std::string lists = "fresh";
    std::string output = (dir / "out").string();
    std::string tmpdir;
    std::string typed;
    bool tty = false;
    bool ignoringInterrupt = false;
    bool fullTmpdir = false;
    for (const std::string& word : words(tried.world)) {
        const std::string key = word.substr(0, word.find('='));
        const std::string value = word.find('=') == std::string::npos ? "" : word.substr(word.find('=') + 1);
        const std::string before = value.substr(0, value.find(':'));
        const std::string after = value.find(':') == std::string::npos ? "" : value.substr(value.find(':') + 1);
        if (word == "root") {
            uid = "0";
        } else if (word == "sudo=none") {
            fs::remove(dir / "bin/sudo");
        } else if (key == "sudo") {
            sudo = value;
        } else if (key == "password") {
            password = value;
        } else if (word == "tty") {
            tty = true;
        } else if (word == "lang=de") {
            lang = "de_DE.UTF-8";
        } else if (key == "have" || key == "held" || key == "gone") {
            std::string status = "deinstall ok config-files";
            if (key == "have")
                status = "install ok installed";
            else if (key == "held")
                status = "hold ok installed";
            for (const std::string& package : words(value, ','))
                writeFile(dir / "dpkg.db", package + " " + status + "\n", true);
        } else if (key == "lists") {
            lists = value;
        } else if (key == "offers-no") {
            mirror.erase(std::remove(mirror.begin(), mirror.end(), value), mirror.end());
        } else if (key == "virtual") {
            mark(before, after.empty() ? "no-candidate" : "provided-by=" + after);
        } else if (key == "broken") {
            mark(value, "held-dependency");
        } else if (key == "conflict") {
            mark(before, "removes=" + after);
        } else if (word == "sources=list") {
            writeFile(dir / "sources.list", "deb stable main\n");
        } else if (word == "sources=deb822") {
            writeFile(dir / "sources.list.d/debian.sources", "Types: deb\n");
        } else if (word == "update=fails" || word == "update=silent" || word == "dpkg=fails") {
            writeFile(dir / (key + "-" + value), "");
        } else if (key == "lock") {
            writeFile(dir / ("lock-" + before),
                (after.empty() ? std::string("9999999999") : std::to_string(1000000 + std::stoi(after))) + "\n");
        } else if (word == "lslocks=missing") {
            fs::remove(dir / "bin/lslocks");
        } else if (key == "room" || key == "tmp-room" || key == "interrupt") {
            writeFile(dir / key, value + "\n");
            if (word == "interrupt=typed")
                typed = "\x03";
        } else if (word == "ignoring=INT") {
            ignoringInterrupt = true;
        } else if (word == "out=full") {
            output = "/dev/full";
        } else if (word == "tmpdir=missing") {
            tmpdir = (dir / "none").string();
        } else if (word == "tmpdir=small" || word == "tmpdir=full" || word == "tmpdir=cleaned") {
            tmpdir = (dir / (value == "small" ? "small" : "tmp")).string();
            fs::create_directory(tmpdir);
            if (value == "full") {
                fullTmpdir = true;
                output = "/dev/null";
                writeFile(dir / "tmp-full", "");
            }
            if (value == "cleaned")
                writeFile(dir / "tmp-cleaned", "");
        } else if (word == "interrupted") {
            writeFile(dir / "dpkg/updates/0001", "");
        } else if (word == "no-sources") {
            writeFile(dir / "sources.list", "# deb http://mirror.invalid/debian stable main\n");
        } else {
            FAIL() << "the case names '" << word << "', which no world has";
        }
    }
    if (ignoringInterrupt && !keepsIgnoredInterrupt())
        GTEST_SKIP() << "here a shell started ignoring SIGINT, as this case starts setup.sh, starts programs that do "
                        "not ignore it: this machine's emulator loses an ignored signal across exec (HACKING.md)";
    Launch launch;
    if (tty) {
        const std::string missing = pseudoTerminalMissing();
        if (!missing.empty())
            GTEST_SKIP() << "this case runs setup.sh at a terminal, and " << missing;
        ASSERT_EQ(openpty(&launch.terminal, &launch.device, nullptr, nullptr, nullptr), 0)
            << "openpty: " << std::strerror(errno);
    }
    std::string mirrorText;
    std::string withoutCmake;
    for (const std::string& line : mirror) {
        mirrorText += line + "\n";
        if (line != "cmake")
            withoutCmake += line + "\n";
    }
    writeFile(dir / "mirror", mirrorText);
    const fs::path listsFile = dir / "lists/mirror.invalid_dists_stable_main_binary-amd64_Packages";
    if (lists == "fresh")
        writeFile(listsFile, mirrorText);
    else if (lists == "partial")
        writeFile(listsFile, withoutCmake);
    else if (lists == "old")
        writeFile(listsFile, mirrorText + "old\n");

    const std::string sh = (dir / "bin/sh").string();
    if (ignoringInterrupt)
        launch.command = { sh, "-c", R"(trap "" INT; exec "$@")", "sh", sh };
    else
        launch.command = { sh };
    launch.command.push_back(facts::setupScript);
    for (const std::string& argument : words(tried.arguments))
        launch.command.push_back(argument);
    launch.environment = { "PATH=" + (dir / "bin").string(), "HOME=" + dir.string(), "LANG=" + lang, "SHELL=" + sh,
        "STANDIN_DIR=" + dir.string(), "STANDIN_UID=" + uid, "STANDIN_SUDO=" + sudo, "STANDIN_PASSWORD=" + password };
    if (!tmpdir.empty())
        launch.environment.push_back("TMPDIR=" + tmpdir);
    launch.output = output;
    launch.asOnAFullFileSystem = fullTmpdir;
    if (!typed.empty()) {
        launch.typeAfter = "Waiting for cache lock";
        launch.typed = typed;
    }
    const Ran ran = run(launch);

    // A terminal ends each line with a carriage return, and a line that one
    // only begins again is not a line of its own.
    std::vector<std::string> lines = linesOf(ran.said);
    for (std::string& line : lines)
        if (tty && !line.empty() && line.back() == '\r')
            line.pop_back();
    std::string lastLine;
    std::vector<std::string> errors;
    for (const std::string& line : lines) {
        if (line.rfind("setup.sh: ", 0) == 0)
            lastLine = line;
        if (line.rfind("E: ", 0) == 0)
            errors.push_back(line);
    }
    std::vector<std::string> again;
    std::sort(errors.begin(), errors.end());
    for (size_t i = 1; i < errors.size(); ++i)
        if (errors[i] == errors[i - 1] && (again.empty() || again.back() != errors[i]))
            again.push_back(errors[i]);
    const std::vector<std::string> asked = words(readFile(dir / "calls"), '\n');
    const std::string calls = asked.empty() ? "-" : joined(asked, " ");

    SCOPED_TRACE("what setup.sh " + joined(words(tried.arguments), " ") + " said, in the world '" + tried.world + "':\n"
        + ran.said);
    ASSERT_FALSE(ran.timedOut) << "it did not end within " << Deadline.count() << " seconds";
    if (!typed.empty()) {
        EXPECT_TRUE(ran.typed) << "it never showed that apt waits for a lock, so no Ctrl-C was typed";
    }
    EXPECT_EQ(ran.status, tried.status);
    if (std::string(tried.line) == "-") {
        EXPECT_EQ(lastLine, "") << "where nothing was to be said";
    } else {
        EXPECT_PRED_FORMAT2(holdsPattern, lastLine, tried.line);
    }
    // A failure says its cause last.
    if (ran.status != 0 && !lines.empty()) {
        EXPECT_EQ(lines.back(), lastLine) << "it did not end with a setup.sh: line";
    }
    // The shell's own errors name the script.
    EXPECT_EQ(ran.said.find(std::string(facts::setupScript) + ": "), std::string::npos)
        << "the shell reported an error of the script's own";
    EXPECT_EQ(joined(again, "\n"), "") << "apt's errors that it showed twice";
    EXPECT_PRED_FORMAT2(holdsPattern, calls, "^(" + std::string(tried.calls) + ")$");
}

std::string caseName(const testing::TestParamInfo<Case>& tried)
{
    return tried.param.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, SetupScript, testing::ValuesIn(cases), caseName);

} // namespace
