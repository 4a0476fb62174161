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
# The mosque finder's services: the places search, the two map applications
# that give directions (their path "/maps" is added by the app), the partner
# page and the map tiles (XYZ templates with {z}, {x} and {y}; empty: the map
# draws a plain grid).
set(SUMAVEL_PLACES_BASE_URL "https://maps.googleapis.com" CACHE STRING "Base address of the places web service")
set(SUMAVEL_APPLE_MAPS_URL "https://maps.apple.com" CACHE STRING "Base address of the Apple map application's directions")
set(SUMAVEL_GOOGLE_MAPS_URL "https://maps.google.com" CACHE STRING "Base address of the Google map application's directions")
set(SUMAVEL_PARTNER_URL "" CACHE STRING "HTTPS address of the partner page (Live Score)")
set(SUMAVEL_TILES_STANDARD "" CACHE STRING "Tile address template of the standard map")
set(SUMAVEL_TILES_SATELLITE "" CACHE STRING "Tile address template of the satellite map")
set(SUMAVEL_TILES_HYBRID "" CACHE STRING "Tile address template of the hybrid map")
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
# Accounts: the Google sign-in client id (the audience of Google ID tokens)
# and the scheme and host of the terms and privacy pages.
set(SUMAVEL_GOOGLE_CLIENT_ID "sumavel-desktop.apps.googleusercontent.com" CACHE STRING "Google sign-in OAuth client id")
set(SUMAVEL_LEGAL_BASE_URL "https://sumavel.app" CACHE STRING "Scheme and host of the terms and privacy pages")
# The web search the zakat form opens for metal prices ("/search?q=..." is added).
set(SUMAVEL_WEB_SEARCH_URL "https://www.google.com" CACHE STRING "Base address of the web search page (zakat price search)")
# The book library's file host (scheme and host, e.g. https://files.example.com)
# and the file identifiers of its 14 books: English 0 to 10, then Urdu 0 to 2,
# separated by commas. Empty: choosing a book says "Invalid URL.".
set(SUMAVEL_BOOKS_HOST "" CACHE STRING "Base address of the book library's file host")
set(SUMAVEL_BOOK_FILE_IDS "" CACHE STRING "File identifiers of the 14 library books, comma-separated")

# The store, the maker's pages and the privacy policy (the information page,
# the rating and update pop-ups). Social pages come as pairs: the network
# application's link and the web address of the same page, opened when the
# application is not there.
set(SUMAVEL_STORE_LOOKUP_URL "https://itunes.apple.com" CACHE STRING
    "Base address of the store's lookup service (GET /lookup?bundleId=...)")
set(SUMAVEL_STORE_REVIEW_PAGE "https://apps.apple.com/app/sumavel?action=write-review" CACHE STRING
    "Address of the application's write-review page in the store")
set(SUMAVEL_DEVELOPER_PAGE "https://apps.apple.com/developer/sumavel" CACHE STRING
    "Address of the maker's developer page in the store")
set(SUMAVEL_ABOUT_US_URL "https://sumavel.app/about" CACHE STRING "Address of the maker's about-us page")
set(SUMAVEL_FACEBOOK_APP_LINK "fb://profile/sumavel" CACHE STRING "Facebook application link to the maker's page")
set(SUMAVEL_FACEBOOK_URL "https://www.facebook.com/sumavel" CACHE STRING "Web address of the maker's Facebook page")
set(SUMAVEL_INSTAGRAM_APP_LINK "instagram://user?username=sumavel" CACHE STRING
    "Instagram application link to the maker's account")
set(SUMAVEL_INSTAGRAM_URL "https://www.instagram.com/sumavel" CACHE STRING "Web address of the maker's Instagram account")
set(SUMAVEL_TWITTER_APP_LINK "twitter://user?screen_name=sumavel" CACHE STRING
    "Twitter application link to the maker's account")
set(SUMAVEL_TWITTER_URL "https://twitter.com/sumavel" CACHE STRING "Web address of the maker's Twitter account")
set(SUMAVEL_PRIVACY_URL "https://sumavel.app/apps/apple/velquor/privacy.html" CACHE STRING
    "HTTPS address of the privacy policy")

# The Quran assistant's text-generation proxy: its base address (https, or
# http to 127.0.0.1 only; empty: no request is sent) and its bearer token
# (48 lowercase hexadecimal characters). Neither is ever committed.
set(SUMAVEL_ASSISTANT_URL "" CACHE STRING "Base address of the assistant's text-generation proxy")
set(SUMAVEL_ASSISTANT_TOKEN "" CACHE STRING "Bearer token of the assistant's text-generation proxy")

# Written last, once every setting above has its value.
configure_file(${CMAKE_SOURCE_DIR}/cmake/build_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/build_settings.h @ONLY)
