# Headers of QML types are included by file name from the generated registration.
target_include_directories(App PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(App PRIVATE
    core/counter_notifier.h
    core/ordered_json.h core/ordered_json.cpp
    core/prefs.h core/prefs.cpp
    core/app_colors.h core/app_colors.cpp
    core/l10n.h core/l10n.cpp
    core/app_fonts.h core/app_fonts.cpp
    core/prayer_settings.h core/prayer_settings.cpp
    core/location_service.h core/location_service.cpp
)
