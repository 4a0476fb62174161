# Headers of QML types are included by file name from the generated registration.
target_include_directories(App PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(App PRIVATE
    features/prayer/prayer_calc.h features/prayer/prayer_calc.cpp
    features/prayer/next_prayer.h features/prayer/next_prayer.cpp
    features/prayer/prayer_timings_state.h features/prayer/prayer_timings_state.cpp
)
qt_target_qml_sources(App QML_FILES
    features/prayer/PrayerTimingsScreen.qml
)
