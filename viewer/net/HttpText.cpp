#include "net/HttpText.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ViewerSettings.h"

namespace quarvel {

namespace {

struct ServerAddress {
    char host[kServerHostSize] = {};
    int port = kDefaultServerPort;
};

ServerAddress& server()
{
    static ServerAddress address = [] {
        ServerAddress a;
        snprintf(a.host, sizeof(a.host), "%s", kMakerHost);
        return a;
    }();
    return address;
}

bool isHostCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
}

// The current version of this build.
Version buildVersion()
{
    Version v;
    v.major = kVersionMajor;
    v.minor = kVersionMinor;
    v.patch = kVersionPatch;
    return v;
}

const char* findBytes(const char* data, size_t length, const char* what)
{
    size_t n = strlen(what);
    if (n == 0 || length < n)
        return nullptr;
    for (size_t i = 0; i + n <= length; ++i)
        if (memcmp(data + i, what, n) == 0)
            return data + i;
    return nullptr;
}

// Content-Length of a header block (data up to the empty line), or -1.
long contentLength(const char* headers, size_t length)
{
    static const char kName[] = "content-length:";
    const size_t nameLength = sizeof(kName) - 1;
    size_t lineStart = 0;
    while (lineStart < length) {
        size_t lineEnd = lineStart;
        while (lineEnd < length && headers[lineEnd] != '\n')
            ++lineEnd;
        if (lineEnd - lineStart > nameLength) {
            bool match = true;
            for (size_t i = 0; i < nameLength && match; ++i)
                match = std::tolower(static_cast<unsigned char>(headers[lineStart + i])) == kName[i];
            if (match) {
                size_t p = lineStart + nameLength;
                while (p < lineEnd && (headers[p] == ' ' || headers[p] == '\t'))
                    ++p;
                if (p < lineEnd && std::isdigit(static_cast<unsigned char>(headers[p]))) {
                    long value = 0;
                    while (p < lineEnd && std::isdigit(static_cast<unsigned char>(headers[p])) &&
                           value < 100000000L)
                        value = value * 10 + (headers[p++] - '0');
                    return value;
                }
            }
        }
        lineStart = lineEnd + 1;
    }
    return -1;
}

} // namespace

const char* updateServerHost()
{
    return server().host;
}

int updateServerPort()
{
    return server().port;
}

bool setUpdateServer(const char* hostAndPort)
{
    if (!hostAndPort || !*hostAndPort)
        return false;
    const char* colon = strchr(hostAndPort, ':');
    size_t hostLength = colon ? static_cast<size_t>(colon - hostAndPort) : strlen(hostAndPort);
    if (hostLength == 0 || hostLength >= kServerHostSize)
        return false;
    for (size_t i = 0; i < hostLength; ++i)
        if (!isHostCharacter(hostAndPort[i]))
            return false;
    int port = kDefaultServerPort;
    if (colon) {
        const char* digits = colon + 1;
        if (!*digits || strlen(digits) > 5)
            return false;
        for (const char* p = digits; *p; ++p)
            if (!std::isdigit(static_cast<unsigned char>(*p)))
                return false;
        port = atoi(digits);
        if (port < 1 || port > 65535)
            return false;
    }
    ServerAddress& s = server();
    memcpy(s.host, hostAndPort, hostLength);
    s.host[hostLength] = '\0';
    s.port = port;
    return true;
}

void resetUpdateServer()
{
    ServerAddress& s = server();
    snprintf(s.host, sizeof(s.host), "%s", kMakerHost);
    s.port = kDefaultServerPort;
}

bool applyUpdateServerOption(const char* commandLine)
{
    if (!commandLine)
        return false;
    const char* found = strstr(commandLine, kUpdateServerOption);
    if (!found)
        return false;
    const char* value = found + strlen(kUpdateServerOption);
    size_t length = 0;
    while (value[length] && !std::isspace(static_cast<unsigned char>(value[length])))
        ++length;
    if (length == 0 || length >= kServerHostSize + 6)
        return false;
    char text[kServerHostSize + 6];
    memcpy(text, value, length);
    text[length] = '\0';
    return setUpdateServer(text);
}

std::string hostHeaderValue(const char* host, int port)
{
    std::string value = host ? host : "";
    if (port != kDefaultServerPort)
        value += ":" + std::to_string(port);
    return value;
}

std::string viewerAgentText(bool withV)
{
    char text[160];
    snprintf(text, sizeof(text), withV ? "Quarvel_v%d.%d.%d_Build_%s_at_%s" : "Quarvel_%d.%d.%d_Build_%s_at_%s",
             kVersionMajor, kVersionMinor, kVersionPatch, kBuildDate, kBuildTime);
    return text;
}

std::string buildUpdateRequest(const std::string& hostHeader)
{
    const std::string agent = viewerAgentText(true);
    return "GET /quarvel/quarvel_version.php HTTP/1.1\r\n"
           "Host: " + hostHeader + "\r\n"
           "User-Agent: " + agent + "\r\n"
           "Referer: " + agent + "\r\n"
           "\r\n";
}

std::string buildValidationRequest(const std::string& hostHeader, const std::string& vd)
{
    const std::string agent = viewerAgentText(false);
    return "GET /gpu/db/validate.php?vd=" + vd + " HTTP/1.1\r\n"
           "Host: " + hostHeader + "\r\n"
           "User-Agent: " + agent + "\r\n"
           "Referer: " + agent + "\r\n"
           "\r\n";
}

bool replyIsComplete(const char* data, size_t length)
{
    if (!data || length == 0)
        return false;
    const char* open = static_cast<const char*>(memchr(data, '[', length));
    if (open && memchr(open + 1, ']', length - static_cast<size_t>(open + 1 - data)))
        return true;
    const char* headerEnd = findBytes(data, length, "\r\n\r\n");
    if (!headerEnd)
        return false;
    size_t headerLength = static_cast<size_t>(headerEnd - data);
    long expected = contentLength(data, headerLength);
    if (expected < 0)
        return false;
    return length - (headerLength + 4) >= static_cast<size_t>(expected);
}

int collectAnswer(ReadSome read, void* context, char* reply, int capacity)
{
    int received = 0;
    while (received < capacity - 1) {
        int n = read(context, reply + received, capacity - 1 - received);
        if (n == 0)
            break;  // closed by the server
        if (n == kReadAgain)
            continue;
        if (n < 0 || n > capacity - 1 - received)
            return received > 0 ? received : -1;
        received += n;
        if (replyIsComplete(reply, static_cast<size_t>(received)))
            break;
    }
    return received;
}

int compareVersions(const Version& a, const Version& b)
{
    if (a.major != b.major)
        return a.major < b.major ? -1 : 1;
    if (a.minor != b.minor)
        return a.minor < b.minor ? -1 : 1;
    if (a.patch != b.patch)
        return a.patch < b.patch ? -1 : 1;
    return 0;
}

int readUpdateReply(const char* reply, int length, Version& version)
{
    if (!reply || length <= 0)
        return -1;
    const char* open = static_cast<const char*>(memchr(reply, '[', static_cast<size_t>(length)));
    if (!open)
        return -1;
    // The text from the bracket on, zero-terminated within the reply.
    std::string from(open, static_cast<size_t>(reply + length - open));
    int major = version.major, minor = version.minor, patch = version.patch;
    int converted = sscanf(from.c_str(), "[%d.%d.%d]", &major, &minor, &patch);
    if (converted >= 1)
        version.major = major;
    if (converted >= 2)
        version.minor = minor;
    if (converted >= 3)
        version.patch = patch;
    return compareVersions(version, buildVersion()) > 0 ? 1 : 0;
}

void extractToken(const char* reply, char* token, size_t capacity)
{
    if (!token || capacity == 0)
        return;
    token[0] = '\0';
    if (!reply)
        return;
    const char* open = strchr(reply, '[');
    if (!open)
        return;
    const char* close = strchr(open + 1, ']');
    if (!close || close == open + 1)
        return;
    size_t length = static_cast<size_t>(close - (open + 1));
    if (length > capacity - 1)
        length = capacity - 1;
    memcpy(token, open + 1, length);
    token[length] = '\0';
}

bool tokenMeansSuccess(const char* token)
{
    return token && *token && strcmp(token, "_NULL_") != 0;
}

} // namespace quarvel
