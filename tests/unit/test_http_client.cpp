// The HTTP client on real Winsock: a loopback server in this process records
// each request's bytes and answers from a script (one segment, split across
// segments, no bracket, nothing, silence, a reply that never ends).
#include <gtest/gtest.h>

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/HttpClient.h"
#include "net/HttpText.h"
#include "net/UpdateCheck.h"
#include "net/Validation.h"

using namespace quarvel;

namespace {

// What the server does with one connection after reading its request.
struct Answer {
    std::vector<std::string> segments;  // sent one by one, pauseMs apart
    int pauseMs = 0;
    int holdMs = 0;                     // then waits this long before closing
};

class LoopbackServer {
public:
    explicit LoopbackServer(std::vector<Answer> answers) : answers_(std::move(answers))
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(listener_, 4);
        int size = sizeof(address);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackServer()
    {
        stop_ = true;
        thread_.join();
        closesocket(listener_);
        WSACleanup();
    }
    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    std::vector<std::string> requests()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    void serve()
    {
        for (const Answer& answer : answers_) {
            SOCKET s = acceptWithin(8000);
            if (s == INVALID_SOCKET)
                return;
            BOOL noDelay = TRUE;
            setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
            std::string request = readRequest(s);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(request);
            }
            for (size_t i = 0; i < answer.segments.size(); ++i) {
                if (i > 0 && answer.pauseMs > 0)
                    Sleep(static_cast<DWORD>(answer.pauseMs));
                send(s, answer.segments[i].data(), static_cast<int>(answer.segments[i].size()), 0);
            }
            for (int waited = 0; waited < answer.holdMs && !stop_; waited += 50)
                Sleep(50);
            shutdown(s, SD_SEND);
            closesocket(s);
        }
    }
    SOCKET acceptWithin(int timeoutMs)
    {
        for (int waited = 0; waited < timeoutMs && !stop_; waited += 100) {
            fd_set ready;
            FD_ZERO(&ready);
            FD_SET(listener_, &ready);
            timeval tv = {0, 100000};
            if (select(0, &ready, nullptr, nullptr, &tv) > 0)
                return accept(listener_, nullptr, nullptr);
        }
        return INVALID_SOCKET;
    }
    static std::string readRequest(SOCKET s)
    {
        std::string request;
        char buffer[1024];
        while (request.find("\r\n\r\n") == std::string::npos) {
            fd_set ready;
            FD_ZERO(&ready);
            FD_SET(s, &ready);
            timeval tv = {3, 0};
            if (select(0, &ready, nullptr, nullptr, &tv) <= 0)
                break;
            int n = recv(s, buffer, sizeof(buffer), 0);
            if (n <= 0)
                break;
            request.append(buffer, static_cast<size_t>(n));
        }
        return request;
    }

    std::vector<Answer> answers_;
    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
    volatile bool stop_ = false;
};

const char kOkHeaders[] = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n";

std::string updateRequestFor(const std::string& hostHeader)
{
    return "GET /quarvel/quarvel_version.php HTTP/1.1\r\nHost: " + hostHeader +
           "\r\nUser-Agent: Quarvel_v1.11.1_Build_Mar 30 2011_at_20:39:41"
           "\r\nReferer: Quarvel_v1.11.1_Build_Mar 30 2011_at_20:39:41\r\n\r\n";
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = httpTimeouts();
        latestVersion() = Version();
    }
    void TearDown() override
    {
        setHttpTimeouts(saved_);
        resetUpdateServer();
    }
    void useServer(const LoopbackServer& server) { ASSERT_TRUE(setUpdateServer(server.address().c_str())); }
    HttpTimeouts saved_;
};

long long msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

ValidationSources machine()
{
    ValidationSources s;
    for (int i = 0; i < 21; ++i)
        s.numbers[i] = i;
    s.biosVersion = "62.00.3A";
    s.gpuCodename = "GT200";
    s.glRenderer = "GeForce GTX 280/PCI/SSE2";
    s.displayDeviceString = "NVIDIA GeForce GTX 280";
    s.driverDescription = "NVIDIA GeForce GTX 280";
    s.glVersion = "3.3.0";
    s.glslVersion = "3.30 NVIDIA via Cg compiler";
    s.cpuName = "AMD Phenom(tm) II X4 940";
    s.osDescription = "Windows 7";
    s.macFound = true;
    s.macAddress = "00-1F-3C-4A-5B-6C";
    return s;
}

} // namespace

TEST_F(HttpClientTest, UpdateCheckSendsTheExactRequestAndReadsAOneSegmentAnswer)
{
    LoopbackServer server({{{std::string(kOkHeaders) + "[1.11.2]"}}, {{std::string(kOkHeaders) + "[1.11.1]"}}});
    useServer(server);
    EXPECT_EQ(checkForUpdate(), 1);
    EXPECT_EQ(latestVersion().major, 1);
    EXPECT_EQ(latestVersion().minor, 11);
    EXPECT_EQ(latestVersion().patch, 2);
    EXPECT_EQ(checkForUpdate(), 0);
    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], updateRequestFor("127.0.0.1:" + std::to_string(server.port())));
    EXPECT_EQ(requests[1], requests[0]);
}

TEST_F(HttpClientTest, AnswerSplitAcrossSegmentsIsReadWhole)
{
    // headers, then the bracket 300 ms later, then the rest; the server then
    // keeps the connection open: the closing bracket ends the reading
    Answer split;
    split.segments = {kOkHeaders, "[1.1", "1.2]"};
    split.pauseMs = 300;
    split.holdMs = 3000;
    Answer byLength;
    byLength.segments = {"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nno", " token!"};
    byLength.pauseMs = 300;
    byLength.holdMs = 3000;
    LoopbackServer server({split});
    LoopbackServer lengthServer({byLength});
    useServer(server);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(checkForUpdate(), 1);
    EXPECT_EQ(latestVersion().patch, 2);
    EXPECT_LT(msSince(start), 2500);

    useServer(lengthServer);
    start = std::chrono::steady_clock::now();
    char reply[kHttpReplyCapacity];
    int n = httpExchange("GET / HTTP/1.1\r\n\r\n", reply, sizeof(reply));
    EXPECT_LT(msSince(start), 2500);
    EXPECT_EQ(std::string(reply, static_cast<size_t>(n > 0 ? n : 0)),
              "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nno token!");
}

TEST_F(HttpClientTest, NoBracketAndEmptyAnswersFail)
{
    LoopbackServer server({{{std::string(kOkHeaders) + "1.11.2"}}, {{}}, {{}}});
    useServer(server);
    EXPECT_EQ(checkForUpdate(), -1);
    EXPECT_EQ(checkForUpdate(), -1);
    char reply[16];
    memset(reply, 'Z', sizeof(reply));
    EXPECT_EQ(httpExchange("GET / HTTP/1.1\r\n\r\n", reply, sizeof(reply)), 0);
    EXPECT_EQ(reply[0], '\0');
    EXPECT_EQ(latestVersion().major, 0);
}

TEST_F(HttpClientTest, SilentServerTimesOutWithinTheBound)
{
    Answer silent;
    silent.holdMs = 9000;
    LoopbackServer server({silent});
    useServer(server);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(checkForUpdate(), -1);
    long long elapsed = msSince(start);
    EXPECT_GE(elapsed, httpTimeouts().receiveMs - 200);
    EXPECT_LT(elapsed, 7000) << "the default receive time-out must stay a few seconds";
}

TEST_F(HttpClientTest, RefusedConnectionAndUnknownNameFailQuickly)
{
    int port;
    {
        LoopbackServer closed({});
        port = closed.port();
    }
    ASSERT_TRUE(setUpdateServer(("127.0.0.1:" + std::to_string(port)).c_str()));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(checkForUpdate(), -1);
    char reply[64];
    EXPECT_EQ(httpExchange("GET / HTTP/1.1\r\n\r\n", reply, sizeof(reply), HostLookup::HostByName), -1);
    EXPECT_LT(msSince(start), 6000);

    HttpTimeouts quick = httpTimeouts();
    quick.resolveMs = 1000;
    setHttpTimeouts(quick);
    ASSERT_TRUE(setUpdateServer("no-such-host.invalid"));
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(httpExchange("GET / HTTP/1.1\r\n\r\n", reply, sizeof(reply)), -1);
    EXPECT_EQ(httpExchange("GET / HTTP/1.1\r\n\r\n", reply, sizeof(reply), HostLookup::HostByName), -1);
    EXPECT_LT(msSince(start), 4000);
}

TEST_F(HttpClientTest, EndlessAnswerStopsAtCapacityMinusOneAndIsTerminated)
{
    Answer endless;
    endless.segments = {std::string(kOkHeaders) + std::string(6000, 'x')};
    endless.holdMs = 4000;
    LoopbackServer server({endless});
    useServer(server);
    std::vector<char> reply(kHttpReplyCapacity + 1, 'Z');
    auto start = std::chrono::steady_clock::now();
    int n = httpExchange("GET / HTTP/1.1\r\n\r\n", reply.data(), kHttpReplyCapacity);
    EXPECT_LT(msSince(start), 3000);
    EXPECT_EQ(n, kHttpReplyCapacity - 1);
    EXPECT_EQ(reply[kHttpReplyCapacity - 1], '\0');
    EXPECT_EQ(reply[kHttpReplyCapacity], 'Z');
}

TEST_F(HttpClientTest, ValidationSendsTheRecordAndReadsTheToken)
{
    LoopbackServer server({{{std::string(kOkHeaders) + "<p>[12345]</p>"}}, {{std::string(kOkHeaders) + "[_NULL_]"}},
                           {{std::string(kOkHeaders) + "[]"}}, {{}}});
    useServer(server);
    static ValidationRecord record;
    memset(&record, 0, sizeof(record));
    snprintf(record.email, sizeof(record.email), "%s", "me@example.com");
    snprintf(record.userName.source, sizeof(record.userName.source), "%s", "Anonymous");
    fillValidationRecordFrom(machine(), record);
    char token[kTokenCapacity];
    EXPECT_EQ(sendValidation(record, token, sizeof(token)), 0);
    EXPECT_STREQ(token, "12345");
    EXPECT_EQ(sendValidation(record, token, sizeof(token)), 0);
    EXPECT_STREQ(token, "_NULL_");
    EXPECT_EQ(sendValidation(record, token, sizeof(token)), 0);
    EXPECT_STREQ(token, "");
    EXPECT_EQ(sendValidation(record, token, sizeof(token)), 0);
    EXPECT_STREQ(token, "");

    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0],
              "GET /gpu/db/validate.php?vd=0|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|18|19|20|"
              "62.00.3A|AMD%20Phenomtm%20II%20X4%20940|3.30%20NVIDIA%20via%20Cg%20compiler|GT200|"
              "NVIDIA%20GeForce%20GTX%20280|3.3.0|Windows%207|NVIDIA%20GeForce%20GTX%20280|"
              "GeForce%20GTX%20280/PCI/SSE2|me@example.com|Anonymous|00-1F-3C-4A-5B-6C HTTP/1.1\r\n"
              "Host: 127.0.0.1:" + std::to_string(server.port()) +
                  "\r\n"
                  "User-Agent: Quarvel_1.11.1_Build_Mar 30 2011_at_20:39:41\r\n"
                  "Referer: Quarvel_1.11.1_Build_Mar 30 2011_at_20:39:41\r\n"
                  "\r\n");
}

TEST_F(HttpClientTest, ValidationTooLongForARequestIsNotSent)
{
    LoopbackServer server({{{std::string(kOkHeaders) + "[12345]"}}});
    useServer(server);
    static ValidationRecord record;
    memset(&record, 0, sizeof(record));
    ValidationSources s = machine();
    // six texts of 127 spaces become 6 x 381 characters
    s.cpuName = s.osDescription = s.glRenderer = s.driverDescription = s.displayDeviceString = s.gpuCodename =
        std::string(127, ' ');
    fillValidationRecordFrom(s, record);
    char token[kTokenCapacity] = "stale";
    EXPECT_EQ(sendValidation(record, token, sizeof(token)), 0);
    EXPECT_STREQ(token, "");
    Sleep(300);
    EXPECT_TRUE(server.requests().empty()) << "a cut record must never reach the server";

    // one text of spaces less: the request fits and goes out whole
    s.gpuCodename = "GT200";
    s.displayDeviceString = "x";
    memset(&record, 0, sizeof(record));
    fillValidationRecordFrom(s, record);
    EXPECT_EQ(sendValidation(record, token, sizeof(token)), 0);
    EXPECT_STREQ(token, "12345");
    std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_LE(requests[0].size(), 2047u);
    EXPECT_EQ(requests[0].substr(requests[0].size() - 4), "\r\n\r\n");
}
