# Identifiers of outside services. They are build settings, never literals in
# the source: pass them with -D at configure time. Empty values disable the
# feature that needs them.
set(SUMAVEL_PLACES_API_KEY "" CACHE STRING "Built-in key of the places web service")
set(SUMAVEL_REACHABILITY_HOST "dns.google" CACHE STRING
    "Host name whose lookup tells that the internet is reachable (empty: the system's connectivity state alone)")
set(SUMAVEL_STORE_SHORT_LINK "" CACHE STRING "Short link to the application's store page, shared with Ramadan wishes")
set(SUMAVEL_BUILD_NUMBER "1" CACHE STRING "Build number reported with the application's version")
set(SUMAVEL_BUNDLE_ID "app.sumavel.Sumavel" CACHE STRING "The application's package identifier")
set(SUMAVEL_PLACES_NEW_BASE_URL "" CACHE STRING
    "Base address (scheme and host) of the newer places interface, e.g. https://places.example.com (empty: place search is off)")
set(SUMAVEL_PLACES_CLASSIC_BASE_URL "" CACHE STRING
    "Base address (scheme and host) of the classic places JSON interface, e.g. https://maps.example.com (empty: not used)")
set(SUMAVEL_FEEDBACK_EMAIL "support@sumavel.app" CACHE STRING "Recipient of feedback mail")

configure_file(${CMAKE_SOURCE_DIR}/cmake/build_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/build_settings.h @ONLY)
