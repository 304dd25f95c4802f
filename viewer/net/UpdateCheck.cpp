#include "net/UpdateCheck.h"

#include <cstdio>

#include "ViewerSettings.h"
#include "net/HttpClient.h"

namespace quarvel {

Version& latestVersion()
{
    static Version version;
    return version;
}

int& updateCheckResult()
{
    static int result = 0;
    return result;
}

int checkForUpdate()
{
    const std::string request = buildUpdateRequest(hostHeaderValue(updateServerHost(), updateServerPort()));
    char reply[kHttpReplyCapacity];
    int received = httpExchange(request.c_str(), reply, sizeof(reply), HostLookup::AddrInfo);
    if (received <= 0)
        return -1;
    return readUpdateReply(reply, received, latestVersion());
}

std::string updateWindowCaption()
{
    char text[128];
    snprintf(text, sizeof(text), "%s - Check For Update", kProductName);
    return text;
}

std::string updateWindowText(int result, const Version& version, const char* host)
{
    if (result == 1) {
        char text[128];
        snprintf(text, sizeof(text), "A newer version is available: %d.%d.%d", version.major, version.minor,
                 version.patch);
        return text;
    }
    if (result == -1)
        return std::string("Unable to connect to ") + (host ? host : "") + ". Check for Update failed.";
    return std::string();
}

} // namespace quarvel
