// uidriver.exe: drives the windows of another program in the same Wine (or
// Windows) session for end-to-end tests. It runs a list of steps (see
// README.md or --help) and prints one key=value line per step in UTF-8.
// Exit code: 0 every step passed, 1 a step failed, 2 bad command line.
#include <windows.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "UiHookProtocol.h"
#include "UiImage.h"
#include "UiScript.h"

using namespace uidriver;

namespace {

// How long a message to the program may take to be answered: the default
// timeout (--timeout).
DWORD gMessageTimeoutMs = 10000;
const DWORD kPollMs = 50;
const DWORD kSettleMs = 100;
const DWORD kRepostMs = 2000;

std::wstring widen(const std::string& s) {
    if (s.empty()) return std::wstring();
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
    return w;
}

std::string narrow(const std::wstring& w) {
    if (w.empty()) return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

std::string hexHandle(HWND h) {
    char buf[32];
    snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(h)));
    return buf;
}

std::string lastErrorText(const char* what) {
    char buf[128];
    snprintf(buf, sizeof buf, "%s failed (error %lu)", what, GetLastError());
    return buf;
}

bool readFileUtf8(const std::string& path, std::string& contents) {
    HANDLE f = CreateFileW(widen(toWindowsPath(path)).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    contents.clear();
    char buf[4096];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ReadFile(f, buf, sizeof buf, &got, nullptr) != 0) && got > 0) contents.append(buf, got);
    CloseHandle(f);
    return ok;
}

bool writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    HANDLE f = CreateFileW(widen(toWindowsPath(path)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    bool ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) && put == bytes.size();
    CloseHandle(f);
    return ok;
}

// Text of any window, also of another process (WM_GETTEXT is marshalled).
bool windowText(HWND h, std::string& out) {
    DWORD_PTR len = 0;
    if (!SendMessageTimeoutW(h, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, gMessageTimeoutMs, &len)) return false;
    std::vector<wchar_t> buf(len + 2, L'\0');
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutW(h, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data()), SMTO_NORMAL,
                             gMessageTimeoutMs, &got)) {
        return false;
    }
    out = narrow(std::wstring(buf.data(), got < buf.size() ? got : buf.size() - 1));
    return true;
}

std::string className(HWND h) {
    wchar_t buf[256] = {};
    GetClassNameW(h, buf, 256);
    return narrow(buf);
}

bool iequals(const std::string& a, const char* b) {
    return lstrcmpiA(a.c_str(), b) == 0;
}

WindowFacts factsOf(HWND h) {
    WindowFacts f;
    f.handle = reinterpret_cast<std::uintptr_t>(h);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    f.pid = pid;
    f.className = className(h);
    wchar_t title[512] = {};
    GetWindowTextW(h, title, 512);
    f.title = narrow(title);
    f.visible = IsWindowVisible(h) != FALSE;
    f.owner = reinterpret_cast<std::uintptr_t>(GetWindow(h, GW_OWNER));
    return f;
}

BOOL CALLBACK collectWindow(HWND h, LPARAM lp) {
    reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
    return TRUE;
}

std::vector<HWND> topLevelWindows() {
    std::vector<HWND> out;
    EnumWindows(collectWindow, reinterpret_cast<LPARAM>(&out));
    return out;
}

std::vector<HWND> childWindows(HWND parent) {
    std::vector<HWND> out;
    EnumChildWindows(parent, collectWindow, reinterpret_cast<LPARAM>(&out));
    return out;
}

// A control by id: a child of the window, else a descendant (the controls of
// a page dialog inside a tab control), a visible one first since hidden pages
// may reuse ids.
HWND findControl(HWND parent, int id) {
    if (HWND c = GetDlgItem(parent, id)) return c;
    HWND hidden = nullptr;
    for (HWND c : childWindows(parent)) {
        if (GetDlgCtrlID(c) != id) continue;
        if (IsWindowVisible(c)) return c;
        if (!hidden) hidden = c;
    }
    return hidden;
}

bool captureScreen(const RECT& r, Image& img) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return false;
    HDC screen = GetDC(nullptr);
    if (!screen) return false;
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (dib && mem) {
        HGDIOBJ old = SelectObject(mem, dib);
        // Only the part on the screen is copied (a source rectangle that
        // leaves the screen makes Wine copy nothing); the rest stays black.
        const int vx = GetSystemMetrics(SM_XVIRTUALSCREEN), vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
        RECT virt = {vx, vy, vx + GetSystemMetrics(SM_CXVIRTUALSCREEN), vy + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
        RECT src;
        if (IntersectRect(&src, &r, &virt)) {
            ok = BitBlt(mem, src.left - r.left, src.top - r.top, src.right - src.left, src.bottom - src.top, screen,
                        src.left, src.top, SRCCOPY | CAPTUREBLT) != FALSE;
        } else {
            ok = true;
        }
        GdiFlush();
        if (ok) {
            const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t(3);
            img.width = w;
            img.height = h;
            img.rgb.resize(static_cast<size_t>(w) * h * 3);
            const std::uint8_t* src = static_cast<const std::uint8_t*>(bits);
            for (int y = 0; y < h; ++y) {
                const std::uint8_t* row = src + stride * y;
                std::uint8_t* dst = &img.rgb[static_cast<size_t>(y) * w * 3];
                for (int x = 0; x < w; ++x) {
                    dst[x * 3 + 0] = row[x * 3 + 2];
                    dst[x * 3 + 1] = row[x * 3 + 1];
                    dst[x * 3 + 2] = row[x * 3 + 0];
                }
            }
        }
        SelectObject(mem, old);
    }
    if (dib) DeleteObject(dib);
    if (mem) DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return ok;
}

// Real input goes to whichever window is in front. Drivers of tests that run
// side by side in one Wine session take turns through a named mutex, from
// activating their window until their input is queued.
class InputTurn {
public:
    InputTurn() : mutex_(CreateMutexW(nullptr, FALSE, L"UiDriverRealInput")) {}
    ~InputTurn() {
        if (held_) ReleaseMutex(mutex_);
        if (mutex_) CloseHandle(mutex_);
    }
    InputTurn(const InputTurn&) = delete;
    InputTurn& operator=(const InputTurn&) = delete;
    bool take(DWORD timeoutMs, std::string& err) {
        if (!mutex_) return true;
        const DWORD r = WaitForSingleObject(mutex_, timeoutMs);
        held_ = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
        if (!held_) err = "another driver kept the input for " + std::to_string(timeoutMs) + " ms";
        return held_;
    }

private:
    HANDLE mutex_;
    bool held_ = false;
};

// A window of another program (a test running beside this one) may lie over
// the region a capture step reads. For the step, the target's top-level
// window is then raised above every other window (topmost while the step
// runs, holding the input turn so no other driver clicks through it) and
// given the time to repaint what was covered; its place is given back
// afterwards. A window that nothing covers is left as it is.
class RaisedForCapture {
public:
    RaisedForCapture() = default;
    RaisedForCapture(const RaisedForCapture&) = delete;
    RaisedForCapture& operator=(const RaisedForCapture&) = delete;
    ~RaisedForCapture() {
        if (root_ && madeTopmost_ && IsWindow(root_)) {
            SetWindowPos(root_, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
    bool raise(HWND h, DWORD timeoutMs, std::string& err) {
        if (!turn_.take(timeoutMs, err)) return false;
        root_ = GetAncestor(h, GA_ROOT);
        if (!root_) root_ = h;
        if (!coveredByOthers(root_) || (GetWindowLongW(root_, GWL_EXSTYLE) & WS_EX_TOPMOST)) return true;
        RECT area;
        Image before;
        const bool seen = GetWindowRect(root_, &area) && captureScreen(area, before);
        madeTopmost_ = SetWindowPos(root_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE) != FALSE;
        if (!madeTopmost_) return true;
        RedrawWindow(root_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
        // A busy program (a demo drawing a frame every few hundred ms on a
        // loaded machine) repaints late: wait until the screen there
        // changes, then a little longer for the rest of its picture.
        const ULONGLONG start = GetTickCount64();
        Image now;
        while (seen && GetTickCount64() - start < kRepaintWaitMs) {
            Sleep(kPollMs);
            if (captureScreen(area, now) && differingPixels(before, now) != 0) break;
        }
        Sleep(kRepaintSettleMs);
        return true;
    }

private:
    // Whether a visible top-level window above `root` in the stacking order
    // overlaps it.
    static bool coveredByOthers(HWND root) {
        RECT mine;
        if (!GetWindowRect(root, &mine)) return false;
        for (HWND w = GetWindow(root, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV)) {
            RECT other, both;
            if (IsWindowVisible(w) && GetWindowRect(w, &other) && IntersectRect(&both, &mine, &other)) return true;
        }
        return false;
    }

    static const DWORD kRepaintWaitMs = 5000;
    static const DWORD kRepaintSettleMs = 400;
    InputTurn turn_;
    HWND root_ = nullptr;
    bool madeTopmost_ = false;
};

// Reads menus inside the program under test: under Wine, GetMenuItemInfo on
// another process's menu fails, so uidriver_hook.dll is hooked into the
// window's thread and answers a registered message with WM_COPYDATA. The
// reply window has a thread of its own that always takes messages, so an
// answer never waits for the driver (a late answer to a repeated query would
// otherwise stall the program under test).
class MenuChannel {
public:
    ~MenuChannel() {
        for (const auto& h : hooks_) UnhookWindowsHookEx(h.second);
        if (thread_) {
            PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
            WaitForSingleObject(thread_, 5000);
            CloseHandle(thread_);
        }
        if (answeredEvent_) CloseHandle(answeredEvent_);
        DeleteCriticalSection(&lock_);
    }
    MenuChannel() { InitializeCriticalSection(&lock_); }
    MenuChannel(const MenuChannel&) = delete;
    MenuChannel& operator=(const MenuChannel&) = delete;

    // Text of the menu item with command id `id`, or with list set every
    // command item as "id:text | ...". The query is posted again every
    // kRepostMs while no answer comes, up to timeoutMs.
    bool query(HWND target, bool list, unsigned id, DWORD timeoutMs, std::string& text, std::string& err) {
        if (!setUp(err)) return false;
        if (id > 0xFFFF) {
            err = "menu command ids are 16-bit numbers";
            return false;
        }
        const DWORD tid = GetWindowThreadProcessId(target, nullptr);
        if (hooks_.find(tid) == hooks_.end()) {
            HHOOK h = SetWindowsHookExW(WH_GETMESSAGE, proc_, dll_, tid);
            if (!h) {
                err = lastErrorText("SetWindowsHookEx");
                return false;
            }
            hooks_[tid] = h;
        }
        EnterCriticalSection(&lock_);
        sequence_ = (sequence_ + 1) & 0xFFFF;
        answered_ = false;
        ResetEvent(answeredEvent_);
        const WPARAM wp = MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(sequence_));
        LeaveCriticalSection(&lock_);
        const UINT msg = list ? listMsg_ : textMsg_;
        const ULONGLONG start = GetTickCount64();
        for (;;) {
            if (!IsWindow(target) || !PostMessageW(target, msg, wp, reinterpret_cast<LPARAM>(reply_))) {
                err = lastErrorText("PostMessage of the menu query");
                return false;
            }
            const ULONGLONG spent = GetTickCount64() - start;
            if (spent >= timeoutMs) break;
            const DWORD wait = static_cast<DWORD>(std::min<ULONGLONG>(timeoutMs - spent, kRepostMs));
            if (WaitForSingleObject(answeredEvent_, wait) == WAIT_OBJECT_0) {
                EnterCriticalSection(&lock_);
                const bool ok = ok_;
                const std::wstring answer = answer_;
                LeaveCriticalSection(&lock_);
                if (!ok) {
                    err = narrow(answer);
                    return false;
                }
                text = narrow(answer);
                return true;
            }
            if (GetTickCount64() - start >= timeoutMs) break;
        }
        err = "the program did not answer the menu query within " + std::to_string(timeoutMs) +
              " ms (is its message loop running?)";
        return false;
    }

private:
    static LRESULT CALLBACK replyProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_COPYDATA) {
            auto* self = reinterpret_cast<MenuChannel*>(GetWindowLongPtrW(h, GWLP_USERDATA));
            const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
            if (self && cds) self->take(cds);
            return TRUE;
        }
        return DefWindowProcW(h, msg, wp, lp);
    }

    void take(const COPYDATASTRUCT* cds) {
        EnterCriticalSection(&lock_);
        if ((cds->dwData >> 1) == sequence_ && !answered_) {
            std::wstring t(static_cast<const wchar_t*>(cds->lpData), cds->cbData / sizeof(wchar_t));
            while (!t.empty() && t.back() == L'\0') t.pop_back();
            answer_ = t;
            ok_ = (cds->dwData & 1) != 0;
            answered_ = true;
            SetEvent(answeredEvent_);
        }
        LeaveCriticalSection(&lock_);
    }

    static DWORD WINAPI replyThread(void* param) {
        auto* self = static_cast<MenuChannel*>(param);
        WNDCLASSW wc = {};
        wc.lpfnWndProc = replyProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"UiDriverReply";
        RegisterClassW(&wc);
        HWND w = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        if (w) {
            SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
            // Let the hook's WM_COPYDATA through even when we run elevated.
            ChangeWindowMessageFilterEx(w, WM_COPYDATA, MSGFLT_ALLOW, nullptr);
        }
        self->reply_ = w;
        SetEvent(self->answeredEvent_);  // the window is ready (or failed)
        if (!w) return 1;
        MSG m;
        while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
        DestroyWindow(w);
        return 0;
    }

    bool setUp(std::string& err) {
        if (reply_) return true;
        if (thread_) {
            err = "the menu reply window could not be created";
            return false;
        }
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring dir = path;
        dir.erase(dir.find_last_of(L"\\/") + 1);
        dll_ = LoadLibraryW((dir + kHookDllName).c_str());
        if (!dll_) {
            err = lastErrorText("loading uidriver_hook.dll beside uidriver.exe");
            return false;
        }
        proc_ = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(dll_, kHookProcName)));
        textMsg_ = RegisterWindowMessageW(kMenuTextMessage);
        listMsg_ = RegisterWindowMessageW(kMenuListMessage);
        answeredEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!proc_ || !textMsg_ || !listMsg_ || !answeredEvent_) {
            err = lastErrorText("setting up the menu channel");
            return false;
        }
        thread_ = CreateThread(nullptr, 0, replyThread, this, 0, &threadId_);
        if (!thread_) {
            err = lastErrorText("CreateThread");
            return false;
        }
        WaitForSingleObject(answeredEvent_, INFINITE);
        if (!reply_) {
            err = "the menu reply window could not be created";
            return false;
        }
        return true;
    }

    HMODULE dll_ = nullptr;
    HOOKPROC proc_ = nullptr;
    UINT textMsg_ = 0;
    UINT listMsg_ = 0;
    HWND reply_ = nullptr;
    HANDLE thread_ = nullptr;
    DWORD threadId_ = 0;
    std::map<DWORD, HHOOK> hooks_;
    CRITICAL_SECTION lock_;
    HANDLE answeredEvent_ = nullptr;  // also signals "reply window ready" once
    unsigned sequence_ = 0;  // guarded by lock_, with the three below
    bool answered_ = false;
    bool ok_ = false;
    std::wstring answer_;
};

class Driver {
public:
    explicit Driver(const Options& o) : opt_(o) {}

    bool run(const Step& s, std::string& err);
    void cleanup();

private:
    // Every step prints exactly one line.
    void emit(const Step& s, const char* defaultKey, const std::string& value) {
        std::string line = s.get("key", defaultKey) + "=" + escapeValue(value) + "\n";
        fwrite(line.data(), 1, line.size(), stdout);
        fflush(stdout);
    }

    bool intArg(const Step& s, const char* k, long long fallback, long long& v, std::string& err) {
        if (!s.has(k)) {
            v = fallback;
            return true;
        }
        if (!parseInt(s.get(k), v)) {
            err = std::string(k) + "= wants a number, not \"" + s.get(k) + "\"";
            return false;
        }
        return true;
    }
    bool boolArg(const Step& s, const char* k, bool fallback, bool& v, std::string& err) {
        if (!s.has(k)) {
            v = fallback;
            return true;
        }
        if (!parseBool(s.get(k), v)) {
            err = std::string(k) + "= wants 1 or 0, not \"" + s.get(k) + "\"";
            return false;
        }
        return true;
    }
    bool timeoutArg(const Step& s, long long& ms, std::string& err) {
        return intArg(s, "timeout", opt_.defaultTimeoutMs, ms, err);
    }

    bool target(const Step& s, HWND& h, std::string& err);
    bool named(const Step& s, HWND& h, std::string& err);
    bool needProcess(std::string& err);
    bool processEnded(std::string& err);
    bool findWindow(const Step& s, bool dialog, HWND& found, std::string& err);
    bool captureRegion(const Step& s, bool clientDefault, Image& img, std::string& err);
    bool foreground(HWND h, std::string& err);
    bool stillInFront(HWND h, std::string& err);
    bool sendChordInput(const KeyChord& c, std::string& err);
    bool postChord(HWND h, const KeyChord& c, std::string& err);

    bool doStart(const Step& s, std::string& err);
    bool doAttach(const Step& s, std::string& err);
    bool doWaitWindow(const Step& s, bool dialog, std::string& err);
    bool doWaitGone(const Step& s, std::string& err);
    bool doListWindows(const Step& s, std::string& err);
    bool doControls(const Step& s, std::string& err);
    bool doText(const Step& s, std::string& err);
    bool doStatics(const Step& s, std::string& err);
    bool doItems(const Step& s, std::string& err);
    bool doChecked(const Step& s, std::string& err);
    bool doMenuText(const Step& s, std::string& err);
    bool doMenuItems(const Step& s, std::string& err);
    bool doClickAt(const Step& s, std::string& err);
    bool doClickControl(const Step& s, std::string& err);
    bool clickPoint(const Step& s, HWND h, POINT pt, std::string& err);
    bool doKeys(const Step& s, std::string& err);
    bool doType(const Step& s, std::string& err);
    bool doWaitExit(const Step& s, std::string& err);
    bool doPixel(const Step& s, std::string& err);
    bool doPixelStats(const Step& s, std::string& err);
    bool doWatchChanges(const Step& s, std::string& err);
    bool doWaitChange(const Step& s, std::string& err);
    bool doScreenshot(const Step& s, std::string& err);
    bool doWaitText(const Step& s, std::string& err);
    bool runCapture(const Step& s, std::string& err);
    bool runOther(const Step& s, std::string& err);

    Options opt_;
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
    std::vector<HANDLE> started_;
    std::map<std::string, HWND> named_;
    HWND current_ = nullptr;
    MenuChannel menus_;
};

bool Driver::target(const Step& s, HWND& h, std::string& err) {
    if (!named(s, h, err)) return false;
    if (!IsWindow(h)) {
        err = "the window " + hexHandle(h) + " no longer exists";
        return false;
    }
    return true;
}

// The step's window (win=NAME, or the current one), alive or not.
bool Driver::named(const Step& s, HWND& h, std::string& err) {
    if (s.has("win")) {
        auto it = named_.find(s.get("win"));
        if (it == named_.end()) {
            err = "no window was named \"" + s.get("win") + "\" (name one with as= on a wait step)";
            return false;
        }
        h = it->second;
    } else {
        h = current_;
    }
    if (!h) {
        err = "no current window: wait for one first";
        return false;
    }
    return true;
}

bool Driver::needProcess(std::string& err) {
    if (!process_) {
        err = "no program was started or attached";
        return false;
    }
    return true;
}

// True (with a message) when the current process has ended: waits give up
// early instead of running into their timeout.
bool Driver::processEnded(std::string& err) {
    if (!process_ || WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) return false;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    err = "the program (pid " + std::to_string(pid_) + ") ended with exit code " + std::to_string(code);
    return true;
}

bool Driver::doStart(const Step& s, std::string& err) {
    std::wstring exe = widen(toWindowsPath(s.get("exe")));
    std::wstring cmd = L"\"" + exe + L"\"";
    if (s.has("args")) cmd += L" " + widen(s.get("args"));
    std::wstring cwd = widen(toWindowsPath(s.get("cwd")));

    // Environment: the driver's own, with env=NAME=VALUE entries replaced or added.
    std::vector<wchar_t> envBlock;
    const std::vector<std::string> extra = s.getAll("env");
    if (!extra.empty()) {
        std::map<std::wstring, std::wstring> vars;  // keyed by upper-case name
        std::map<std::wstring, std::wstring> names;
        wchar_t* all = GetEnvironmentStringsW();
        for (const wchar_t* p = all; p && *p; p += wcslen(p) + 1) {
            std::wstring e = p;
            size_t eq = e.find(L'=', 1);
            if (eq == std::wstring::npos) continue;
            std::wstring name = e.substr(0, eq), up = name;
            CharUpperBuffW(&up[0], static_cast<DWORD>(up.size()));
            vars[up] = e.substr(eq + 1);
            names[up] = name;
        }
        if (all) FreeEnvironmentStringsW(all);
        for (const std::string& e : extra) {
            size_t eq = e.find('=');
            if (eq == std::string::npos || eq == 0) {
                err = "env= wants NAME=VALUE, not \"" + e + "\"";
                return false;
            }
            std::wstring name = widen(e.substr(0, eq)), up = name;
            CharUpperBuffW(&up[0], static_cast<DWORD>(up.size()));
            vars[up] = widen(e.substr(eq + 1));
            names[up] = name;
        }
        for (const auto& v : vars) {  // sorted by name, as Windows wants
            std::wstring entry = names[v.first] + L"=" + v.second;
            envBlock.insert(envBlock.end(), entry.begin(), entry.end());
            envBlock.push_back(L'\0');
        }
        envBlock.push_back(L'\0');
    }

    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::vector<wchar_t> cmdBuf(cmd.begin(), cmd.end());
    cmdBuf.push_back(L'\0');
    if (!CreateProcessW(exe.c_str(), cmdBuf.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                        envBlock.empty() ? nullptr : envBlock.data(), cwd.empty() ? nullptr : cwd.c_str(), &si, &pi)) {
        err = lastErrorText("CreateProcess") + " for " + s.get("exe");
        return false;
    }
    CloseHandle(pi.hThread);
    process_ = pi.hProcess;
    pid_ = pi.dwProcessId;
    started_.push_back(pi.hProcess);
    current_ = nullptr;
    emit(s, "pid", std::to_string(pid_));
    return true;
}

bool Driver::findWindow(const Step& s, bool dialog, HWND& found, std::string& err) {
    WindowFilter f;
    bool anyProcess = false;
    if (!boolArg(s, "any-process", false, anyProcess, err)) return false;
    long long pid = 0;
    if (!intArg(s, "pid", anyProcess ? 0 : pid_, pid, err)) return false;
    f.pid = static_cast<unsigned long>(pid);
    f.title = s.get("title");
    f.titleContains = s.get("title-contains");
    f.className = s.get("class", dialog ? "#32770" : "");
    if (!boolArg(s, "visible", true, f.needVisible, err)) return false;
    if (s.has("owner")) {
        auto it = named_.find(s.get("owner"));
        if (it == named_.end()) {
            err = "owner=: no window was named \"" + s.get("owner") + "\"";
            return false;
        }
        f.owner = reinterpret_cast<std::uintptr_t>(it->second);
    }
    bool onlyNew = dialog;
    if (!boolArg(s, "new", dialog, onlyNew, err)) return false;
    if (onlyNew) {
        for (const auto& n : named_) f.exclude.push_back(reinterpret_cast<std::uintptr_t>(n.second));
        if (current_) f.exclude.push_back(reinterpret_cast<std::uintptr_t>(current_));
    }
    long long timeout = 0;
    if (!timeoutArg(s, timeout, err)) return false;
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        for (HWND h : topLevelWindows()) {
            if (windowMatches(f, factsOf(h))) {
                found = h;
                return true;
            }
        }
        if (f.pid != 0 && f.pid == pid_ && processEnded(err)) {
            err = "while waiting for " + describeFilter(f) + ": " + err;
            return false;
        }
        if (GetTickCount64() - start >= static_cast<ULONGLONG>(timeout)) break;
        Sleep(kPollMs);
    }
    err = "no " + describeFilter(f).substr(2) + " appeared within " + std::to_string(timeout) + " ms";
    return false;
}

bool Driver::doWaitWindow(const Step& s, bool dialog, std::string& err) {
    HWND h = nullptr;
    if (!findWindow(s, dialog, h, err)) return false;
    current_ = h;
    if (s.has("as")) named_[s.get("as")] = h;
    std::string title;
    if (!windowText(h, title)) title = factsOf(h).title;
    emit(s, "window", title);
    return checkExpectations(s, title, err);
}

bool Driver::doAttach(const Step& s, std::string& err) {
    DWORD pid = 0;
    HWND h = nullptr;
    if (s.has("title") || s.has("title-contains") || s.has("class")) {
        Step w = s;
        w.args.push_back({"any-process", "1"});
        if (!findWindow(w, false, h, err)) return false;
        GetWindowThreadProcessId(h, &pid);
    } else if (s.has("pid")) {
        long long v = 0;
        if (!intArg(s, "pid", 0, v, err)) return false;
        pid = static_cast<DWORD>(v);
    } else {
        err = "attach needs pid=, title=, title-contains= or class=";
        return false;
    }
    HANDLE p = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, pid);
    if (!p) {
        err = lastErrorText("OpenProcess") + " for pid " + std::to_string(pid);
        return false;
    }
    if (process_ && std::find(started_.begin(), started_.end(), process_) == started_.end()) CloseHandle(process_);
    process_ = p;
    pid_ = pid;
    current_ = h;
    if (h && s.has("as")) named_[s.get("as")] = h;
    emit(s, "pid", std::to_string(pid));
    return true;
}

bool Driver::doWaitGone(const Step& s, std::string& err) {
    HWND h = nullptr;
    if (!named(s, h, err)) return false;  // gone already is fine
    long long timeout = 0;
    if (!timeoutArg(s, timeout, err)) return false;
    const ULONGLONG start = GetTickCount64();
    while (IsWindow(h)) {
        if (GetTickCount64() - start >= static_cast<ULONGLONG>(timeout)) {
            err = "window " + hexHandle(h) + " still exists after " + std::to_string(timeout) + " ms";
            return false;
        }
        Sleep(kPollMs);
    }
    for (auto it = named_.begin(); it != named_.end();) {
        it = it->second == h ? named_.erase(it) : std::next(it);
    }
    if (current_ == h) current_ = nullptr;
    emit(s, "gone", std::to_string(GetTickCount64() - start) + " ms");
    return true;
}

bool Driver::doListWindows(const Step& s, std::string& err) {
    bool anyProcess = false;
    if (!boolArg(s, "any-process", pid_ == 0, anyProcess, err)) return false;
    std::string out;
    for (HWND h : topLevelWindows()) {
        WindowFacts f = factsOf(h);
        if (!f.visible || (!anyProcess && f.pid != pid_)) continue;
        if (!out.empty()) out += "; ";
        out += hexHandle(h) + " pid " + std::to_string(f.pid) + " " + f.className + " \"" + f.title + "\"";
    }
    emit(s, "windows", out);
    return true;
}

bool Driver::doControls(const Step& s, std::string& err) {
    HWND h = nullptr;
    bool visibleOnly = false;
    if (!target(s, h, err) || !boolArg(s, "visible", false, visibleOnly, err)) return false;
    std::string out;
    for (HWND c : childWindows(h)) {
        if (visibleOnly && !IsWindowVisible(c)) continue;
        std::string text;
        windowText(c, text);
        if (!out.empty()) out += "; ";
        out += std::to_string(GetDlgCtrlID(c)) + ":" + className(c) + ":\"" + text + "\"";
    }
    emit(s, "controls", out);
    return checkExpectations(s, out, err);
}

bool Driver::doText(const Step& s, std::string& err) {
    HWND h = nullptr;
    long long id = 0;
    if (!target(s, h, err) || !intArg(s, "id", 0, id, err)) return false;
    HWND c = findControl(h, static_cast<int>(id));
    if (!c) {
        err = "no control with id " + std::to_string(id) + " in window " + hexHandle(h);
        return false;
    }
    std::string text;
    if (!windowText(c, text)) {
        err = "WM_GETTEXT to control " + std::to_string(id) + " got no answer";
        return false;
    }
    std::string key = "text." + std::to_string(id);
    emit(s, key.c_str(), text);
    return checkExpectations(s, text, err);
}

// Waits until the control exists and its text is no longer `not=` (a field
// that a program fills in later, e.g. "...").
bool Driver::doWaitText(const Step& s, std::string& err) {
    HWND h = nullptr;
    long long id = 0, timeout = 0;
    if (!target(s, h, err) || !intArg(s, "id", 0, id, err) || !timeoutArg(s, timeout, err)) return false;
    if (!s.has("not")) {
        err = "wait-text wants not=TEXT";
        return false;
    }
    const std::string unwanted = s.get("not");
    const ULONGLONG start = GetTickCount64();
    std::string text;
    for (;;) {
        HWND c = findControl(h, static_cast<int>(id));
        if (c && windowText(c, text) && text != unwanted) break;
        if (!IsWindow(h)) {
            err = "the window " + hexHandle(h) + " no longer exists";
            return false;
        }
        if (GetTickCount64() - start >= static_cast<ULONGLONG>(timeout)) {
            err = "control " + std::to_string(id) + (c ? " still reads \"" + unwanted + "\"" : " did not appear") +
                  " after " + std::to_string(timeout) + " ms";
            return false;
        }
        Sleep(kPollMs);
    }
    std::string key = "waited_text." + std::to_string(id);
    emit(s, key.c_str(), text);
    return true;
}

bool Driver::doStatics(const Step& s, std::string& err) {
    HWND h = nullptr;
    if (!target(s, h, err)) return false;
    const std::string sep = s.get("sep", " | ");
    std::string out;
    bool first = true;
    for (HWND c : childWindows(h)) {
        if (!iequals(className(c), "Static")) continue;
        std::string text;
        if (!windowText(c, text) || text.empty()) continue;
        if (!first) out += sep;
        out += text;
        first = false;
    }
    emit(s, "statics", out);
    return checkExpectations(s, out, err);
}

bool Driver::doChecked(const Step& s, std::string& err) {
    HWND h = nullptr;
    long long id = 0;
    if (!target(s, h, err) || !intArg(s, "id", 0, id, err)) return false;
    HWND c = findControl(h, static_cast<int>(id));
    if (!c) {
        err = "no control with id " + std::to_string(id) + " in window " + hexHandle(h);
        return false;
    }
    DWORD_PTR state = 0;
    if (!SendMessageTimeoutW(c, BM_GETCHECK, 0, 0, SMTO_NORMAL, gMessageTimeoutMs, &state)) {
        err = "the check state of control " + std::to_string(id) + " got no answer";
        return false;
    }
    const std::string value = std::to_string(static_cast<unsigned>(state));
    std::string key = "checked." + std::to_string(id);
    emit(s, key.c_str(), value);
    return checkExpectations(s, value, err);
}

bool Driver::doItems(const Step& s, std::string& err) {
    HWND h = nullptr;
    long long id = 0;
    if (!target(s, h, err) || !intArg(s, "id", 0, id, err)) return false;
    HWND c = findControl(h, static_cast<int>(id));
    if (!c) {
        err = "no control with id " + std::to_string(id) + " in window " + hexHandle(h);
        return false;
    }
    const std::string cls = className(c);
    const bool combo = iequals(cls, "ComboBox");
    if (!combo && !iequals(cls, "ListBox")) {
        err = "control " + std::to_string(id) + " is a " + cls + ", not a list box or combo box";
        return false;
    }
    // The W messages: under Wine the A forms return one character across
    // processes.
    const UINT msgCount = combo ? CB_GETCOUNT : LB_GETCOUNT;
    const UINT msgLen = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
    const UINT msgText = combo ? CB_GETLBTEXT : LB_GETTEXT;
    DWORD_PTR count = 0;
    if (!SendMessageTimeoutW(c, msgCount, 0, 0, SMTO_NORMAL, gMessageTimeoutMs, &count)) {
        err = "the item count of control " + std::to_string(id) + " got no answer";
        return false;
    }
    const std::string sep = s.get("sep", " | ");
    std::string out;
    for (DWORD_PTR i = 0; i < count && static_cast<LONG_PTR>(count) > 0; ++i) {
        DWORD_PTR len = 0;
        if (!SendMessageTimeoutW(c, msgLen, i, 0, SMTO_NORMAL, gMessageTimeoutMs, &len) ||
            static_cast<LONG_PTR>(len) < 0) {
            err = "item " + std::to_string(i) + " of control " + std::to_string(id) + " has no length";
            return false;
        }
        std::vector<wchar_t> buf(len + 2, L'\0');
        DWORD_PTR got = 0;
        if (!SendMessageTimeoutW(c, msgText, i, reinterpret_cast<LPARAM>(buf.data()), SMTO_NORMAL,
                                 gMessageTimeoutMs, &got)) {
            err = "item " + std::to_string(i) + " of control " + std::to_string(id) + " got no answer";
            return false;
        }
        if (i > 0) out += sep;
        out += narrow(buf.data());
    }
    std::string key = "items." + std::to_string(id);
    emit(s, key.c_str(), out);
    return checkExpectations(s, out, err);
}

bool Driver::doMenuText(const Step& s, std::string& err) {
    HWND h = nullptr;
    long long id = 0;
    if (!target(s, h, err) || !intArg(s, "id", 0, id, err)) return false;
    HMENU menu = GetMenu(h);
    if (!menu) {
        err = "window " + hexHandle(h) + " has no menu";
        return false;
    }
    std::string text;
    // Direct reading works for our own menus and on Windows; otherwise ask
    // inside the program.
    MENUITEMINFOW mi = {};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_STRING;
    if (GetMenuItemInfoW(menu, static_cast<UINT>(id), FALSE, &mi)) {
        std::vector<wchar_t> buf(mi.cch + 2, L'\0');
        mi.dwTypeData = buf.data();
        mi.cch = static_cast<UINT>(buf.size());
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(id), FALSE, &mi)) {
            err = lastErrorText("GetMenuItemInfo");
            return false;
        }
        text = narrow(buf.data());
    } else if (!menus_.query(h, false, static_cast<unsigned>(id), static_cast<DWORD>(opt_.defaultTimeoutMs), text,
                             err)) {
        return false;
    }
    std::string key = "menu." + std::to_string(id);
    emit(s, key.c_str(), text);
    return checkExpectations(s, text, err);
}

bool Driver::doMenuItems(const Step& s, std::string& err) {
    HWND h = nullptr;
    if (!target(s, h, err)) return false;
    std::string text;
    if (!menus_.query(h, true, 0, static_cast<DWORD>(opt_.defaultTimeoutMs), text, err)) return false;
    emit(s, "menu", text);
    return checkExpectations(s, text, err);
}

bool Driver::foreground(HWND h, std::string& err) {
    HWND root = GetAncestor(h, GA_ROOT);
    if (!root) root = h;
    if (GetForegroundWindow() == root) return true;
    for (int attempt = 0; attempt < 20; ++attempt) {
        SetForegroundWindow(root);
        if (GetForegroundWindow() == root) {
            Sleep(50);  // let the activation messages reach the window
            return true;
        }
        Sleep(kPollMs);
    }
    err = "could not bring window " + hexHandle(root) + " to the foreground";
    return false;
}

// Before each piece of real input: the window in front must still belong to
// the target's program (its own dialogs count), or the input would reach
// another program.
bool Driver::stillInFront(HWND h, std::string& err) {
    DWORD want = 0, have = 0;
    GetWindowThreadProcessId(h, &want);
    HWND front = GetForegroundWindow();
    if (front) GetWindowThreadProcessId(front, &have);
    if (front && have == want) return true;
    err = "another window took the foreground (" + (front ? "\"" + factsOf(front).title + "\"" : "none") +
          ") while input was being sent";
    return false;
}

INPUT keyInput(WORD vk, bool up) {
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    switch (vk) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_INSERT: case VK_DELETE:
    case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT:
        in.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
        break;
    default:
        break;
    }
    return in;
}

bool Driver::sendChordInput(const KeyChord& c, std::string& err) {
    WORD vk = static_cast<WORD>(c.vk);
    bool shift = c.shift, ctrl = c.ctrl, alt = c.alt;
    std::vector<INPUT> seq;
    if (c.ch != 0) {
        SHORT scan = c.ch <= 0xFFFF ? VkKeyScanW(static_cast<wchar_t>(c.ch)) : -1;
        if (scan == -1) {
            if (ctrl || alt || c.win) {
                err = "key chord \"" + c.text + "\": the character has no key on this keyboard layout";
                return false;
            }
            INPUT in = {};
            in.type = INPUT_KEYBOARD;
            in.ki.dwFlags = KEYEVENTF_UNICODE;
            in.ki.wScan = static_cast<WORD>(c.ch);
            seq.push_back(in);
            in.ki.dwFlags |= KEYEVENTF_KEYUP;
            seq.push_back(in);
            return SendInput(static_cast<UINT>(seq.size()), seq.data(), sizeof(INPUT)) == seq.size();
        }
        vk = LOBYTE(scan);
        shift = shift || (HIBYTE(scan) & 1);
        ctrl = ctrl || (HIBYTE(scan) & 2);
        alt = alt || (HIBYTE(scan) & 4);
    }
    std::vector<WORD> mods;
    if (ctrl) mods.push_back(VK_CONTROL);
    if (alt) mods.push_back(VK_MENU);
    if (shift) mods.push_back(VK_SHIFT);
    if (c.win) mods.push_back(VK_LWIN);
    for (WORD m : mods) seq.push_back(keyInput(m, false));
    seq.push_back(keyInput(vk, false));
    seq.push_back(keyInput(vk, true));
    for (auto it = mods.rbegin(); it != mods.rend(); ++it) seq.push_back(keyInput(*it, true));
    if (SendInput(static_cast<UINT>(seq.size()), seq.data(), sizeof(INPUT)) != seq.size()) {
        err = lastErrorText("SendInput");
        return false;
    }
    return true;
}

HWND focusOf(HWND h) {
    GUITHREADINFO gi = {};
    gi.cbSize = sizeof gi;
    DWORD tid = GetWindowThreadProcessId(h, nullptr);
    if (GetGUIThreadInfo(tid, &gi) && gi.hwndFocus) return gi.hwndFocus;
    return h;
}

// Posted key messages reach the focused control without bringing the window
// to the front, but they carry no key state: the target's TranslateMessage
// makes characters from key-downs, so a character is posted as WM_CHAR alone
// and a named key as key-down and key-up. Accelerators that test the Alt or
// Ctrl key state need via=input.
bool Driver::postChord(HWND h, const KeyChord& c, std::string& err) {
    HWND to = focusOf(h);
    LPARAM down = 1;
    if (c.alt) down |= 1 << 29;
    if (c.ch != 0) {
        if (c.ch > 0xFFFF) {
            err = "key chord \"" + c.text + "\": character outside the basic plane";
            return false;
        }
        wchar_t ch = static_cast<wchar_t>(c.ch);
        if (c.ctrl && ch >= L'a' && ch <= L'z') ch = static_cast<wchar_t>(ch - L'a' + 1);
        else if (c.ctrl && ch >= L'A' && ch <= L'Z') ch = static_cast<wchar_t>(ch - L'A' + 1);
        PostMessageW(to, c.alt ? WM_SYSCHAR : WM_CHAR, ch, down);
        return true;
    }
    down |= static_cast<LPARAM>(MapVirtualKeyW(c.vk, MAPVK_VK_TO_VSC)) << 16;
    const LPARAM up = down | (static_cast<LPARAM>(1) << 30) | (static_cast<LPARAM>(1) << 31);
    PostMessageW(to, c.alt ? WM_SYSKEYDOWN : WM_KEYDOWN, c.vk, down);
    PostMessageW(to, c.alt ? WM_SYSKEYUP : WM_KEYUP, c.vk, up);
    return true;
}

bool Driver::doKeys(const Step& s, std::string& err) {
    HWND h = nullptr;
    if (!target(s, h, err)) return false;
    std::vector<KeyChord> chords;
    if (!parseKeySequence(s.get("seq"), chords, err)) return false;
    const std::string via = s.get("via", "input");
    if (via != "input" && via != "post") {
        err = "via= is input or post";
        return false;
    }
    InputTurn turn;
    if (via == "input" && (!turn.take(static_cast<DWORD>(opt_.defaultTimeoutMs), err) || !foreground(h, err))) {
        return false;
    }
    for (const KeyChord& c : chords) {
        if (via == "input" && !stillInFront(h, err)) return false;
        if (!(via == "input" ? sendChordInput(c, err) : postChord(h, c, err))) return false;
        Sleep(30);
    }
    emit(s, "keys", s.get("seq"));
    return true;
}

bool Driver::doType(const Step& s, std::string& err) {
    HWND h = nullptr;
    if (!target(s, h, err)) return false;
    const std::wstring text = widen(s.get("text"));
    const std::string via = s.get("via", "input");
    if (via == "post") {
        HWND to = focusOf(h);
        for (wchar_t ch : text) PostMessageW(to, WM_CHAR, ch, 1);
        Sleep(kSettleMs);
    } else if (via == "input") {
        InputTurn turn;
        if (!turn.take(static_cast<DWORD>(opt_.defaultTimeoutMs), err) || !foreground(h, err)) return false;
        for (wchar_t ch : text) {
            if (!stillInFront(h, err)) return false;
            INPUT in[2] = {};
            in[0].type = INPUT_KEYBOARD;
            in[0].ki.wScan = ch;
            in[0].ki.dwFlags = KEYEVENTF_UNICODE;
            in[1] = in[0];
            in[1].ki.dwFlags |= KEYEVENTF_KEYUP;
            if (SendInput(2, in, sizeof(INPUT)) != 2) {
                err = lastErrorText("SendInput");
                return false;
            }
            Sleep(5);
        }
    } else {
        err = "via= is input or post";
        return false;
    }
    emit(s, "type", s.get("text"));
    return true;
}

bool Driver::doClickAt(const Step& s, std::string& err) {
    HWND h = nullptr;
    long long x = 0, y = 0;
    if (!target(s, h, err) || !intArg(s, "x", 0, x, err) || !intArg(s, "y", 0, y, err)) return false;
    if (!clickPoint(s, h, POINT{static_cast<LONG>(x), static_cast<LONG>(y)}, err)) return false;
    emit(s, "click_at", std::to_string(x) + "," + std::to_string(y));
    return true;
}

// The middle of a control, found as the reading steps find it: the pointer
// goes there and the button is pressed, as a user does.
bool Driver::doClickControl(const Step& s, std::string& err) {
    HWND h = nullptr;
    long long id = 0;
    if (!target(s, h, err) || !intArg(s, "id", 0, id, err)) return false;
    HWND c = findControl(h, static_cast<int>(id));
    if (!c) {
        err = "no control with id " + std::to_string(id) + " in window " + hexHandle(h);
        return false;
    }
    RECT r = {};
    GetWindowRect(c, &r);
    POINT pt = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ScreenToClient(h, &pt);
    if (!clickPoint(s, h, pt, err)) return false;
    emit(s, "click_control", std::to_string(id) + " at " + std::to_string(pt.x) + "," + std::to_string(pt.y));
    return true;
}

bool Driver::clickPoint(const Step& s, HWND h, POINT pt, std::string& err) {
    bool dbl = false;
    if (!boolArg(s, "double", false, dbl, err)) return false;
    const std::string button = s.get("button", "left");
    const std::string via = s.get("via", "input");
    UINT downMsg, upMsg, dblMsg;
    DWORD downFlag, upFlag;
    WPARAM mk;
    if (button == "left") {
        downMsg = WM_LBUTTONDOWN, upMsg = WM_LBUTTONUP, dblMsg = WM_LBUTTONDBLCLK;
        downFlag = MOUSEEVENTF_LEFTDOWN, upFlag = MOUSEEVENTF_LEFTUP, mk = MK_LBUTTON;
    } else if (button == "right") {
        downMsg = WM_RBUTTONDOWN, upMsg = WM_RBUTTONUP, dblMsg = WM_RBUTTONDBLCLK;
        downFlag = MOUSEEVENTF_RIGHTDOWN, upFlag = MOUSEEVENTF_RIGHTUP, mk = MK_RBUTTON;
    } else if (button == "middle") {
        downMsg = WM_MBUTTONDOWN, upMsg = WM_MBUTTONUP, dblMsg = WM_MBUTTONDBLCLK;
        downFlag = MOUSEEVENTF_MIDDLEDOWN, upFlag = MOUSEEVENTF_MIDDLEUP, mk = MK_MBUTTON;
    } else {
        err = "button= is left, right or middle";
        return false;
    }
    if (via == "input") {
        InputTurn turn;
        if (!turn.take(static_cast<DWORD>(opt_.defaultTimeoutMs), err) || !foreground(h, err)) return false;
        POINT sp = pt;
        ClientToScreen(h, &sp);
        SetCursorPos(sp.x, sp.y);
        Sleep(20);
        for (int n = 0; n < (dbl ? 2 : 1); ++n) {
            if (!stillInFront(h, err)) return false;
            INPUT in[2] = {};
            in[0].type = in[1].type = INPUT_MOUSE;
            in[0].mi.dwFlags = downFlag;
            in[1].mi.dwFlags = upFlag;
            if (SendInput(2, in, sizeof(INPUT)) != 2) {
                err = lastErrorText("SendInput");
                return false;
            }
            Sleep(20);
        }
    } else if (via == "post") {
        // The deepest child under the point gets the messages, in its own
        // client coordinates.
        HWND to = h;
        POINT local = pt;
        for (;;) {
            HWND child = ChildWindowFromPointEx(to, local, CWP_SKIPINVISIBLE);
            if (!child || child == to) break;
            MapWindowPoints(to, child, &local, 1);
            to = child;
        }
        const LPARAM lp = MAKELPARAM(local.x, local.y);
        PostMessageW(to, downMsg, mk, lp);
        PostMessageW(to, upMsg, 0, lp);
        if (dbl) {
            PostMessageW(to, dblMsg, mk, lp);
            PostMessageW(to, upMsg, 0, lp);
        }
        Sleep(kSettleMs);  // a following step may depend on the focus the click gives
    } else {
        err = "via= is input or post";
        return false;
    }
    return true;
}

bool Driver::doWaitExit(const Step& s, std::string& err) {
    if (!needProcess(err)) return false;
    long long timeout = 0;
    if (!timeoutArg(s, timeout, err)) return false;
    DWORD r = WaitForSingleObject(process_, static_cast<DWORD>(timeout));
    if (r != WAIT_OBJECT_0) {
        err = "the program (pid " + std::to_string(pid_) + ") still runs after " + std::to_string(timeout) + " ms";
        return false;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    const std::string value = std::to_string(code);
    emit(s, "exit_code", value);
    return checkExpectations(s, value, err) && checkRange(s, static_cast<double>(code), err);
}

// The region of the capture steps, in screen coordinates: the window (or,
// with client=1, its client area) or the whole virtual screen (screen=1),
// narrowed by x, y, w, h.
bool Driver::captureRegion(const Step& s, bool clientDefault, Image& img, std::string& err) {
    bool screen = false, client = clientDefault;
    if (!boolArg(s, "screen", false, screen, err) || !boolArg(s, "client", clientDefault, client, err)) return false;
    RECT area;
    if (screen) {
        area.left = GetSystemMetrics(SM_XVIRTUALSCREEN);
        area.top = GetSystemMetrics(SM_YVIRTUALSCREEN);
        area.right = area.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
        area.bottom = area.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    } else {
        HWND h = nullptr;
        if (!target(s, h, err)) return false;
        if (client) {
            RECT c;
            GetClientRect(h, &c);
            POINT tl = {0, 0};
            ClientToScreen(h, &tl);
            area = {tl.x, tl.y, tl.x + c.right, tl.y + c.bottom};
        } else {
            GetWindowRect(h, &area);
        }
    }
    long long x = 0, y = 0, w = 0, hgt = 0;
    const long long aw = area.right - area.left, ah = area.bottom - area.top;
    if (!intArg(s, "x", 0, x, err) || !intArg(s, "y", 0, y, err) || !intArg(s, "w", aw - x, w, err) ||
        !intArg(s, "h", ah - y, hgt, err)) {
        return false;
    }
    if (x < 0 || y < 0 || w <= 0 || hgt <= 0 || x + w > aw || y + hgt > ah) {
        char buf[160];
        snprintf(buf, sizeof buf, "region %lld,%lld %lldx%lld is not inside the %lldx%lld area", x, y, w, hgt, aw, ah);
        err = buf;
        return false;
    }
    RECT r = {static_cast<LONG>(area.left + x), static_cast<LONG>(area.top + y), static_cast<LONG>(area.left + x + w),
              static_cast<LONG>(area.top + y + hgt)};
    if (!captureScreen(r, img)) {
        err = lastErrorText("screen capture");
        return false;
    }
    return true;
}

bool Driver::doScreenshot(const Step& s, std::string& err) {
    Image img;
    if (!captureRegion(s, false, img, err)) return false;
    if (!writeFileBytes(s.get("file"), encodeBmp24(img))) {
        err = lastErrorText("writing") + " " + s.get("file");
        return false;
    }
    emit(s, "screenshot", std::to_string(img.width) + "x" + std::to_string(img.height) + " " + s.get("file"));
    return true;
}

bool Driver::doPixel(const Step& s, std::string& err) {
    long long x = 0, y = 0, tol = 0;
    if (!intArg(s, "x", 0, x, err) || !intArg(s, "y", 0, y, err) || !intArg(s, "tolerance", 0, tol, err)) return false;
    Step region = s;
    region.args.push_back({"w", "1"});
    region.args.push_back({"h", "1"});
    Image img;
    if (!captureRegion(region, true, img, err)) return false;
    const Rgb got = img.at(0, 0);
    emit(s, "pixel", formatColour(got));
    for (const std::string& e : s.getAll("expect")) {
        Rgb want;
        if (!parseColour(e, want)) {
            err = "expect= wants a colour R,G,B or #RRGGBB, not \"" + e + "\"";
            return false;
        }
        if (!coloursClose(got, want, static_cast<int>(tol))) {
            err = "expected colour " + formatColour(want) + " at " + std::to_string(x) + "," + std::to_string(y) +
                  ", found " + formatColour(got);
            return false;
        }
    }
    Step rest = s;
    rest.args.erase(std::remove_if(rest.args.begin(), rest.args.end(), [](const Arg& a) { return a.key == "expect"; }),
                    rest.args.end());
    return checkExpectations(rest, formatColour(got), err);
}

bool Driver::doPixelStats(const Step& s, std::string& err) {
    long long tol = 0;
    if (!intArg(s, "tolerance", 0, tol, err)) return false;
    Rgb wanted;
    const bool withColour = s.has("colour");
    if (withColour && !parseColour(s.get("colour"), wanted)) {
        err = "colour= wants R,G,B or #RRGGBB, not \"" + s.get("colour") + "\"";
        return false;
    }
    Image img;
    if (!captureRegion(s, true, img, err)) return false;
    const PixelStats st = pixelStats(img, withColour ? &wanted : nullptr, static_cast<int>(tol));
    emit(s, "pixel_stats", formatPixelStats(st, withColour));
    return checkRange(s, withColour ? st.matchShare : static_cast<double>(st.distinct), err);
}

bool Driver::doWatchChanges(const Step& s, std::string& err) {
    long long ms = 0, interval = 0;
    if (!intArg(s, "ms", 3000, ms, err) || !intArg(s, "interval", 200, interval, err)) return false;
    if (interval < 10) interval = 10;
    Image prev, cur;
    if (!captureRegion(s, true, prev, err)) return false;
    long long changes = 0;
    const ULONGLONG start = GetTickCount64();
    while (GetTickCount64() - start < static_cast<ULONGLONG>(ms)) {
        Sleep(static_cast<DWORD>(interval));
        if (!captureRegion(s, true, cur, err)) return false;
        if (differingPixels(prev, cur) != 0) ++changes;
        prev.rgb.swap(cur.rgb);
        prev.width = cur.width;
        prev.height = cur.height;
    }
    emit(s, "changes", std::to_string(changes));
    return checkRange(s, static_cast<double>(changes), err);
}

bool Driver::doWaitChange(const Step& s, std::string& err) {
    long long timeout = 0, interval = 0;
    if (!timeoutArg(s, timeout, err) || !intArg(s, "interval", 100, interval, err)) return false;
    if (interval < 10) interval = 10;
    Image base, cur;
    if (!captureRegion(s, true, base, err)) return false;
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        Sleep(static_cast<DWORD>(interval));
        if (!captureRegion(s, true, cur, err)) return false;
        const long long diff = differingPixels(base, cur);
        if (diff != 0) {
            emit(s, "changed", std::to_string(diff) + " pixels after " + std::to_string(GetTickCount64() - start) +
                                   " ms");
            return true;
        }
        if (GetTickCount64() - start >= static_cast<ULONGLONG>(timeout)) break;
    }
    err = "the region did not change within " + std::to_string(timeout) + " ms";
    return false;
}

bool Driver::run(const Step& s, std::string& err) {
    const std::string& n = s.name;
    HWND h = nullptr;
    if (n == "start") return doStart(s, err);
    if (n == "attach") return doAttach(s, err);
    if (n == "wait-window") return doWaitWindow(s, false, err);
    if (n == "wait-dialog") return doWaitWindow(s, true, err);
    if (n == "wait-gone") return doWaitGone(s, err);
    if (n == "list-windows") return doListWindows(s, err);
    if (n == "controls") return doControls(s, err);
    if (n == "text") return doText(s, err);
    if (n == "wait-text") return doWaitText(s, err);
    if (n == "enabled") {
        long long id = 0;
        if (!target(s, h, err) || !intArg(s, "id", 0, id, err)) return false;
        HWND c = findControl(h, static_cast<int>(id));
        if (!c) {
            err = "no control with id " + std::to_string(id) + " in window " + hexHandle(h);
            return false;
        }
        const std::string value = IsWindowEnabled(c) ? "1" : "0";
        std::string key = "enabled." + std::to_string(id);
        emit(s, key.c_str(), value);
        return checkExpectations(s, value, err);
    }
    if (n == "statics") return doStatics(s, err);
    if (n == "items") return doItems(s, err);
    if (n == "checked") return doChecked(s, err);
    if (n == "menu-text") return doMenuText(s, err);
    if (n == "menu-items") return doMenuItems(s, err);
    if (n == "click-at") return doClickAt(s, err);
    if (n == "click-control") return doClickControl(s, err);
    if (n == "keys") return doKeys(s, err);
    if (n == "type") return doType(s, err);
    if (n == "wait-exit") return doWaitExit(s, err);
    if (n == "screenshot" || n == "pixel" || n == "pixel-stats" || n == "watch-changes" || n == "wait-change" ||
        n == "region-hash") {
        RaisedForCapture front;
        bool screen = false;
        if (!boolArg(s, "screen", false, screen, err)) return false;
        if (!screen && (!target(s, h, err) || !front.raise(h, static_cast<DWORD>(opt_.defaultTimeoutMs), err))) {
            return false;
        }
        return runCapture(s, err);
    }
    return runOther(s, err);
}

bool Driver::runCapture(const Step& s, std::string& err) {
    const std::string& n = s.name;
    if (n == "screenshot") return doScreenshot(s, err);
    if (n == "pixel") return doPixel(s, err);
    if (n == "pixel-stats") return doPixelStats(s, err);
    if (n == "watch-changes") return doWatchChanges(s, err);
    if (n == "wait-change") return doWaitChange(s, err);
    if (n == "region-hash") {
        Image img;
        if (!captureRegion(s, true, img, err)) return false;
        const std::string hash = regionHash(img);
        emit(s, "hash", hash);
        return checkExpectations(s, hash, err);
    }
    err = "step \"" + n + "\" is not a capture step";
    return false;
}

bool Driver::runOther(const Step& s, std::string& err) {
    const std::string& n = s.name;
    HWND h = nullptr;
    long long v = 0;
    if (n == "use") {
        auto it = named_.find(s.get("win"));
        if (it == named_.end() || !IsWindow(it->second)) {
            err = "no live window named \"" + s.get("win") + "\"";
            return false;
        }
        current_ = it->second;
        std::string title;
        windowText(current_, title);
        emit(s, "window", title);
        return true;
    }
    if (n == "title") {
        std::string title;
        if (!target(s, h, err)) return false;
        if (!windowText(h, title)) {
            err = "WM_GETTEXT got no answer";
            return false;
        }
        emit(s, "title", title);
        return checkExpectations(s, title, err);
    }
    if (n == "window-size" || n == "client-size" || n == "window-rect") {
        if (!target(s, h, err)) return false;
        RECT r;
        std::string value;
        if (n == "client-size") {
            GetClientRect(h, &r);
        } else {
            GetWindowRect(h, &r);
        }
        if (n == "window-rect") {
            value = std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                    std::to_string(r.bottom);
        } else {
            value = std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
        }
        std::string key = n == "window-size" ? "window_size" : n == "client-size" ? "client_size" : "window_rect";
        emit(s, key.c_str(), value);
        return checkExpectations(s, value, err);
    }
    if (n == "command") {
        long long notify = 0;
        if (!target(s, h, err) || !intArg(s, "id", 0, v, err) || !intArg(s, "notify", 0, notify, err)) return false;
        HWND ctrl = s.has("notify") ? findControl(h, static_cast<int>(v)) : nullptr;
        // A notification goes to the control's own parent (a page inside the window).
        HWND receiver = (ctrl && GetParent(ctrl)) ? GetParent(ctrl) : h;
        if (!PostMessageW(receiver, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(v), static_cast<WORD>(notify)),
                          reinterpret_cast<LPARAM>(ctrl))) {
            err = lastErrorText("PostMessage");
            return false;
        }
        emit(s, "command", std::to_string(v));
        return true;
    }
    if (n == "select") {
        long long index = 0;
        if (!target(s, h, err) || !intArg(s, "id", 0, v, err) || !intArg(s, "index", 0, index, err)) return false;
        HWND ctrl = findControl(h, static_cast<int>(v));
        if (!ctrl) {
            err = "no control with id " + std::to_string(v) + " in window " + hexHandle(h);
            return false;
        }
        const bool combo = iequals(className(ctrl), "ComboBox");
        if (!combo && !iequals(className(ctrl), "ListBox")) {
            err = "control " + std::to_string(v) + " is a " + className(ctrl) + ", not a list box or combo box";
            return false;
        }
        DWORD_PTR got = 0;
        if (!SendMessageTimeoutW(ctrl, combo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(index), 0,
                                 SMTO_NORMAL, gMessageTimeoutMs, &got) ||
            static_cast<LONG_PTR>(got) != index) {
            err = "control " + std::to_string(v) + " did not select item " + std::to_string(index);
            return false;
        }
        // The selection-change notification a user's choice sends (CBN_SELCHANGE
        // and LBN_SELCHANGE are both 1), posted to the control's parent.
        if (!PostMessageW(GetParent(ctrl), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(v), 1),
                          reinterpret_cast<LPARAM>(ctrl))) {
            err = lastErrorText("PostMessage");
            return false;
        }
        emit(s, "select", std::to_string(index));
        return true;
    }
    if (n == "click") {
        if (!target(s, h, err) || !intArg(s, "id", 0, v, err)) return false;
        HWND ctrl = findControl(h, static_cast<int>(v));
        if (!ctrl) {
            err = "no control with id " + std::to_string(v) + " in window " + hexHandle(h);
            return false;
        }
        // Posted, so that a click that opens a modal box does not block us.
        if (!PostMessageW(ctrl, BM_CLICK, 0, 0)) {
            err = lastErrorText("PostMessage");
            return false;
        }
        emit(s, "click", std::to_string(v));
        return true;
    }
    if (n == "child") {
        // A page inside a main window: controls of different pages may share
        // an id, so the page is chosen first.
        bool visibleOnly = false;
        if (!target(s, h, err) || !intArg(s, "has-id", 0, v, err) || !boolArg(s, "visible", false, visibleOnly, err))
            return false;
        HWND found = nullptr;
        for (HWND c : childWindows(h)) {
            if (visibleOnly && !IsWindowVisible(c)) continue;
            if (GetDlgItem(c, static_cast<int>(v))) {
                found = c;
                break;
            }
        }
        if (!found) {
            err = "no window inside " + hexHandle(h) + " holds a control with id " + std::to_string(v);
            return false;
        }
        current_ = found;
        if (s.has("as")) named_[s.get("as")] = found;
        emit(s, "child", hexHandle(found));
        return true;
    }
    if (n == "set-text") {
        if (!target(s, h, err) || !intArg(s, "id", 0, v, err)) return false;
        HWND ctrl = GetDlgItem(h, static_cast<int>(v));
        if (!ctrl) {
            err = "no control with id " + std::to_string(v) + " in window " + hexHandle(h);
            return false;
        }
        const std::wstring text = widen(s.get("text"));
        DWORD_PTR answer = 0;
        if (!SendMessageTimeoutW(ctrl, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_NORMAL,
                                 gMessageTimeoutMs, &answer)) {
            err = lastErrorText("SendMessageTimeout");
            return false;
        }
        emit(s, ("set_text." + std::to_string(v)).c_str(), s.get("text"));
        return true;
    }
    if (n == "focus") {
        if (!target(s, h, err) || !foreground(h, err)) return false;
        emit(s, "focus", hexHandle(h));
        return true;
    }
    if (n == "close") {
        if (!target(s, h, err)) return false;
        if (!PostMessageW(h, WM_CLOSE, 0, 0)) {
            err = lastErrorText("PostMessage");
            return false;
        }
        emit(s, "close", hexHandle(h));
        return true;
    }
    if (n == "syscommand") {
        // What the title bar's buttons and the system menu do, sent so that
        // the window has handled it (WM_SIZE included) when the step ends.
        static const struct {
            const char* name;
            WPARAM command;
        } commands[] = {{"minimize", SC_MINIMIZE}, {"maximize", SC_MAXIMIZE}, {"restore", SC_RESTORE},
                        {"close", SC_CLOSE}};
        if (!target(s, h, err)) return false;
        const std::string cmd = s.get("cmd", "");
        WPARAM command = 0;
        for (const auto& c : commands)
            if (cmd == c.name) command = c.command;
        if (!command) {
            err = "cmd= wants minimize, maximize, restore or close, not \"" + cmd + "\"";
            return false;
        }
        DWORD_PTR answer = 0;
        if (command == SC_CLOSE) {
            // Closing ends a modal loop: do not wait for the answer.
            if (!PostMessageW(h, WM_SYSCOMMAND, command, 0)) {
                err = lastErrorText("PostMessage");
                return false;
            }
        } else if (!SendMessageTimeoutW(h, WM_SYSCOMMAND, command, 0, SMTO_ABORTIFHUNG,
                                        static_cast<UINT>(opt_.defaultTimeoutMs), &answer)) {
            err = lastErrorText("SendMessageTimeout");
            return false;
        }
        emit(s, "syscommand", cmd);
        return true;
    }
    if (n == "kill") {
        if (!needProcess(err) || !intArg(s, "code", 1, v, err)) return false;
        if (WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) {
            TerminateProcess(process_, static_cast<UINT>(v));
            WaitForSingleObject(process_, 5000);
        }
        emit(s, "killed", std::to_string(pid_));
        return true;
    }
    if (n == "wait-idle") {
        if (!needProcess(err) || !timeoutArg(s, v, err)) return false;
        DWORD r = WaitForInputIdle(process_, static_cast<DWORD>(v));
        if (r != 0) {
            err = r == WAIT_TIMEOUT ? "the program did not become idle within " + std::to_string(v) + " ms"
                                    : lastErrorText("WaitForInputIdle");
            return false;
        }
        emit(s, "idle", "1");
        return true;
    }
    if (n == "sleep") {
        if (!intArg(s, "ms", 0, v, err)) return false;
        if (v < 0) {
            err = "ms= must not be negative";
            return false;
        }
        Sleep(static_cast<DWORD>(v));
        emit(s, "sleep", std::to_string(v));
        return true;
    }
    err = "step \"" + n + "\" is not implemented";
    return false;
}

void Driver::cleanup() {
    if (!opt_.keepProcesses) {
        for (HANDLE p : started_) {
            if (WaitForSingleObject(p, 0) != WAIT_OBJECT_0) {
                TerminateProcess(p, 1);
                WaitForSingleObject(p, 5000);
            }
        }
    }
    for (HANDLE p : started_) CloseHandle(p);
    if (process_ && std::find(started_.begin(), started_.end(), process_) == started_.end()) CloseHandle(process_);
    started_.clear();
    process_ = nullptr;
}

void fail(const std::string& message) {
    const std::string line = "error=" + escapeValue(message) + "\n";
    fwrite(line.data(), 1, line.size(), stdout);
    fflush(stdout);
    fprintf(stderr, "uidriver: %s\n", message.c_str());
}

}  // namespace

int main() {
    _setmode(_fileno(stdout), _O_BINARY);
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::string> args;
    for (int i = 1; argv && i < argc; ++i) args.push_back(narrow(argv[i]));
    if (argv) LocalFree(argv);

    Program program;
    std::string err;
    if (!parseCommandLine(args, readFileUtf8, program, err)) {
        fail(err);
        return 2;
    }
    if (program.options.help) {
        const std::string u = usageText();
        fwrite(u.data(), 1, u.size(), stdout);
        return 0;
    }
    gMessageTimeoutMs = static_cast<DWORD>(program.options.defaultTimeoutMs);
    Driver driver(program.options);
    for (size_t i = 0; i < program.steps.size(); ++i) {
        const Step& s = program.steps[i];
        if (!driver.run(s, err)) {
            fail("step " + std::to_string(i + 1) + " (" + s.name + ", " + s.origin + "): " + err);
            driver.cleanup();
            return 1;
        }
    }
    driver.cleanup();
    return 0;
}
