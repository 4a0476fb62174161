# The tasbih and zakat tools: their shared kit (swipe-to-delete rows, the
# theme toolbar, the overlay, alerts, colours) and the tasbih screens.
target_include_directories(App PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/tasbih)
target_sources(App PRIVATE
    features/tools/tools_kit.h features/tools/tools_kit.cpp
    features/tools/tools_hud.h features/tools/tools_hud.cpp
    features/tools/tools_alert.h features/tools/tools_alert.cpp
    features/tools/swipe_to_delete_state.h features/tools/swipe_to_delete_state.cpp
)
qt_target_qml_sources(App QML_FILES
    features/tools/ToolsHudBox.qml
    features/tools/ToolsAlert.qml
    features/tools/ThemeToolbar.qml
    features/tools/SwipeToDelete.qml
)
target_sources(App PRIVATE
    features/tools/tasbih/tasbih_screen_state.h features/tools/tasbih/tasbih_screen_state.cpp
    features/tools/tasbih/add_tasbih_state.h features/tools/tasbih/add_tasbih_state.cpp
    features/tools/tasbih/damped_spring.h features/tools/tasbih/damped_spring.cpp
    features/tools/tasbih/frame_clock.h
    features/tools/tasbih/bead_string.h features/tools/tasbih/bead_string.cpp
    features/tools/tasbih/tasbih_counter_state.h features/tools/tasbih/tasbih_counter_state.cpp
    features/tools/tasbih/tasbih_counter.h features/tools/tasbih/tasbih_counter.cpp
    features/tools/tasbih/tasbih_count_state.h features/tools/tasbih/tasbih_count_state.cpp
)
qt_target_qml_sources(App QML_FILES
    features/tools/tasbih/TasbihScreen.qml
    features/tools/tasbih/AddTasbihScreen.qml
    features/tools/tasbih/TasbihCountScreen.qml
    features/tools/tasbih/ToolsCardButton.qml
)
target_include_directories(App PRIVATE ${CMAKE_CURRENT_LIST_DIR}/zakat)
target_sources(App PRIVATE
    features/tools/zakat/zakat_format.h features/tools/zakat/zakat_format.cpp
    features/tools/zakat/zakat_db.h features/tools/zakat/zakat_db.cpp
    features/tools/zakat/add_zakat_state.h features/tools/zakat/add_zakat_state.cpp
    features/tools/zakat/zakat_card_background.h features/tools/zakat/zakat_card_background.cpp
    features/tools/zakat/zakat_calculator_state.h features/tools/zakat/zakat_calculator_state.cpp
)
qt_target_qml_sources(App QML_FILES
    features/tools/zakat/ZakatCalculatorScreen.qml
    features/tools/zakat/AddZakatScreen.qml
)
