# The settings feature: the settings page and its route map.
target_include_directories(App PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(App PRIVATE
    features/app_settings/settings_data.h features/app_settings/settings_data.cpp
    features/app_settings/settings_screen_state.h features/app_settings/settings_screen_state.cpp
    features/app_settings/settings_log.h features/app_settings/settings_log.cpp
    features/app_settings/location_settings.h features/app_settings/location_settings.cpp
    features/app_settings/place_search_client.h features/app_settings/place_search_client.cpp
    features/app_settings/place_search_state.h features/app_settings/place_search_state.cpp
    features/app_settings/theme_color_state.h features/app_settings/theme_color_state.cpp
    features/app_settings/app_settings_routes.h features/app_settings/app_settings_routes.cpp
    features/app_settings/pref_values.h features/app_settings/pref_values.cpp
    features/app_settings/url_encoding.h features/app_settings/url_encoding.cpp
    features/app_settings/popup_presenter.h features/app_settings/popup_presenter.cpp
    features/app_settings/rate_app_state.h features/app_settings/rate_app_state.cpp
    features/app_settings/app_update_manager.h features/app_settings/app_update_manager.cpp
    features/app_settings/app_update_state.h features/app_settings/app_update_state.cpp
    features/app_settings/info_screen_state.h features/app_settings/info_screen_state.cpp
    features/app_settings/web_view_screen_state.h features/app_settings/web_view_screen_state.cpp
    features/app_settings/privacy_screen_state.h features/app_settings/privacy_screen_state.cpp
)
qt_target_qml_sources(App QML_FILES
    features/app_settings/SettingsScreen.qml
    features/app_settings/SettingSwitch.qml
    features/app_settings/SettingSegmented.qml
    features/app_settings/VerseTimePopup.qml
    features/app_settings/SoundOverlay.qml
    features/app_settings/ThemeColorScreen.qml
    features/app_settings/PlaceSearchScreen.qml
    features/app_settings/InfoScreen.qml
    features/app_settings/InfoRow.qml
    features/app_settings/WebViewScreen.qml
    features/app_settings/WebToolbarButton.qml
    features/app_settings/PrivacyScreen.qml
    features/app_settings/RateAppScreen.qml
    features/app_settings/AppUpdateScreen.qml
)
