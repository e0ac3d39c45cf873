/*
 * Lets a test register canned answers, point a client at Url() and then check how often each path
 * was asked for. The constructor opens the listening socket and starts an accept thread, which
 * hands each connection to Serve(). Serve() reads one request, counts it, copies the matching
 * route and writes the reply. The test and server threads share the routes, counters and thread
 * list under one mutex, while an atomic stop flag is polled by the waiting loops so that shutdown
 * stays quick.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 and an ephemeral port, for tests of web requests.
// Answers GET requests from a table of routes; counts the requests per path. Every connection
// is served on its own thread; Stop() (or the destructor) ends and joins them all, slow answers
// included.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ws::test {

// The setters return the route itself, so a test can chain them, as in HttpRoute(200,
// "x").Delay(300).NoLength().
struct HttpRoute {
    HttpRoute() = default;
    HttpRoute(int status, std::string body, std::string type = "text/plain")
        : status(status), body(std::move(body)), contentType(std::move(type)) {}
    HttpRoute& Delay(int ms) { return delayMs = ms, *this; }
    HttpRoute& NoLength() { return sendLength = false, *this; }
    HttpRoute& Redirect(std::string to) { return location = std::move(to), *this; }

    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    int delayMs = 0;         // wait before answering
    bool sendLength = true;  // false: no Content-Length, the body ends when the connection closes
    std::string location;    // a Location header (redirects)
};

class LocalHttpServer {
public:
    LocalHttpServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd_ < 0) throw std::runtime_error("socket failed");
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 makes the kernel choose a free port; getsockname below reads back which one it
        // was.
        a.sin_port = 0;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 16) != 0)
            throw std::runtime_error("bind/listen failed");
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // Started last, once the socket listens and port_ is set.
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }
    ~LocalHttpServer() { Stop(); }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const { return port_; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // Replaces an earlier route for the same path, also while the server runs. The key must equal
    // the whole request target, query string included.
    void Route(const std::string& path, HttpRoute r) {
        std::lock_guard lock(mutex_);
        routes_[path] = std::move(r);
    }
    // Requests answered with 404 count too; a path never asked for gives 0.
    int Hits(const std::string& path) {
        std::lock_guard lock(mutex_);
        return hits_[path];
    }
    int TotalHits() {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (auto& [p, h] : hits_) n += h;
        return n;
    }

    // Ends every connection and closes the port (later connections are refused).
    void Stop() {
        // Only the first call does the work, so the destructor is harmless after an explicit
        // Stop().
        if (stop_.exchange(true)) return;
        // The acceptor goes first: once it has ended, no thread can be added to the list taken
        // below.
        acceptor_.join();
        std::vector<std::thread> conns;
        {
            // The list is swapped out so that the joins run without the lock; Serve() needs it,
            // and joining while holding it could deadlock.
            std::lock_guard lock(mutex_);
            conns.swap(connections_);
        }
        for (auto& t : conns) t.join();
        ::close(fd_);
    }

    // A port on 127.0.0.1 where nothing listens.
    static int ClosedPort() {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        ::close(fd);
        return ntohs(a.sin_port);
    }

private:
    void AcceptLoop() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // The short timeout lets the loop see stop_ within about 20 ms when no client comes.
            if (::poll(&p, 1, 20) <= 0) continue;
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::lock_guard lock(mutex_);
            connections_.emplace_back([this, c] { Serve(c); });
        }
    }

    bool SendAll(int c, const std::string& s) {
        size_t off = 0;
        while (off < s.size()) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
            // that would kill the test process. A send may take only part of the data, hence the
            // offset.
            ssize_t n = ::send(c, s.data() + off, s.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return false;
            off += size_t(n);
        }
        return true;
    }

    void Serve(int c) {
        std::string req;
        char buf[2048];
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The headers may arrive in several pieces, so read on until the blank line that ends
        // them, for at most 5 seconds.
        while (req.find("\r\n\r\n") == std::string::npos && !stop_ &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            req.append(buf, size_t(n));
        }
        std::string path;
        // For "GET /a?x=1 HTTP/1.1" the second space is at 10, so 6 characters from 4 give
        // "/a?x=1". Other methods leave the path empty.
        if (req.rfind("GET ", 0) == 0) path = req.substr(4, req.find(' ', 4) - 4);
        HttpRoute r;
        bool found;
        {
            std::lock_guard lock(mutex_);
            // Counted before the delay and the reply, so a client that has its answer is already
            // in the count.
            hits_[path]++;
            auto it = routes_.find(path);
            found = it != routes_.end();
            // A copy, so the delay and the sending need no lock and Route() may change the table
            // meanwhile.
            if (found) r = it->second;
        }
        if (!found) r = HttpRoute(404, "no such page");
        // Sleeps in 10 ms slices to notice stop_; a delay of 25 takes three slices, about 30 ms.
        for (int waited = 0; waited < r.delayMs && !stop_; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!stop_) {
            std::string head = "HTTP/1.1 " + std::to_string(r.status) +
                               " X\r\nContent-Type: " + r.contentType + "\r\nConnection: close\r\n";
            if (r.sendLength) head += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
            if (!r.location.empty()) head += "Location: " + r.location + "\r\n";
            head += "\r\n";
            if (SendAll(c, head)) {
                // In pieces, so that a client that gives up part-way is noticed.
                for (size_t off = 0; off < r.body.size() && !stop_; off += 64 * 1024)
                    if (!SendAll(c, r.body.substr(off, 64 * 1024))) break;
            }
        }
        ::shutdown(c, SHUT_RDWR);
        ::close(c);
    }

    int fd_ = -1;
    int port_ = 0;
    // Atomic because the loops read it without the mutex.
    std::atomic<bool> stop_{false};
    std::thread acceptor_;
    // Guards connections_, routes_ and hits_.
    std::mutex mutex_;
    std::vector<std::thread> connections_;
    std::map<std::string, HttpRoute> routes_;
    std::map<std::string, int> hits_;
};

// A 2x1 PNG: an opaque red pixel, then a half-transparent blue one.
inline std::string TinyPng() {
    static const unsigned char bytes[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
        0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0xf4,
        0x22, 0x7f, 0x8a, 0x00, 0x00, 0x00, 0x0e, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
        0xcf, 0xc0, 0x00, 0x42, 0x0d, 0x00, 0x0f, 0x7a, 0x03, 0x7e, 0x77, 0xe9, 0x7f, 0x97, 0x00,
        0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    // The size is passed because the data holds zero bytes, where a plain C string would end.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

}  // namespace ws::test
