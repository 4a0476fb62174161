# The alarm feature: the alarm store, list, editor and tone list.
target_include_directories(App PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(App PRIVATE
    features/alarm/alarm_record.h features/alarm/alarm_record.cpp
    features/alarm/alarm_store.h features/alarm/alarm_store.cpp
    features/alarm/alarm_routes.h features/alarm/alarm_routes.cpp
    features/alarm/alarm_screen_state.h features/alarm/alarm_screen_state.cpp
    features/alarm/alarm_swipe_state.h features/alarm/alarm_swipe_state.cpp
    features/alarm/alarm_add_screen_state.h features/alarm/alarm_add_screen_state.cpp
    features/alarm/sound_list_screen_state.h features/alarm/sound_list_screen_state.cpp
)
qt_target_qml_sources(App QML_FILES
    features/alarm/AlarmScreen.qml
    features/alarm/AlarmCell.qml
    features/alarm/AlarmAddScreen.qml
    features/alarm/SoundListScreen.qml
)
