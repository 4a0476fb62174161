# Headers of QML types are included by file name from the generated registration.
target_include_directories(App PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(App PRIVATE
    features/prayer/prayer_calc.h features/prayer/prayer_calc.cpp
    features/prayer/next_prayer.h features/prayer/next_prayer.cpp
    features/prayer/prayer_timings_state.h features/prayer/prayer_timings_state.cpp
    features/prayer/pdf_writer.h features/prayer/pdf_writer.cpp
    features/prayer/ramadan_pdf.h features/prayer/ramadan_pdf.cpp
    features/prayer/monthly_prayer_timings_screen.h features/prayer/monthly_prayer_timings_screen.cpp
    features/prayer/ramadan_timings_screen.h features/prayer/ramadan_timings_screen.cpp
    features/prayer/ramadan_countdown_screen.h features/prayer/ramadan_countdown_screen.cpp
    features/prayer/hp_calendar_view.h features/prayer/hp_calendar_view.cpp
    features/prayer/islamic_calendar_screen.h features/prayer/islamic_calendar_screen.cpp
)
qt_target_qml_sources(App QML_FILES
    features/prayer/PrayerTimingsScreen.qml
    features/prayer/MonthlyPrayerTimingsScreen.qml
    features/prayer/RamadanTimingsScreen.qml
    features/prayer/RamadanCountdownScreen.qml
    features/prayer/HPCalendarView.qml
    features/prayer/IslamicCalendarScreen.qml
)
