# The finder feature: the mosque search, its list and map, the progress
# overlay's users, the partner page and the Makkah live page.
target_include_directories(App PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(App PRIVATE
    features/finder/places_store.h features/finder/places_store.cpp
    features/finder/mosques_finder_state.h features/finder/mosques_finder_state.cpp
    features/finder/map_screen_state.h features/finder/map_screen_state.cpp
    features/finder/dorvexa_state.h features/finder/dorvexa_state.cpp
    features/finder/more_options_state.h features/finder/more_options_state.cpp
    features/finder/qibla_math.h features/finder/qibla_math.cpp
    features/finder/finder_geocoder.h features/finder/finder_geocoder.cpp
    features/finder/qibla_state.h features/finder/qibla_state.cpp
)
qt_target_qml_sources(App QML_FILES
    features/finder/MosquesFinderScreen.qml
    features/finder/PressHighlight.qml
    features/finder/MapScreen.qml
    features/finder/MakkahLiveScreen.qml
    features/finder/DorvexaScreen.qml
    features/finder/MoreOptionsScreen.qml
    features/finder/QiblaScreen.qml
)
