#include "net/HttpClient.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "net/HttpText.h"

namespace quarvel {

namespace {

HttpTimeouts g_timeouts;

// One name lookup, run on a thread of its own so that the caller can stop
// waiting for it. The caller and the thread each hold a reference; whoever
// lets go last frees the job (a lookup that outlives its wait ends on its own).
struct LookupJob {
    std::atomic<int> references{2};
    HANDLE done = nullptr;
    HostLookup how = HostLookup::AddrInfo;
    char host[kServerHostSize] = {};
    int port = 0;
    bool found = false;
    sockaddr_in address = {};
};

void releaseJob(LookupJob* job)
{
    if (--job->references == 0) {
        CloseHandle(job->done);
        delete job;
    }
}

DWORD WINAPI lookupThread(void* parameter)
{
    LookupJob* job = static_cast<LookupJob*>(parameter);
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) == 0) {
        if (job->how == HostLookup::AddrInfo) {
            addrinfo hints = {};
            hints.ai_family = AF_INET;
            hints.ai_socktype = SOCK_STREAM;
            hints.ai_protocol = IPPROTO_TCP;
            char service[8];
            snprintf(service, sizeof(service), "%d", job->port);
            addrinfo* result = nullptr;
            if (getaddrinfo(job->host, service, &hints, &result) == 0 && result) {
                if (result->ai_addr && result->ai_addrlen >= sizeof(sockaddr_in)) {
                    memcpy(&job->address, result->ai_addr, sizeof(sockaddr_in));
                    job->found = true;
                }
                freeaddrinfo(result);
            }
        } else {
            hostent* entry = gethostbyname(job->host);
            if (entry && entry->h_addrtype == AF_INET && entry->h_length == 4 && entry->h_addr_list &&
                entry->h_addr_list[0]) {
                job->address.sin_family = AF_INET;
                job->address.sin_port = htons(static_cast<u_short>(job->port));
                memcpy(&job->address.sin_addr, entry->h_addr_list[0], 4);
                job->found = true;
            }
        }
        WSACleanup();
    }
    SetEvent(job->done);
    releaseJob(job);
    return 0;
}

bool resolve(const char* host, int port, HostLookup how, int timeoutMs, sockaddr_in& address)
{
    LookupJob* job = new LookupJob;
    job->done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!job->done) {
        delete job;
        return false;
    }
    job->how = how;
    job->port = port;
    snprintf(job->host, sizeof(job->host), "%s", host);
    HANDLE thread = CreateThread(nullptr, 0, lookupThread, job, 0, nullptr);
    if (!thread) {
        CloseHandle(job->done);
        delete job;
        return false;
    }
    CloseHandle(thread);
    bool found = false;
    if (WaitForSingleObject(job->done, static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0 && job->found) {
        address = job->address;
        found = true;
    }
    releaseJob(job);
    return found;
}

// Milliseconds left until deadline (0 when passed).
int remainingMs(ULONGLONG deadline)
{
    ULONGLONG now = GetTickCount64();
    return now >= deadline ? 0 : static_cast<int>(deadline - now);
}

// Waits until the socket can be written (or failed) or read; false on a
// time-out or an error.
bool waitForSocket(SOCKET s, bool forWriting, int timeoutMs, bool* failed = nullptr)
{
    fd_set ready, errors;
    FD_ZERO(&ready);
    FD_ZERO(&errors);
    FD_SET(s, &ready);
    FD_SET(s, &errors);
    timeval tv;
    tv.tv_sec = timeoutMs / 1000;
    tv.tv_usec = (timeoutMs % 1000) * 1000;
    int n = select(0, forWriting ? nullptr : &ready, forWriting ? &ready : nullptr, &errors, &tv);
    if (n <= 0)
        return false;
    if (FD_ISSET(s, &errors)) {
        if (failed)
            *failed = true;
        return false;
    }
    return FD_ISSET(s, &ready) != 0;
}

bool connectWithin(SOCKET s, const sockaddr_in& address, int timeoutMs)
{
    if (connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
        return true;
    if (WSAGetLastError() != WSAEWOULDBLOCK)
        return false;
    if (!waitForSocket(s, true, timeoutMs))
        return false;
    int error = 0;
    int size = sizeof(error);
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0)
        return false;
    return error == 0;
}

bool sendAll(SOCKET s, const char* data, size_t length, int timeoutMs)
{
    ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    size_t sent = 0;
    while (sent < length) {
        int chunk = length - sent > 0x40000000u ? 0x40000000 : static_cast<int>(length - sent);
        int n = send(s, data + sent, chunk, 0);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
            int left = remainingMs(deadline);
            if (left > 0 && waitForSocket(s, true, left))
                continue;
        }
        return false;
    }
    return true;
}

// One read for collectAnswer: waits for the socket until the deadline.
struct SocketReader {
    SOCKET s;
    ULONGLONG deadline;
};

int readSocket(void* context, char* into, int room)
{
    SocketReader* r = static_cast<SocketReader*>(context);
    int left = remainingMs(r->deadline);
    if (left <= 0 || !waitForSocket(r->s, false, left))
        return kReadFailed;
    int n = recv(r->s, into, room, 0);
    if (n >= 0)
        return n;
    return WSAGetLastError() == WSAEWOULDBLOCK ? kReadAgain : kReadFailed;
}

int receiveAnswer(SOCKET s, char* reply, int capacity, int timeoutMs)
{
    SocketReader reader{s, GetTickCount64() + static_cast<ULONGLONG>(timeoutMs)};
    return collectAnswer(readSocket, &reader, reply, capacity);
}

} // namespace

HttpTimeouts httpTimeouts()
{
    return g_timeouts;
}

void setHttpTimeouts(const HttpTimeouts& timeouts)
{
    g_timeouts = timeouts;
}

int httpExchange(const char* request, char* reply, int capacity, HostLookup lookup)
{
    if (!request || !reply || capacity < 1)
        return -1;
    memset(reply, 0, static_cast<size_t>(capacity));
    const HttpTimeouts timeouts = g_timeouts;

    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return -1;
    int result = -1;
    sockaddr_in address = {};
    if (resolve(updateServerHost(), updateServerPort(), lookup, timeouts.resolveMs, address)) {
        SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (s != INVALID_SOCKET) {
            u_long nonBlocking = 1;
            if (ioctlsocket(s, FIONBIO, &nonBlocking) == 0 && connectWithin(s, address, timeouts.connectMs) &&
                sendAll(s, request, strlen(request), timeouts.sendMs))
                result = receiveAnswer(s, reply, capacity, timeouts.receiveMs);
            closesocket(s);
        }
    }
    WSACleanup();
    if (result > 0)
        reply[result] = '\0';
    return result;
}

} // namespace quarvel
