# Headers of QML types are included by file name from the generated registration.
target_include_directories(App PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(App PRIVATE
    app/app_main.h app/app_main.cpp
    app/app_root.h app/app_root.cpp
    app/app_route_table.cpp
)
qt_target_qml_sources(App QML_FILES
    app/SumavelApp.qml
)
