# Identifiers of outside services. They are build settings, never literals in
# the source: pass them with -D at configure time. Empty values disable the
# feature that needs them.
set(SUMAVEL_PLACES_API_KEY "" CACHE STRING "Built-in key of the places web service")
set(SUMAVEL_REACHABILITY_HOST "dns.google" CACHE STRING
    "Host name whose lookup tells that the internet is reachable (empty: the system's connectivity state alone)")
set(SUMAVEL_STORE_SHORT_LINK "" CACHE STRING "Short link to the application's store page, shared with Ramadan wishes")
set(SUMAVEL_FEEDBACK_EMAIL "support@sumavel.app" CACHE STRING "Recipient of feedback mail")

configure_file(${CMAKE_SOURCE_DIR}/cmake/build_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/build_settings.h @ONLY)
