#pragma once

#include <curl/curl.h>

// The functions of libcurl, which is loaded on first use and then stays. It brings some thirty
// libraries with it, which a host without a cloud need neither wait for nor keep in memory.
class Curl {
    // Becomes a pointer to whatever function it initialises.
    struct Symbol {
        template <class Function>
        operator Function*() const
        {
            return reinterpret_cast<Function*>(address);
        }

        void* address;
    };

    Curl();
    Symbol Find_(char const* name);

    void* const library_;
    bool complete_ = true;

public:
    static Curl const& Get();

    bool Initialized() const { return complete_; } // if not, none of the functions may be called

    decltype(&curl_easy_cleanup) const easy_cleanup = Find_("curl_easy_cleanup");
    decltype(&curl_easy_getinfo) const easy_getinfo = Find_("curl_easy_getinfo");
    decltype(&curl_easy_init) const easy_init = Find_("curl_easy_init");
    decltype(&curl_easy_setopt) const easy_setopt = Find_("curl_easy_setopt");
    decltype(&curl_easy_strerror) const easy_strerror = Find_("curl_easy_strerror");
    decltype(&curl_free) const free = Find_("curl_free");
    decltype(&curl_global_init) const global_init = Find_("curl_global_init");
    decltype(&curl_multi_add_handle) const multi_add_handle = Find_("curl_multi_add_handle");
    decltype(&curl_multi_cleanup) const multi_cleanup = Find_("curl_multi_cleanup");
    decltype(&curl_multi_fdset) const multi_fdset = Find_("curl_multi_fdset");
    decltype(&curl_multi_info_read) const multi_info_read = Find_("curl_multi_info_read");
    decltype(&curl_multi_init) const multi_init = Find_("curl_multi_init");
    decltype(&curl_multi_perform) const multi_perform = Find_("curl_multi_perform");
    decltype(&curl_multi_remove_handle) const multi_remove_handle =
        Find_("curl_multi_remove_handle");
    decltype(&curl_multi_timeout) const multi_timeout = Find_("curl_multi_timeout");
    decltype(&curl_slist_append) const slist_append = Find_("curl_slist_append");
    decltype(&curl_slist_free_all) const slist_free_all = Find_("curl_slist_free_all");
    decltype(&curl_url) const url = Find_("curl_url");
    decltype(&curl_url_cleanup) const url_cleanup = Find_("curl_url_cleanup");
    decltype(&curl_url_get) const url_get = Find_("curl_url_get");
    decltype(&curl_url_set) const url_set = Find_("curl_url_set");
};
