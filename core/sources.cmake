# Headers of QML types are included by file name from the generated registration.
target_include_directories(App PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(App PRIVATE
    core/counter_notifier.h
    core/ordered_json.h core/ordered_json.cpp
    core/prefs.h core/prefs.cpp
    core/app_colors.h core/app_colors.cpp
    core/l10n.h core/l10n.cpp
    core/pray_time/prayer_day.h core/pray_time/pray_time.h core/pray_time/pray_time.cpp
    core/prayer_settings.h core/prayer_settings.cpp
    core/location_service.h core/location_service.cpp
    core/hijri_calendar.h core/hijri_calendar.cpp
)
target_sources(App PRIVATE
    core/app_database.h core/app_database.cpp
    core/device.h core/device.cpp
    core/quran_ai_switch.h core/quran_ai_switch.cpp
)
target_sources(App PRIVATE
    core/remote_config_service.h core/remote_config_service.cpp
    core/network_guard.h core/network_guard.cpp
)
qt_target_qml_sources(App QML_FILES
    core/NoInternetNotice.qml
)
