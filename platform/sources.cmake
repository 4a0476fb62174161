# Headers of QML types are included by file name from the generated registration.
target_include_directories(App PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/desktop)
target_sources(App PRIVATE
    platform/platform_slot.h
    platform/clock.h platform/clock.cpp
    platform/timer_source.h platform/timer_source.cpp
    platform/host_channels.h platform/host_channels.cpp
    platform/desktop/desktop_host_channels.h platform/desktop/desktop_host_channels.cpp
    platform/location_provider.h platform/location_provider.cpp
    platform/desktop/gazetteer.h platform/desktop/gazetteer.cpp
    platform/desktop/gazetteer_index.h platform/desktop/gazetteer_index.cpp
    platform/http_client.h platform/http_client.cpp
    platform/local_notifications.h platform/local_notifications.cpp
    platform/notification_banner_state.h platform/notification_banner_state.cpp
    platform/app_directories.h platform/app_directories.cpp
    platform/disk_cache.h platform/disk_cache.cpp
    platform/app_lifecycle.h platform/app_lifecycle.cpp
    platform/external_links.h platform/external_links.cpp
    platform/address_settings.h platform/address_settings.cpp
    platform/platform_views.h platform/platform_views.cpp
    platform/web_view.h platform/web_view.cpp
    platform/web_page_channel.h platform/web_page_channel.cpp
    platform/desktop/process_web_page.h platform/desktop/process_web_page.cpp
    platform/desktop/tile_map_layout.h platform/desktop/tile_map_layout.cpp
    platform/desktop/tile_map_state.h platform/desktop/tile_map_state.cpp
    platform/remote_config_source.h platform/remote_config_source.cpp
    platform/analytics_sink.h platform/analytics_sink.cpp
    platform/audio_player.h platform/audio_player.cpp
    platform/plugin_module.h platform/plugin_module.cpp
    platform/media_backend.h
    platform/app_info.h platform/app_info.cpp
    platform/identity_provider.h platform/identity_provider.cpp
    platform/cached_network_factory.h platform/cached_network_factory.cpp
    platform/clipboard.h platform/clipboard.cpp
    platform/haptics.h platform/haptics.cpp
    platform/cloud/cloud_backend.h platform/cloud/cloud_backend.cpp
    platform/cloud/cloud_value.h platform/cloud/cloud_value.cpp
    platform/cloud/cloud_auth.h
    platform/cloud/cloud_documents.h platform/cloud/cloud_documents.cpp
    platform/cloud/cloud_files.h platform/cloud/cloud_files.cpp
    platform/cloud/cloud.h platform/cloud/cloud.cpp
    platform/cloud/cloud_access_rules.h platform/cloud/cloud_access_rules.cpp
    platform/cloud/idp_token.h platform/cloud/idp_token.cpp
    platform/cloud/constant_time.h
    platform/cloud/embedded_cloud_auth.h platform/cloud/embedded_cloud_auth.cpp
    platform/cloud/embedded_cloud_documents.h platform/cloud/embedded_cloud_documents.cpp
    platform/cloud/embedded_cloud_files.h platform/cloud/embedded_cloud_files.cpp
    platform/cloud/rest_cloud_auth.h platform/cloud/rest_cloud_auth.cpp
    platform/cloud/rest_cloud_documents.h platform/cloud/rest_cloud_documents.cpp
    platform/cloud/rest_cloud_files.h platform/cloud/rest_cloud_files.cpp
)
qt_target_qml_sources(App QML_FILES
    platform/NotificationBanner.qml
    platform/desktop/TileMapView.qml
)
# Desktop notifications go to the notification server over D-Bus.
find_package(Qt6 REQUIRED COMPONENTS DBus)
target_link_libraries(App PRIVATE Qt6::DBus)
# Qt Multimedia (the audio player's and the camera check's) is a module that
# App loads at its first sound: it brings PulseAudio, libsndfile and their
# codecs, which every start would otherwise load. It is built beside App,
# where PluginModule looks for it, with everything that links App.
add_library(SumavelMedia MODULE platform/media/media_module.cpp platform/media_backend.h)
target_include_directories(SumavelMedia PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(SumavelMedia PRIVATE Qt6::Core Qt6::Multimedia)
sumavel_warnings(SumavelMedia)
add_dependencies(App SumavelMedia)
target_compile_definitions(App PRIVATE SUMAVEL_MEDIA_MODULE_FILE="$<TARGET_FILE_NAME:SumavelMedia>")
