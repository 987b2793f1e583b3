// The file name extensions of the module formats we play, with their dots:
// registration ties each of them to our classes, and the player knows a module
// by them. ANSI, as the registration writes them.
#pragma once

// Walked in this order by registration and unregistration.
constexpr const char* kModuleExtensions[] = {".it", ".xm", ".s3m", ".mod"};
