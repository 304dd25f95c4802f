// Orvane's identity: name, version and the maker's web addresses.
#pragma once

namespace orvane {

constexpr const char* kProductName = "Orvane";
constexpr int kVersionMajor = 0;
constexpr int kVersionMinor = 4;
constexpr int kVersionPatch = 4;

// The maker's site; every link goes through its redirect page.
constexpr const char* kMakerHost = "www.halvern-works.example";
constexpr const char* kNoticeLine = "(C) 2009-2011 Halvern Works. All rights reserved.";
constexpr const char* kTributeLine = "Dedicated to everyone who keeps an old graphics card alive.";
constexpr const char* kAboutDescription = "Simple GPU monitoring utility.";

}  // namespace orvane
