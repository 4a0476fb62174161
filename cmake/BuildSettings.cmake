# Identifiers of outside services. They are build settings, never literals in
# the source: pass them with -D at configure time. Empty values disable the
# feature that needs them.
set(SUMAVEL_PLACES_API_KEY "" CACHE STRING "Built-in key of the places web service")
set(SUMAVEL_REACHABILITY_HOST "dns.google" CACHE STRING
    "Host name whose lookup tells that the internet is reachable (empty: the system's connectivity state alone)")
set(SUMAVEL_STORE_SHORT_LINK "" CACHE STRING "Short link to the application's store page, shared with Ramadan wishes")
set(SUMAVEL_FEEDBACK_EMAIL "support@sumavel.app" CACHE STRING "Recipient of feedback mail")
# The hosted cloud backend. When all six are set the app speaks its REST
# protocols; otherwise it keeps accounts, documents and files in an embedded
# file under the data directory. The hosted service's addresses are
# https://identitytoolkit.googleapis.com/v1 (tokens are refreshed at the same
# address with securetoken.googleapis.com as host), https://firestore.googleapis.com/v1
# and https://firebasestorage.googleapis.com/v0.
set(SUMAVEL_CLOUD_PROJECT "" CACHE STRING "Project id of the hosted cloud backend")
set(SUMAVEL_CLOUD_API_KEY "" CACHE STRING "API key of the hosted cloud backend")
set(SUMAVEL_STORAGE_BUCKET "" CACHE STRING "File bucket of the hosted cloud backend")
set(SUMAVEL_CLOUD_AUTH_URL "" CACHE STRING "Base address of the hosted accounts service (Identity Toolkit v1)")
set(SUMAVEL_CLOUD_FIRESTORE_URL "" CACHE STRING "Base address of the hosted document service (Firestore v1)")
set(SUMAVEL_CLOUD_STORAGE_URL "" CACHE STRING "Base address of the hosted file service (Storage v0)")

configure_file(${CMAKE_SOURCE_DIR}/cmake/build_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/build_settings.h @ONLY)
