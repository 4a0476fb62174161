# Headers of QML types are included by file name from the generated registration.
target_include_directories(App PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(App PRIVATE
    screens/screen_pages.h screens/screen_pages.cpp
    screens/splash_state.h screens/splash_state.cpp
    screens/intro_state.h screens/intro_state.cpp
    screens/home_shell_state.h screens/home_shell_state.cpp
)
qt_target_qml_sources(App QML_FILES
    screens/SplashScreen.qml
    screens/IntroScreen.qml
    screens/HomeShell.qml
)
