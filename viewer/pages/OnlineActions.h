// The two page buttons that talk to the maker's web server: the Tools page's
// validation "Submit" and the About page's "Check For Updates...".
#pragma once
#include "net/NetUi.h"
