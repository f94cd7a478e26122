// stuck-display: a test helper that stands for an X display that accepts a
// connection and never answers it.
//   stuck-display SECONDS   takes the first free display number from 500 on
//                           (its socket in /tmp/.X11-unix and the abstract
//                           name Xlib tries first), prints the number, then
//                           accepts every client without a word, printing
//                           "connected" for each, for SECONDS at most
// It ends on SIGTERM or SIGINT or after SECONDS, removing its socket. Exit
// status 0, 1 when no display number is free, 2 on bad usage.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int kFirstDisplay = 500;
constexpr int kLastDisplay = 999;
const char* const kSocketDirectory = "/tmp/.X11-unix";

volatile sig_atomic_t g_ending = 0;

void end(int)
{
    g_ending = 1;
}

// A listening socket bound to the name; -1 when the name is taken.
int listenOn(const std::string& name, bool abstract)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() + 1 >= sizeof address.sun_path)
        return -1;
    // An abstract name starts with a zero byte and has no file.
    std::memcpy(address.sun_path + (abstract ? 1 : 0), name.c_str(), name.size());
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() + (abstract ? 1 : 0));
    const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listening < 0)
        return -1;
    if (bind(listening, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listening, 8) != 0) {
        close(listening);
        return -1;
    }
    return listening;
}

}  // namespace

int main(int argc, char** argv)
{
    const int seconds = argc == 2 ? std::atoi(argv[1]) : 0;
    if (seconds <= 0) {
        std::fputs("usage: stuck-display SECONDS\n", stderr);
        return 2;
    }
    mkdir(kSocketDirectory, 01777);
    int display = kFirstDisplay;
    int abstractSocket = -1;
    int fileSocket = -1;
    std::string path;
    for (; display <= kLastDisplay; ++display) {
        path = std::string(kSocketDirectory) + "/X" + std::to_string(display);
        // A display whose lock file exists belongs to a server that may come
        // back; one whose socket file exists may be alive.
        if (access(("/tmp/.X" + std::to_string(display) + "-lock").c_str(), F_OK) == 0
            || access(path.c_str(), F_OK) == 0)
            continue;
        abstractSocket = listenOn(path, true);
        if (abstractSocket < 0)
            continue;
        fileSocket = listenOn(path, false);
        if (fileSocket >= 0)
            break;
        close(abstractSocket);
    }
    if (display > kLastDisplay) {
        std::fputs("stuck-display: no free display number\n", stderr);
        return 1;
    }
    signal(SIGTERM, end);
    signal(SIGINT, end);
    std::printf("%d\n", display);
    std::fflush(stdout);

    std::vector<int> clients;  // held open, never answered
    const std::time_t until = std::time(nullptr) + seconds;
    while (g_ending == 0 && std::time(nullptr) < until) {
        pollfd waits[2] = {{abstractSocket, POLLIN, 0}, {fileSocket, POLLIN, 0}};
        if (poll(waits, 2, 100) <= 0)
            continue;
        for (const pollfd& wait : waits) {
            if ((wait.revents & POLLIN) == 0)
                continue;
            const int client = accept(wait.fd, nullptr, nullptr);
            if (client >= 0) {
                clients.push_back(client);
                std::printf("connected\n");
                std::fflush(stdout);
            }
        }
    }
    for (int client : clients)
        close(client);
    close(abstractSocket);
    close(fileSocket);
    unlink(path.c_str());
    return 0;
}
