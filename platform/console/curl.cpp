/*
 * Loads libcurl at run time and looks up its functions by name; a missing one clears complete_ for
 * good.
 */
#include "console/curl.h"

#include <dlfcn.h>

Curl::Curl() : library_(dlopen("libcurl.so.4", RTLD_LAZY | RTLD_LOCAL)) {}

Curl const& Curl::Get()
{
    static Curl const curl;
    return curl;
}

Curl::Symbol Curl::Find_(char const* name)
{
    void* const address = library_ != nullptr ? dlsym(library_, name) : nullptr;
    complete_ = complete_ && address != nullptr;
    return {address};
}
