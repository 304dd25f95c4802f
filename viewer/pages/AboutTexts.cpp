#include "pages/AboutTexts.h"

#include <cstdio>

#include "ViewerSettings.h"
#include "quarvel_pages_ids.h"

namespace quarvel {

namespace {
const char kProgrammer[] = "Tamsin Rook";
const char kLogoDesigner[] = "Ilse Varga";
const char kContact[] = "quarvel@halvern-works.example";
} // namespace

const AboutButton kAboutButtons[] = {
    {IDC_ABOUTPAGE_HOME_BUTTON, "http://www.halvern-works.example/quarvel/"},
    {IDC_ABOUTPAGE_MAKER_BUTTON, "http://www.halvern-works.example/"},
    {IDC_ABOUTPAGE_ENGINE_BUTTON, "http://www.halvern-works.example/pelicor/"},
    {IDC_ABOUTPAGE_MONITOR_BUTTON, "http://www.halvern-works.example/orvane/"},
    {IDC_ABOUTPAGE_SPONSOR_BUTTON, "http://www.halvern-works.example/sponsors/"},
};
const size_t kAboutButtonCount = sizeof kAboutButtons / sizeof kAboutButtons[0];

const char* aboutButtonUrl(int id)
{
    for (size_t i = 0; i < kAboutButtonCount; ++i)
        if (kAboutButtons[i].id == id)
            return kAboutButtons[i].url;
    return nullptr;
}

void formatAboutText(char* out, size_t size)
{
    snprintf(out, size,
             "%s v%d.%d.%d\n\r"
             "\n\r"
             "Dev Team:\n\r"
             "- Programmer: %s\n\r"
             "- Logo Design: %s\n\r"
             "\n\r"
             "Contact: %s\n\r"
             "\n\r"
             "%s uses Pelicor Engine for graphics hardware analysis.",
             kProductName, kVersionMajor, kVersionMinor, kVersionPatch, kProgrammer, kLogoDesigner, kContact,
             kProductName);
}

} // namespace quarvel
