#include "TestFaults.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

namespace quarvel {

namespace {

std::once_flag g_readOnce;
std::atomic<bool> g_armed{false};
std::mutex g_lock;
std::string g_pending;  // ",name,name," of the calls still to fail

void readVariable()
{
    char value[1024];
    DWORD n = GetEnvironmentVariableA(kFailOnceVariable, value, sizeof value);
    if (n == 0 || n >= sizeof value)
        return;
    g_pending = std::string(",") + value + ",";
    g_armed = true;
}

} // namespace

bool failOnceForTest(const char* call)
{
    std::call_once(g_readOnce, readVariable);
    if (!g_armed.load(std::memory_order_acquire) || !call)
        return false;
    std::lock_guard<std::mutex> hold(g_lock);
    const std::string key = std::string(",") + call + ",";
    const size_t at = g_pending.find(key);
    if (at == std::string::npos)
        return false;
    g_pending.erase(at, key.size() - 1);
    return true;
}

} // namespace quarvel
