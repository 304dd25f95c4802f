// quarvel.exe: the viewer.
#include <windows.h>

#include "Startup.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    return quarvel::viewerMain(instance, commandLine);
}
