# Headers of QML types are included by file name from the generated registration.
target_include_directories(App PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(App PRIVATE
    features/tools/tools_startup.h features/tools/tools_startup.cpp
    features/tools/tools_routes.h features/tools/tools_routes.cpp
    features/quran/quran_routes.h features/quran/quran_routes.cpp
    features/quran_ai/quran_ai_routes.h features/quran_ai/quran_ai_routes.cpp
    features/finder/finder_routes.h features/finder/finder_routes.cpp
    features/content/content_routes.h features/content/content_routes.cpp
    features/education/education_routes.h features/education/education_routes.cpp
    features/account/account_routes.h features/account/account_routes.cpp
    features/account/account_payloads.h features/account/account_payloads.cpp
)
