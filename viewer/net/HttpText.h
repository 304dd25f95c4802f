// The texts of the viewer's two exchanges with its maker's web server: the
// server address, the request texts, and what is read from a reply. Pure
// functions; the socket layer is HttpClient.h.
#pragma once
#include <cstddef>
#include <string>

namespace quarvel {

constexpr int kDefaultServerPort = 80;
constexpr int kHttpReplyCapacity = 4096;       // reply buffer of both exchanges
constexpr size_t kMaxRequestLength = 2047;     // longest request sent
constexpr size_t kServerHostSize = 256;

// ---- the server both exchanges talk to
// updateServerHost(): the maker's web server unless setUpdateServer() named
// another; updateServerPort(): 80 unless given.
const char* updateServerHost();
int updateServerPort();
// "HOST" or "HOST:PORT" (a host name or IPv4 address of letters, digits, "."
// "-" and "_", at most 255 characters; PORT 1 to 65535). False, and the
// server unchanged, for anything else.
bool setUpdateServer(const char* hostAndPort);
// Back to the maker's server on port 80.
void resetUpdateServer();
// The command-line option "/update_server=HOST[:PORT]": when the text holds
// it, its value (up to the next blank) becomes the server. Returns true when
// the option was found and valid.
constexpr const char* kUpdateServerOption = "/update_server=";
bool applyUpdateServerOption(const char* commandLine);
// The value of the Host header: the host, with ":PORT" when the port is not 80.
std::string hostHeaderValue(const char* host, int port);

// ---- requests
// "Quarvel_v1.11.1_Build_Mar 30 2011_at_20:39:41" (withV) or the same
// without the letter v (the validation's).
std::string viewerAgentText(bool withV);
// The update check: request line, Host, User-Agent, Referer, empty line.
std::string buildUpdateRequest(const std::string& hostHeader);
// The validation submission with the vd value already built.
std::string buildValidationRequest(const std::string& hostHeader, const std::string& vd);

// ---- replies
// True when the received bytes already make a whole answer, so the client
// stops reading: the headers are complete and the body holds Content-Length
// bytes, or a "[" has been followed by a "]".
bool replyIsComplete(const char* data, size_t length);

// One read from the connection into at most room bytes: the count read
// (> 0), 0 when the server closed the connection, kReadAgain when nothing was
// ready, kReadFailed on an error or when the receive time is up.
constexpr int kReadAgain = -2;
constexpr int kReadFailed = -1;
using ReadSome = int (*)(void* context, char* into, int room);
// The client's reading loop: reads until the server closes, the answer is
// complete (replyIsComplete), reply holds capacity - 1 bytes, or a read
// fails. Returns the byte count, or -1 when a read failed before anything
// arrived. Never writes past reply[capacity - 2].
int collectAnswer(ReadSome read, void* context, char* reply, int capacity);

struct Version {
    int major = 0;
    int minor = 0;
    int patch = 0;
};
// Compares field by field: negative, 0 or positive.
int compareVersions(const Version& a, const Version& b);
// The update check's answer: -1 when the reply is empty or holds no "[";
// otherwise "[%d.%d.%d]" is read from the first "[" into version (fields that
// do not convert keep their values) and the result is 1 when that version is
// newer than this build's, else 0.
int readUpdateReply(const char* reply, int length, Version& version);

// The validation's token: the characters between the first "[" and the next
// "]" after it, at most capacity - 1 of them; empty when the reply has no
// such pair or the pair is empty ("[]").
void extractToken(const char* reply, char* token, size_t capacity);
// True when the token means the record was stored (not empty, not "_NULL_").
bool tokenMeansSuccess(const char* token);

} // namespace quarvel
