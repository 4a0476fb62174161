# Headers of QML types are included by file name from the generated registration.
target_include_directories(App PRIVATE ${CMAKE_CURRENT_LIST_DIR})
qt_target_qml_sources(App QML_FILES
    screens/SplashScreen.qml
    screens/HomeShell.qml
)
