# Identifiers of outside services. They are build settings, never literals in
# the source: pass them with -D at configure time. Empty values disable the
# feature that needs them.
set(SUMAVEL_PLACES_API_KEY "" CACHE STRING "Built-in key of the places web service")
set(SUMAVEL_REACHABILITY_HOST "dns.google" CACHE STRING
    "Host name whose lookup tells that the internet is reachable (empty: the system's connectivity state alone)")
set(SUMAVEL_STORE_SHORT_LINK "" CACHE STRING "Short link to the application's store page, shared with Ramadan wishes")
set(SUMAVEL_FEEDBACK_EMAIL "support@sumavel.app" CACHE STRING "Recipient of feedback mail")
set(SUMAVEL_STORE_PAGE "https://apps.apple.com/app/sumavel" CACHE STRING
    "HTTPS address of the application's store page (the Ramadan PDF's footer link, the update page)")
set(SUMAVEL_ENCYCLOPEDIA_BASE "https://en.wikipedia.org/wiki/" CACHE STRING
    "HTTPS address of the encyclopedia's articles, ending in /wiki/ (the Hijri calendar's holiday pages)")
if(NOT SUMAVEL_STORE_PAGE STREQUAL "" AND NOT SUMAVEL_STORE_PAGE MATCHES "^https://[!-~]+$")
    message(FATAL_ERROR "SUMAVEL_STORE_PAGE must be an ASCII https:// address without blanks")
endif()
if(NOT SUMAVEL_ENCYCLOPEDIA_BASE MATCHES "^https://[^/ ]+(/[!-~]*)?/wiki/$")
    message(FATAL_ERROR "SUMAVEL_ENCYCLOPEDIA_BASE must be an https:// address whose path ends in /wiki/")
endif()

configure_file(${CMAKE_SOURCE_DIR}/cmake/build_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/build_settings.h @ONLY)
