/*
 * Answers HTTP requests with whatever a handler function returns and keeps a record of them. The
 * constructor takes a free port and starts an accepting thread, which gives a new connection its
 * own thread; that one reads the request, records it, calls the handler and sends the response. A
 * response may pause halfway: WaitUntilHeld() tells the test that the first part is out, and
 * Release() lets the rest follow. The record and the two flags of that exchange are shared under
 * one mutex. The destructor ends the pauses and joins the threads.
 */
#pragma once
// A small HTTP and HTTPS server on the loopback interface for the downloader's
// tests and benchmark: one thread per connection, one request per connection.
// The HTTPS certificates come from an authority the test makes with the
// openssl command.
#include <arpa/inet.h>
#include <signal.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testhttp {

// A certificate authority and a server certificate it signed, in a folder of their own.
struct Certificates {
    // The three members are file paths, not the PEM text itself.
    std::string authority; // PEM of the authority
    std::string certificate;
    std::string key;
};

// Makes an authority and a certificate for `host` (a name, or an address when it starts with a digit).
inline bool MakeCertificates(const std::string& folder, const std::string& host, Certificates& out)
{
    out = {folder + "/ca.pem", folder + "/server.pem", folder + "/server.key"};
    // A certificate names an IP address and a DNS name in different kinds of entry, and a client
    // compares a host with the matching kind.
    const bool address = !host.empty() && host[0] >= '0' && host[0] <= '9';
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before openssl reads it.
    std::ofstream(folder + "/ext.cnf") << "subjectAltName=" << (address ? "IP:" : "DNS:") << host << "\n";
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
    const std::string quiet = " >/dev/null 2>&1";
    // The order matters: the first command makes the authority's key and certificate, the second
    // the server's key and signing request, and the third signs that request with files from both.
    const std::string commands[] = {
        "openssl req -x509" + ec + "-keyout " + folder + "/ca.key -out " + out.authority +
            " -days 2 -subj /CN=TobinTestAuthority" + quiet,
        "openssl req" + ec + "-keyout " + out.key + " -out " + folder + "/server.csr -subj /CN=" + host + quiet,
        "openssl x509 -req -in " + folder + "/server.csr -CA " + out.authority + " -CAkey " + folder +
            "/ca.key -CAcreateserial -days 2 -extfile " + folder + "/ext.cnf -out " + out.certificate + quiet,
    };
    for (const std::string& command : commands) {
        if (std::system(command.c_str()) != 0)
            return false;
    }
    return true;
}

// What the server saw of one request.
struct Request {
    std::string method;
    std::string target;                         // the path with its leading slash
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
};

// The parts go out as body, filler, pause, rest. Content-Length covers them all, so a client in
// the pause knows that more is due.
struct Response {
    std::string body{};
    // A body of this many bytes follows `body` when not 0 (the benchmark's large documents).
    std::size_t filler = 0;
    // Sends `body`, then waits until Release() before sending `rest`.
    bool holdAfterBody = false;
    std::string rest{};
};

class LoopbackServer {
public:
    using Handler = std::function<Response(const Request&)>;

    // Plain HTTP without certificates; HTTPS with them.
    explicit LoopbackServer(Handler handler, const Certificates* tls = nullptr) : handler_(std::move(handler))
    {
        // A client that hangs up mid-response must not end the test program.
        signal(SIGPIPE, SIG_IGN);
        // If the certificate or key does not load, the constructor returns with port_ still 0,
        // which Listening() reports as false.
        if (tls) {
            context_ = SSL_CTX_new(TLS_server_method());
            if (!context_ || SSL_CTX_use_certificate_chain_file(context_, tls->certificate.c_str()) != 1 ||
                SSL_CTX_use_PrivateKey_file(context_, tls->key.c_str(), SSL_FILETYPE_PEM) != 1)
                return;
        }
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0 here, so the system picks a free one and getsockname reads it back.
        // port_ is set once everything has succeeded.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 16) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { Accept(); });
    }
    ~LoopbackServer()
    {
        // The flag is set first, so that woken threads see it. Shutting the listener down ends the
        // blocked accept. The acceptor is joined before the loop over connections_, because it is
        // the thread that appends to them, and the TLS context goes last, as connections use it.
        stopping_ = true;
        Release();
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        if (acceptor_.joinable())
            acceptor_.join();
        for (std::thread& t : connections_)
            t.join();
        if (context_)
            SSL_CTX_free(context_);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return port_; }
    bool Listening() const { return port_ != 0; }
    // Lets held responses go on.
    void Release()
    {
        // released_ stays true from here on, so a later held response no longer pauses.
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    // Blocks until a held response has sent its first part.
    void WaitUntilHeld()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return held_ || stopping_; });
    }
    std::vector<Request> Requests()
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    struct Connection {
        int socket = -1;
        SSL* ssl = nullptr;
        bool Send(const char* data, std::size_t size)
        {
            while (size > 0) {
                // One call may take only part of the data, hence the loop. SSL_write takes its
                // length as an int, so a piece is capped at 1 MiB.
                const long n = ssl ? SSL_write(ssl, data, static_cast<int>(std::min<std::size_t>(size, 1 << 20)))
                                   : send(socket, data, size, MSG_NOSIGNAL);
                if (n <= 0)
                    return false;
                data += n;
                size -= static_cast<std::size_t>(n);
            }
            return true;
        }
        long Receive(char* data, std::size_t size)
        {
            return ssl ? SSL_read(ssl, data, static_cast<int>(size)) : recv(socket, data, size, 0);
        }
    };

    void Accept()
    {
        for (;;) {
            const int client = accept(listener_, nullptr, nullptr);
            if (client < 0 || stopping_) {
                if (client >= 0)
                    close(client);
                return;
            }
            connections_.emplace_back([this, client] { Serve(client); });
        }
    }

    static bool ReadRequest(Connection& c, Request& request)
    {
        std::string data;
        char buffer[4096];
        std::size_t end;
        // Reads up to the blank line that ends the headers. The last read may already contain the
        // start of the body, which is taken over below.
        while ((end = data.find("\r\n\r\n")) == std::string::npos) {
            const long n = c.Receive(buffer, sizeof buffer);
            if (n <= 0)
                return false;
            data.append(buffer, static_cast<std::size_t>(n));
        }
        std::size_t lineEnd = data.find("\r\n");
        const std::string first = data.substr(0, lineEnd);
        const std::size_t space = first.find(' ');
        request.method = first.substr(0, space);
        // For "GET /x HTTP/1.1" the spaces are at 3 and 6, so the target is 6 - 3 - 1 = 2
        // characters from position 4: "/x".
        request.target = first.substr(space + 1, first.find(' ', space + 1) - space - 1);
        for (std::size_t at = lineEnd + 2; at < end; at = lineEnd + 2) {
            lineEnd = data.find("\r\n", at);
            const std::string line = data.substr(at, lineEnd - at);
            const std::size_t colon = line.find(':');
            std::string name = line.substr(0, colon);
            // Header names ignore case, so they are stored in lower case, and the lookup of
            // content-length below relies on that.
            for (char& ch : name)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            request.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
        }
        request.body = data.substr(end + 4);
        const auto length = request.headers.find("content-length");
        const std::size_t want = length == request.headers.end() ? 0 : std::stoul(length->second);
        while (request.body.size() < want) {
            const long n = c.Receive(buffer, sizeof buffer);
            if (n <= 0)
                return false;
            request.body.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    void Serve(int client)
    {
        Connection c{client, nullptr};
        if (context_) {
            c.ssl = SSL_new(context_);
            SSL_set_fd(c.ssl, client);
            // A client that rejects the certificate ends here, before anything is recorded in
            // requests_.
            if (SSL_accept(c.ssl) != 1) {
                SSL_free(c.ssl);
                close(client);
                return;
            }
        }
        Request request;
        if (ReadRequest(c, request)) {
            {
                // The lock covers only the record, so the handler runs without it and does not
                // hold up other connections.
                std::lock_guard lock(mutex_);
                requests_.push_back(request);
            }
            const Response response = handler_(request);
            const std::size_t total = response.body.size() + response.filler + response.rest.size();
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(total) +
                "\r\nConnection: close\r\nContent-Type: application/octet-stream\r\n\r\n";
            bool sent = c.Send(head.data(), head.size()) && c.Send(response.body.data(), response.body.size());
            if (sent && response.filler) {
                // One shared block of 1 MiB is sent repeatedly, so 5 << 20 bytes take five rounds
                // and no buffer of the full size.
                static const std::string block(1 << 20, 'x');
                for (std::size_t left = response.filler; sent && left > 0;) {
                    const std::size_t n = std::min(left, block.size());
                    sent = c.Send(block.data(), n);
                    left -= n;
                }
            }
            if (sent && response.holdAfterBody) {
                // held_ is set after the body was sent, which is what WaitUntilHeld() promises.
                // The wait gives up the mutex, so Release() can take it.
                std::unique_lock lock(mutex_);
                held_ = true;
                changed_.notify_all();
                changed_.wait(lock, [this] { return released_ || stopping_; });
            }
            if (sent && !response.rest.empty())
                c.Send(response.rest.data(), response.rest.size());
        }
        if (c.ssl) {
            SSL_shutdown(c.ssl);
            SSL_free(c.ssl);
        }
        close(client);
    }

    Handler handler_;
    SSL_CTX* context_ = nullptr;
    int listener_ = -1;
    int port_ = 0;
    // Atomic because Accept() reads it without the mutex.
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::vector<std::thread> connections_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
    bool held_ = false;
    std::vector<Request> requests_;
};

} // namespace testhttp
