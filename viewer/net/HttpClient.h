// The viewer's HTTP client on Windows Sockets 2.2: one request, one answer,
// one connection to updateServerHost() on updateServerPort() (HttpText.h).
// Runs on the caller's thread; every step is bounded in time.
#pragma once

namespace quarvel {

// How the server's name is resolved: getaddrinfo (the update check) or
// gethostbyname (the validation submission). Either way the first IPv4
// address is used.
enum class HostLookup { AddrInfo, HostByName };

struct HttpTimeouts {
    int resolveMs = 5000;
    int connectMs = 5000;
    int sendMs = 5000;
    int receiveMs = 5000;   // the whole answer, from the end of sending
};
HttpTimeouts httpTimeouts();
void setHttpTimeouts(const HttpTimeouts& timeouts);

// Sends the whole request and reads the answer until the server closes the
// connection, the answer is complete (replyIsComplete), the buffer holds
// capacity - 1 bytes, or the receive time is up. The reply is zero-filled
// first and always terminated inside the buffer. Returns the number of bytes
// received (0: the server sent nothing) or -1 when the library, the name,
// the connection or the sending failed, or nothing arrived before a time-out.
int httpExchange(const char* request, char* reply, int capacity, HostLookup lookup = HostLookup::AddrInfo);

} // namespace quarvel
