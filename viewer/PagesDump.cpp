#include "PagesDump.h"

#include <cstdio>

namespace quarvel {

namespace {

struct DumpContext {
    FILE* file;
    HWND page;
    int resource;
};

void writeItems(FILE* file, HWND control, UINT countMessage, UINT lengthMessage, UINT textMessage, int resource,
                int id)
{
    const LRESULT count = SendMessageA(control, countMessage, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageA(control, lengthMessage, static_cast<WPARAM>(i), 0);
        char text[1024] = {};
        if (length >= 0 && length < static_cast<LRESULT>(sizeof text))
            SendMessageA(control, textMessage, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        fprintf(file, "page %d %d item: %s\n", resource, id, text);
    }
}

BOOL CALLBACK dumpControl(HWND control, LPARAM lParam)
{
    const DumpContext* context = reinterpret_cast<const DumpContext*>(lParam);
    if (GetParent(control) != context->page)
        return TRUE;
    const int id = GetDlgCtrlID(control);
    char className[64] = {};
    GetClassNameA(control, className, sizeof className);
    char text[1024] = {};
    GetWindowTextA(control, text, sizeof text);
    fprintf(context->file, "page %d %d %s%s: %s\n", context->resource, id, className,
            IsWindowEnabled(control) ? "" : " (disabled)", text);
    if (lstrcmpiA(className, "ListBox") == 0)
        writeItems(context->file, control, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT, context->resource, id);
    else if (lstrcmpiA(className, "ComboBox") == 0)
        writeItems(context->file, control, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT, context->resource, id);
    else if (lstrcmpiA(className, "Button") == 0)
        fprintf(context->file, "page %d %d checked: %d\n", context->resource, id,
                static_cast<int>(SendMessageA(control, BM_GETCHECK, 0, 0)));
    return TRUE;
}

} // namespace

bool dumpPages(const char* path, const HWND* pages, const int* resources, int count)
{
    FILE* file = path ? fopen(path, "w") : nullptr;
    if (!file)
        return false;
    for (int i = 0; i < count; ++i) {
        if (!pages[i])
            continue;
        DumpContext context = {file, pages[i], resources[i]};
        EnumChildWindows(pages[i], dumpControl, reinterpret_cast<LPARAM>(&context));
    }
    return fclose(file) == 0;
}

} // namespace quarvel
