// procstat.exe: one line of resource counts for every running process whose
// executable name matches, for tools/soak.sh:
//   procstat.exe NAME.exe
//   -> pid=N threads=N handles=N gdi=N user=N working_set_kb=N
// A count the system does not answer (Wine's GetGuiResources, for one) is
// printed as -1. Exit code 0 when at least one process matched, 1 otherwise.
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>

namespace {

long long guiCount(HANDLE process, DWORD which)
{
    SetLastError(0);
    DWORD n = GetGuiResources(process, which);
    if (n == 0 && GetLastError() != 0) return -1;
    return n;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: procstat.exe NAME.exe\n");
        return 2;
    }
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return 1;
    PROCESSENTRY32W pe;
    pe.dwSize = sizeof pe;
    int found = 0;
    for (BOOL ok = Process32FirstW(snap, &pe); ok; ok = Process32NextW(snap, &pe)) {
        if (_wcsicmp(pe.szExeFile, argv[1]) != 0) continue;
        ++found;
        long long handles = -1, gdi = -1, user = -1, ws = -1;
        HANDLE p = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pe.th32ProcessID);
        if (!p) p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pe.th32ProcessID);
        if (p) {
            DWORD hc = 0;
            if (GetProcessHandleCount(p, &hc) && hc > 0) handles = hc;  // Wine answers 0
            gdi = guiCount(p, GR_GDIOBJECTS);
            user = guiCount(p, GR_USEROBJECTS);
            PROCESS_MEMORY_COUNTERS pmc;
            if (GetProcessMemoryInfo(p, &pmc, sizeof pmc)) ws = static_cast<long long>(pmc.WorkingSetSize / 1024);
            CloseHandle(p);
        }
        std::printf("pid=%lu threads=%lu handles=%lld gdi=%lld user=%lld working_set_kb=%lld\n",
                    static_cast<unsigned long>(pe.th32ProcessID), static_cast<unsigned long>(pe.cntThreads), handles,
                    gdi, user, ws);
    }
    CloseHandle(snap);
    return found ? 0 : 1;
}
