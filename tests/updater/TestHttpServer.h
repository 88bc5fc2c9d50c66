#pragma once
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavo::test {

// A small HTTP/1.1 server on 127.0.0.1 (ephemeral port) for updater tests.
// Each connection runs on its own thread; every thread ends in Stop().
class CTestHttpServer {
public:
    struct Response {
        enum Mode { kNormal, kStall, kSlow };
        int status = 200;
        std::string body;
        Mode mode = kNormal;
        // kSlow: the body goes out in pieces of this size with a pause between.
        std::size_t chunkSize = 64 * 1024;
        int chunkPauseMs = 50;
    };

    CTestHttpServer();
    ~CTestHttpServer();
    CTestHttpServer(const CTestHttpServer&) = delete;
    CTestHttpServer& operator=(const CTestHttpServer&) = delete;

    // Paths not served answer 404.
    void Serve(const std::string& path, Response response);
    void Serve(const std::string& path, const std::string& body) { Serve(path, Response{200, body}); }
    std::string Url(const std::string& path) const;
    // Requests received for a path (query stripped).
    int RequestCount(const std::string& path) const;
    void Stop();

private:
    void AcceptLoop();
    void Handle(int fd);
    bool SendAll(int fd, const char* data, std::size_t size);
    // Waits up to `ms`; false when the server is stopping.
    bool Pause(int ms);

    int m_listenFd = -1;
    int m_stopPipe[2] = {-1, -1};
    int m_port = 0;
    std::thread m_acceptThread;
    mutable std::mutex m_mutex;
    std::map<std::string, Response> m_routes;
    std::map<std::string, int> m_requests;
    std::vector<std::thread> m_connections;
    bool m_stopped = false;
};

} // namespace tavo::test
