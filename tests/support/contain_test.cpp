// Runs one test program and ends whatever it leaves running, however the test ends: passed,
// failed, aborted by its watchdog or killed. The launcher is the child subreaper of everything the
// test starts, so that a process orphaned by the test (an X server, the service, the client)
// comes to it rather than to init; once the test has ended, every such process still running is
// named on standard error and ended, the processes that end by themselves being given a few
// seconds first. The test dies with the launcher (a kill of the whole run), and a stop signal sent
// to the launcher is passed on to the test.
//   contain_test <program> [arguments]
// Exits with the test's status (128 + the signal that ended it); a passed test that left a program
// of the build folder ($DORVANIK_BUILD_DIR) running fails with status 1: it should end what it
// starts.
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <limits.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

volatile sig_atomic_t g_testPid = 0;

void passOn(int signal)
{
    if (g_testPid > 0) {
        ::kill(g_testPid, signal);
    }
}

// The processes whose parent is this one, now.
std::vector<pid_t> children()
{
    std::vector<pid_t> found;
    const std::string self = std::to_string(::getpid());
    DIR* proc = ::opendir("/proc");
    if (!proc) {
        return found;
    }
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') {
            continue;
        }
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // pid (command) state ppid ...: the command may hold blanks and parentheses.
        const std::size_t close = text.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        char state = 0;
        long parent = 0;
        if (std::sscanf(text.c_str() + close + 1, " %c %ld", &state, &parent) == 2 &&
            std::to_string(parent) == self) {
            found.push_back(static_cast<pid_t>(pid));
        }
    }
    ::closedir(proc);
    return found;
}

std::string executable(pid_t pid)
{
    char target[PATH_MAX];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

std::string commandLine(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (char& c : text) {
        if (c == '\0') {
            c = ' ';
        }
    }
    return text;
}

// Reaps every child that has ended; true when none is left.
bool reap()
{
    for (;;) {
        const pid_t ended = ::waitpid(-1, nullptr, WNOHANG);
        if (ended > 0) {
            continue;
        }
        return ended < 0 && errno == ECHILD;
    }
}

double now()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Waits until no child is left or the seconds have passed; true when none is left.
bool awaitNoChildren(double seconds)
{
    const double deadline = now() + seconds;
    while (!reap()) {
        if (now() > deadline) {
            return false;
        }
        const timespec pause{0, 20'000'000};
        ::nanosleep(&pause, nullptr);
    }
    return true;
}

bool under(const std::string& path, const std::string& folder)
{
    return !folder.empty() && path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: contain_test <program> [arguments]\n");
        return 2;
    }
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        std::perror("contain_test: cannot collect the test's processes");
        return 2;
    }
    const pid_t self = ::getpid();
    const pid_t test = ::fork();
    if (test < 0) {
        std::perror("contain_test: fork");
        return 2;
    }
    if (test == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != self) {
            ::_exit(127);
        }
        ::execvp(argv[1], argv + 1);
        std::fprintf(stderr, "contain_test: cannot run %s: %s\n", argv[1], std::strerror(errno));
        ::_exit(127);
    }
    g_testPid = test;
    struct sigaction action
    {
    };
    action.sa_handler = passOn;
    ::sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        ::sigaction(signal, &action, nullptr);
    }

    int status = 0;
    for (;;) {
        const pid_t ended = ::waitpid(-1, &status, 0);
        if (ended == test) {
            break;
        }
        if (ended < 0 && errno != EINTR) {
            std::perror("contain_test: waitpid");
            return 2;
        }
    }
    g_testPid = 0;
    int result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);

    // What ends by itself once the test has gone (a browser engine's helpers) is given a moment.
    if (awaitNoChildren(5.0)) {
        return result;
    }
    std::string buildFolder;
    if (const char* folder = std::getenv("DORVANIK_BUILD_DIR")) {
        char resolved[PATH_MAX];
        buildFolder = ::realpath(folder, resolved) ? resolved : folder;
    }
    bool leftOwnProgram = false;
    // Ending a process hands its own children to this one: go on until none is left.
    for (int round = 0; round < 20 && !reap(); ++round) {
        const std::vector<pid_t> left = children();
        for (const pid_t pid : left) {
            const std::string program = executable(pid);
            leftOwnProgram = leftOwnProgram || under(program, buildFolder);
            std::fprintf(stderr, "contain_test: %s left process %d running (%s): ending it\n", argv[1],
                         static_cast<int>(pid), commandLine(pid).c_str());
            ::kill(pid, SIGTERM);
        }
        if (!awaitNoChildren(5.0)) {
            for (const pid_t pid : children()) {
                ::kill(pid, SIGKILL);
            }
            awaitNoChildren(5.0);
        }
    }
    if (result == 0 && leftOwnProgram) {
        std::fprintf(stderr, "contain_test: %s passed but left a program of the build folder running\n",
                     argv[1]);
        result = 1;
    }
    return result;
}
