// Running the sync executable.
#include "ui/SyncCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#ifndef _WIN32
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
extern char** environ;
#endif

namespace {

constexpr const char* kSyncProgram = "chengxing-calendar-sync";

#ifndef _WIN32
bool isProgram(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// Beside this program first (a build folder, an unpacked tree), then where the package
// puts it.
std::string syncProgram() {
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        std::string dir(self, static_cast<std::size_t>(n));
        dir.erase(dir.rfind('/') + 1);
        if (isProgram(dir + kSyncProgram))
            return dir + kSyncProgram;
    }
    std::string installed = std::string(CALENDAR_LIBEXEC_DIR) + "/" + kSyncProgram;
    return isProgram(installed) ? installed : std::string();
}

// Asked on the terminal without echo.
std::string askPassword() {
    std::fputs("密码：", stderr);
    std::fflush(stderr);
    termios old{};
    bool quiet = ::tcgetattr(STDIN_FILENO, &old) == 0;
    if (quiet) {
        termios silent = old;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    std::string password;
    for (int c; (c = std::fgetc(stdin)) != EOF && c != '\n';)
        password += static_cast<char>(c);
    if (quiet)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    std::fputs("\n", stderr);
    return password;
}

int run(const std::string& program, const std::vector<std::string>& arguments,
        const std::string* password) {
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
        posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    }
    pid_t child = 0;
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
        std::fprintf(stderr, "无法启动 %s：%s\n", program.c_str(), std::strerror(failed));
        return 1;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
#endif

} // namespace

std::optional<std::vector<std::string>> syncArguments(const std::vector<std::string>& arguments) {
    if (arguments.size() == 1 && arguments[0] == "--sync")
        return std::vector<std::string>{"sync"};
    // Deletions the sync refused as too many, taken as meant.
    if (arguments.size() == 2 && arguments[0] == "--sync" && arguments[1] == "--allow-emptied")
        return std::vector<std::string>{"sync", "--allow-emptied"};
    if (arguments.size() >= 4 && arguments[0] == "--add-account" && arguments[2] == "--user") {
        std::vector<std::string> out{"add-account", "--url", arguments[1], "--user", arguments[3]};
        // Further choices (--calendar HREF, --default HREF) go as they are.
        out.insert(out.end(), arguments.begin() + 4, arguments.end());
        return out;
    }
    return std::nullopt;
}

std::optional<int> runSyncCommand(int argc, char* argv[]) {
    std::vector<std::string> given(argv + 1, argv + argc);
    std::optional<std::vector<std::string>> arguments = syncArguments(given);
    if (!arguments) {
        if (!given.empty() && (given[0] == "--sync" || given[0] == "--add-account")) {
            std::fputs("用法：chengxing-calendar --sync [--allow-emptied]，或 chengxing-calendar "
                       "--add-account 地址 "
                       "--user 用户名\n",
                       stderr);
            return 1;
        }
        return std::nullopt;
    }
#ifdef _WIN32
    std::fputs("这个版本没有同步程序\n", stderr);
    return 1;
#else
    std::string program = syncProgram();
    if (program.empty()) {
        std::fprintf(stderr, "找不到同步程序 %s\n", kSyncProgram);
        return 1;
    }
    if (arguments->front() == "add-account" && ::isatty(STDIN_FILENO)) {
        std::string password = askPassword();
        return run(program, *arguments, &password);
    }
    return run(program, *arguments, nullptr);
#endif
}
