# Headers of QML types are included by file name from the generated registration.
target_include_directories(App PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(App PRIVATE
    features/tools/tools_startup.h features/tools/tools_startup.cpp
)
