# The Quran feature: the chapter list, the verse reader and the recitations.
target_include_directories(App PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(App PRIVATE
    features/quran/quran_data.h features/quran/quran_data.cpp
    features/quran/list_scroll.h features/quran/list_scroll.cpp
    features/quran/quran_screen_state.h features/quran/quran_screen_state.cpp
    features/quran/quran_detail_state.h features/quran/quran_detail_state.cpp
    features/quran/quran_audio_paths.h features/quran/quran_audio_paths.cpp
    features/quran/quran_audio_player.h features/quran/quran_audio_player.cpp
    features/quran/ball_clip_rotate_pulse.h features/quran/ball_clip_rotate_pulse.cpp
)
qt_target_qml_sources(App QML_FILES
    features/quran/QuranScreen.qml
    features/quran/QuranDetailScreen.qml
)
