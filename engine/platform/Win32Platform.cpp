// The engine's platform interfaces on Win32.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "core/TextField.h"
#include "platform/Platform.h"
#include "platform/SimulatedDisplays.h"

namespace Pelicornm {

namespace {

class Win32Displays : public DisplayDevices {
public:
    bool enumDevice(unsigned index, DisplayDeviceInfo* out) override {
        // Simulation mode: the profile's display devices instead of the real ones.
        if (const std::vector<DisplayDeviceInfo>* sim = simulatedDisplayDevices()) {
            if (index >= sim->size()) return false;
            *out = (*sim)[index];
            return true;
        }
        DISPLAY_DEVICEA dd;
        ZeroMemory(&dd, sizeof(dd));
        dd.cb = sizeof(dd);
        if (!EnumDisplayDevicesA(nullptr, index, &dd, 0)) return false;
        copyTextN(out->deviceName, sizeof(out->deviceName), dd.DeviceName, sizeof(dd.DeviceName));
        copyTextN(out->deviceString, sizeof(out->deviceString), dd.DeviceString, sizeof(dd.DeviceString));
        out->stateFlags = dd.StateFlags;
        copyTextN(out->deviceId, sizeof(out->deviceId), dd.DeviceID, sizeof(dd.DeviceID));
        copyTextN(out->deviceKey, sizeof(out->deviceKey), dd.DeviceKey, sizeof(dd.DeviceKey));
        return true;
    }
};

RegType regType(DWORD t) {
    switch (t) {
    case REG_SZ: return RegType::String;
    case REG_EXPAND_SZ: return RegType::ExpandString;
    case REG_MULTI_SZ: return RegType::MultiString;
    case REG_BINARY: return RegType::Binary;
    case REG_DWORD: return RegType::Dword;
    case REG_QWORD: return RegType::Qword;
    default: return RegType::Other;
    }
}

class Win32Registry : public Registry {
public:
    bool keyExists(const std::string& path) override {
        HKEY key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

    bool readValue(const std::string& path, const std::string& name, size_t maxBytes,
                   RegValue* out) override {
        HKEY key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        std::vector<uint8_t> buf(maxBytes ? maxBytes : 1);
        DWORD type = 0;
        DWORD size = static_cast<DWORD>(maxBytes);
        LONG r = RegQueryValueExA(key, name.c_str(), nullptr, &type, buf.data(), &size);
        RegCloseKey(key);
        if (r != ERROR_SUCCESS) return false;
        out->type = regType(type);
        buf.resize(size);
        out->data = std::move(buf);
        return true;
    }
};

class Win32System : public SystemQueries {
public:
    OsVersion osVersion() override {
        OsVersion v;
        OSVERSIONINFOEXA info;
        ZeroMemory(&info, sizeof(info));
        info.dwOSVersionInfoSize = sizeof(info);
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
        BOOL ok = GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info));
        if (!ok) {
            info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
            ok = GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info));
            info.wProductType = VER_NT_WORKSTATION;
        }
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
        if (!ok) return v;
        v.valid = true;
        v.platformId = static_cast<int>(info.dwPlatformId);
        v.major = static_cast<int>(info.dwMajorVersion);
        v.minor = static_cast<int>(info.dwMinorVersion);
        v.build = static_cast<int>(info.dwBuildNumber);
        char csd[129];
        copyTextN(csd, sizeof(csd), info.szCSDVersion, sizeof(info.szCSDVersion));
        v.csdVersion = csd;
        v.productType = info.wProductType;
        v.serverR2 = GetSystemMetrics(SM_SERVERR2) != 0;
        typedef BOOL(WINAPI * IsWow64ProcessFn)(HANDLE, PBOOL);
        HMODULE k32 = GetModuleHandleA("kernel32");
        IsWow64ProcessFn isWow64 =
            k32 ? reinterpret_cast<IsWow64ProcessFn>(
                      reinterpret_cast<void*>(GetProcAddress(k32, "IsWow64Process")))
                : nullptr;
        BOOL wow = FALSE;
        if (isWow64 && isWow64(GetCurrentProcess(), &wow)) v.isWow64 = wow != FALSE;
        return v;
    }
};

// The file named `name` in the folder of the running program, at most
// maxBytes of it. False when it is missing or unreadable.
bool readProgramFolderFile(const wchar_t* name, size_t maxBytes, std::string* out) {
    wchar_t path[MAX_PATH + 64];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    wchar_t* slash = wcsrchr(path, L'\\');
    if (!slash) return false;
    slash[1] = L'\0';
    if (wcslen(path) + wcslen(name) >= sizeof(path) / sizeof(path[0])) return false;
    wcscat(path, name);
    FILE* f = _wfopen(path, L"rb");
    if (!f) return false;
    out->clear();
    char buffer[65536];
    size_t got = 0;
    while (out->size() < maxBytes && (got = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        out->append(buffer, got < maxBytes - out->size() ? got : maxBytes - out->size());
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

class Win32ProgramFiles : public ProgramFiles {
public:
    const std::string* pciIds(size_t maxBytes) override {
        // Read on the first request only (a device neither table knows); the
        // function-local static makes a concurrent first call wait for it.
        static const std::string* const text = [maxBytes]() -> const std::string* {
            static std::string buffer;
            return readProgramFolderFile(L"pci.ids", maxBytes, &buffer) ? &buffer : nullptr;
        }();
        return text;
    }
};

Win32Displays g_displays;
Win32Registry g_registry;
Win32System g_system;
Win32ProgramFiles g_files;
Platform g_win32 = {&g_displays, &g_registry, &g_system, &g_files};
Platform* g_current = &g_win32;

}  // namespace

Platform& platform() { return *g_current; }

Platform* setPlatform(Platform* p) {
    Platform* previous = g_current;
    g_current = p ? p : &g_win32;
    return previous;
}

}  // namespace Pelicornm
