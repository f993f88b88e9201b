// SPDX-License-Identifier: GPL-3.0-or-later
// Plays a KISS TNC for the benchmark: serves the data frames of a KISS log
// over TCP on 127.0.0.1 as fast as the receiver takes them, once to each of
// CONNECTIONS connections, closing each at the end.
//   tnc_push LOG.kss CONNECTIONS PORTFILE
// Writes the port to PORTFILE once listening, and the frame count to
// standard output.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "core/read/kiss_deframer.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: tnc_push LOG.kss CONNECTIONS PORTFILE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A TNC sends data frames only; the log's metadata frames are left out.
    std::string stream;
    long frames = 0;
    kavrell::KissDeframer deframer;
    const auto keep = [&](std::string_view content) {
        if (static_cast<unsigned char>(content[0]) == kavrell::kiss::kDataCommand) {
            kavrell::AppendKissFrame(stream, content);
            ++frames;
        }
        return true;
    };
    deframer.feed(log, keep);
    deframer.finish(keep);

    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(server, 4) != 0) {
        std::perror("tnc_push");
        return 1;
    }
    socklen_t size = sizeof a;
    ::getsockname(server, reinterpret_cast<sockaddr*>(&a), &size);
    {
        std::ofstream(std::string(argv[3]) + ".tmp") << ntohs(a.sin_port) << '\n';
        std::rename((std::string(argv[3]) + ".tmp").c_str(), argv[3]);
    }
    std::printf("%ld\n", frames);
    std::fflush(stdout);
    for (int c = std::atoi(argv[2]); c > 0; --c) {
        const int fd = ::accept(server, nullptr, nullptr);
        if (fd < 0) return 1;
        for (std::size_t at = 0; at < stream.size();) {
            const ssize_t n = ::send(fd, stream.data() + at, stream.size() - at, MSG_NOSIGNAL);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }
    ::close(server);
    return 0;
}
