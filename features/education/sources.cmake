# The education feature: its home, the five pillars, the wudu and salah
# guides and the pieces they share.
target_include_directories(App PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(App PRIVATE
    features/education/education_kit.h features/education/education_kit.cpp
    features/education/education_state.h features/education/education_state.cpp
    features/education/pillars_state.h features/education/pillars_state.cpp
    features/education/wudu_state.h features/education/wudu_state.cpp
    features/education/salah_data.h features/education/salah_data.cpp
    features/education/salah_state.h features/education/salah_state.cpp
    features/education/salah_detail_state.h features/education/salah_detail_state.cpp
)
qt_target_qml_sources(App QML_FILES
    features/education/UIKitText.qml
    features/education/FixedTextView.qml
    features/education/EducationArrowButton.qml
    features/education/EducationScreen.qml
    features/education/PillarsScreen.qml
    features/education/WuduScreen.qml
    features/education/WuduDetailScreen.qml
    features/education/SalahScreen.qml
    features/education/SalahDetailScreen.qml
)
# The recited texts of the salah guide, written by scripts/make_salah_texts.py.
qt_add_resources(App "sumavel_salah_texts" PREFIX / BASE ${CMAKE_SOURCE_DIR}
    FILES ${CMAKE_SOURCE_DIR}/assets/data/salah_texts.json)
