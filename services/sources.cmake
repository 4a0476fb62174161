# Headers of QML types are included by file name from the generated registration.
target_include_directories(App PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(App PRIVATE
    services/shortcut_service.h services/shortcut_service.cpp
    services/legacy_migration.h services/legacy_migration.cpp
    services/widget_bridge.h services/widget_bridge.cpp
    services/compass_service.h services/compass_service.cpp
    services/maps_key_service.h services/maps_key_service.cpp
    services/fir_analytics.h services/fir_analytics.cpp
    services/notification_tap.h services/notification_tap.cpp
    services/notification_service.h services/notification_service.cpp
    services/pending_route.h services/pending_route.cpp
    services/user_session.h services/user_session.cpp
    services/sync_service.h services/sync_service.cpp
    services/tasbih_model.h services/tasbih_model.cpp
    services/tasbih_manager.h services/tasbih_manager.cpp
    services/write_queue.h services/write_queue.cpp
    services/quran_favorites_manager.h services/quran_favorites_manager.cpp
)
