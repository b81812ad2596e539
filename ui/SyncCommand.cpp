// Running the sync executable.
#include "ui/SyncCommand.h"

#include "reasons/Reasons.h"

#include <cerrno>
#include <cstdio>
#include <string>

#ifndef _WIN32
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
// Finds a helper executable, starts it as a child with this process's environment and output
// streams, waits for it and passes its exit status back. Both public functions take the same path:
// helperProgram yields a file, an empty result ends in a message and status 1, and run starts what
// was found. Only add-account on a terminal goes through askPassword first, and that password
// reaches the child through a pipe on its standard input, not in its arguments. On Windows both
// functions just print a message and return 1.
extern char** environ;
#endif

namespace {

constexpr const char* kSyncProgram = "chengxing-calendar-sync";
constexpr const char* kHolidayProgram = "chengxing-calendar-holidays";

#ifndef _WIN32
bool isProgram(const std::string& path) {
    struct stat info {};
    // The regular-file test is needed because a directory can pass X_OK too; stat follows links,
    // so a link to a program counts.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// Beside this program first (a build folder, an unpacked tree), then where the package
// puts it.
std::string helperProgram(const char* name) {
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        // readlink writes no terminating zero, so the length must come from n.
        std::string dir(self, static_cast<std::size_t>(n));
        // Keeps the slash: "/opt/x/bin/app" becomes "/opt/x/bin/", ready for the name to be
        // appended.
        dir.erase(dir.rfind('/') + 1);
        if (isProgram(dir + name))
            return dir + name;
    }
    std::string installed = std::string(CALENDAR_LIBEXEC_DIR) + "/" + name;
    return isProgram(installed) ? installed : std::string();
}

// Asked on the terminal without echo.
std::string askPassword() {
    // Echo off before the prompt shows, and nothing typed thrown away: a password typed
    // or pasted as soon as the prompt appears is neither echoed nor lost.
    termios old{};
    // Fails when standard input is no terminal; then no mode is changed and none is restored.
    bool quiet = ::tcgetattr(STDIN_FILENO, &old) == 0;
    if (quiet) {
        termios silent = old;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    }
    std::fputs("密码：", stderr);
    std::fflush(stderr);
    std::string password;
    for (int c; (c = std::fgetc(stdin)) != EOF && c != '\n';)
        password += static_cast<char>(c);
    if (quiet)
        ::tcsetattr(STDIN_FILENO, TCSANOW, &old);
    std::fputs("\n", stderr);
    return password;
}

int run(const std::string& program, const std::vector<std::string>& arguments,
        const std::string* password) {
    // These pointers borrow the callers' strings, which must stay unchanged until the spawn
    // returns.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (password) {
        if (::pipe(pipeFds) != 0)
            return 1;
        posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
        // Without this the child would itself hold a write end and never see the end of its input.
        posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    }
    pid_t child = 0;
    // The error number is the return value, not errno, so it goes straight to systemReason below.
    int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (password) {
        ::close(pipeFds[0]);
        if (!failed) {
            std::string line = *password + "\n";
            ssize_t written = ::write(pipeFds[1], line.data(), line.size());
            (void)written; // a child that ended early says why itself
        }
        ::close(pipeFds[1]);
    }
    if (failed) {
        std::fprintf(stderr, "无法启动 %s：%s\n", program.c_str(),
                     systemReason(failed).toLocal8Bit().constData());
        return 1;
    }
    int status = 0;
    // A signal can interrupt the wait; giving up then would lose the child's status.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // An exit with 3 gives 3; a child ended by a signal has no exit status and gives 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
#endif

} // namespace

int runSyncCommand(const std::vector<std::string>& arguments) {
#ifdef _WIN32
    (void)arguments;
    std::fputs("这个版本没有同步程序\n", stderr);
    return 1;
#else
    std::string program = helperProgram(kSyncProgram);
    if (program.empty()) {
        std::fprintf(stderr, "找不到同步程序 %s\n", kSyncProgram);
        return 1;
    }
    // With redirected input nothing is read here, so the child inherits the stream whole.
    if (!arguments.empty() && arguments.front() == "add-account" && ::isatty(STDIN_FILENO)) {
        std::string password = askPassword();
        return run(program, arguments, &password);
    }
    return run(program, arguments, nullptr);
#endif
}

int runHolidayUpdate(const std::vector<std::string>& arguments) {
#ifdef _WIN32
    (void)arguments;
    std::fputs("这个版本没有节假日更新程序\n", stderr);
    return 1;
#else
    std::string program = helperProgram(kHolidayProgram);
    if (program.empty()) {
        std::fprintf(stderr, "找不到节假日更新程序 %s\n", kHolidayProgram);
        return 1;
    }
    return run(program, arguments, nullptr);
#endif
}
