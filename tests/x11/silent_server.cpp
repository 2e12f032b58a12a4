// An X server address that accepts connections and never answers: listens on
// 127.0.0.1 at the first free port from 6000 + 50, prints the display (for
// example 127.0.0.1:50) and holds every connection open until it is killed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

int main() {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0) return 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int display = 50;
    for (; display < 150; ++display) {
        address.sin_port = htons(static_cast<uint16_t>(6000 + display));
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) break;
    }
    if (display == 150 || ::listen(listener, 8) != 0) return 1;
    std::printf("127.0.0.1:%d\n", display);
    std::fflush(stdout);
    std::vector<int> held;
    for (;;) {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client >= 0) held.push_back(client);  // never read, never answered
    }
}
