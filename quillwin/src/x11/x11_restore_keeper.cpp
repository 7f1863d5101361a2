#include "x11_restore_keeper.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "core/report.h"

extern char** environ;

namespace qw::x11 {

namespace {

// Installed beside the library: <libdir>/quillwin/quillwin-keeper, found
// from where this code was loaded from, never through PATH.
std::string keeperPath() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&keeperPath), &info) || !info.dli_fname)
        return "";
    std::string lib = info.dli_fname;
    size_t slash = lib.rfind('/');
    std::string dir = slash == std::string::npos ? "." : lib.substr(0, slash);
    return dir + "/quillwin/quillwin-keeper";
}

bool sendAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// The keeper ends as soon as it reads the end of its orders; a keeper
// that does not is left to the system rather than waited for.
void reap(pid_t pid) {
    for (int i = 0; i < 200; ++i) {
        pid_t r = waitpid(pid, nullptr, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR))
            return;
        struct timespec tick = {0, 5000000};
        nanosleep(&tick, nullptr);
    }
}

}  // namespace

bool RestoreKeeper::start(const std::string& displayName, std::string& why) {
    std::string path = keeperPath();
    if (path.empty() || access(path.c_str(), X_OK) != 0) {
        why = "no " + (path.empty() ? std::string("quillwin-keeper") : path);
        return false;
    }
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        why = std::strerror(errno);
        return false;
    }
    // With standard input closed the keeper's end could land on 0, where
    // dup2 would leave it close-on-exec.
    if (fds[1] <= STDERR_FILENO) {
        int moved = fcntl(fds[1], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        ::close(fds[1]);
        fds[1] = moved;
        if (moved < 0) {
            ::close(fds[0]);
            why = std::strerror(errno);
            return false;
        }
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own session: the terminal's ^C or hang-up for the program's group
    // must not end the keeper before it has put things back.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string display = displayName;
    char* argv[] = {const_cast<char*>(path.c_str()), display.data(), nullptr};
    int rc = posix_spawn(&pid_, path.c_str(), &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        pid_ = -1;
        why = std::strerror(rc);
        return false;
    }
    socket_ = fds[0];
    return true;
}

void RestoreKeeper::update(const std::string& order, const std::string& displayName) {
    if (owed_.empty()) {
        dismiss();
        return;
    }
    if (socket_ < 0) {
        std::string why;
        if (!start(displayName, why)) {
            if (!warned_)
                warning("cannot start the restore keeper (%s); the desktop's video mode and key repeat come back "
                        "only when the program ends normally",
                        why.c_str());
            warned_ = true;
            return;
        }
        // A fresh keeper learns everything owed, not just the latest change.
        if (!sendAll(socket_, setupOrder(owed_.setup)) || !sendAll(socket_, repeatOrder(owed_.repeatOn)))
            end();
        return;
    }
    if (!sendAll(socket_, order))
        end();  // the keeper is gone; the next change starts another
}

void RestoreKeeper::owe(const std::optional<DisplaySetup>& setup, const std::string& displayName) {
    owed_.setup = setup;
    update(setupOrder(setup), displayName);
}

void RestoreKeeper::owe(std::optional<bool> repeatOn, const std::string& displayName) {
    owed_.repeatOn = repeatOn;
    update(repeatOrder(repeatOn), displayName);
}

void RestoreKeeper::dismiss() {
    owed_ = {};
    if (socket_ >= 0)
        sendAll(socket_, setupOrder(std::nullopt) + repeatOrder(std::nullopt));
    end();
}

void RestoreKeeper::end() {
    if (socket_ < 0)
        return;
    ::close(socket_);
    socket_ = -1;
    if (pid_ > 0)
        reap(pid_);
    pid_ = -1;
}

}  // namespace qw::x11
