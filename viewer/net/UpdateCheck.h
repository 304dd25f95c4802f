// The update check: asks the maker's server for the newest version and
// compares it with this build's.
#pragma once
#include <string>

#include "net/HttpText.h"

namespace quarvel {

// The product's home page on the maker's site (the update window's button).
constexpr const char* kProductHomePage = "http://www.halvern-works.example/quarvel/";

// The newest version the last successful answer named (0.0.0 before any).
Version& latestVersion();
// The last check's result: 1 newer version, 0 up to date, -1 failed.
int& updateCheckResult();

// One exchange with the server: 1, 0 or -1; sets latestVersion.
int checkForUpdate();

// The texts of the "Check For Update" window (resource 140).
std::string updateWindowCaption();
std::string updateWindowText(int result, const Version& version, const char* host);

constexpr const char* kCheckForUpdatesText = "Check For Updates...";
constexpr const char* kCheckingText = "Checking...";
constexpr const char* kUpToDateText = "You have the latest version of Quarvel. Good!";

} // namespace quarvel
