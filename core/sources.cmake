# Headers of QML types are included by file name from the generated registration.
target_include_directories(App PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(App PRIVATE
    core/counter_notifier.h
    core/value_notifier.h
    core/prefs.h core/prefs.cpp
    core/app_colors.h core/app_colors.cpp
    core/l10n.h core/l10n.cpp
    core/localized.h core/localized.cpp
    core/pray_time/pray_time.h core/pray_time/pray_time.cpp
    core/app_fonts.h core/app_fonts.cpp
    core/prayer_settings.h core/prayer_settings.cpp
    core/location_service.h core/location_service.cpp
    core/hijri_calendar.h core/hijri_calendar.cpp
)
target_sources(App PRIVATE
    core/app_database.h core/app_database.cpp
    core/device.h core/device.cpp
    core/device_info.h core/device_info.cpp
    core/pdf_renderer.h core/pdf_renderer.cpp
    core/feedback_mail.h core/feedback_mail.cpp
    core/quran_ai_switch.h core/quran_ai_switch.cpp
)
target_sources(App PRIVATE
    core/remote_config_service.h core/remote_config_service.cpp
    core/network_guard.h core/network_guard.cpp
    core/window_overlay.h core/window_overlay.cpp
    core/progress_hud.h core/progress_hud.cpp
)
qt_target_qml_sources(App QML_FILES
    core/NoInternetNotice.qml
)

# The shared UI kit: colours, fonts, the image catalogue, effects, navigation
# results and the state of the animated controls (C++), and its components
# (QML, core/ui/).
target_sources(App PRIVATE
    core/app_font.h core/app_font.cpp
    core/app_image.h core/app_image.cpp core/app_image_data.h
    core/ui_effects.h core/ui_effects.cpp
    core/screen_result.h core/screen_result.cpp
    core/page_memory.h core/page_memory.cpp
    core/screen_insets.h
    core/qml_signals.h core/qml_signals.cpp
    core/large_title_state.h
    core/sheet_state.h core/sheet_state.cpp
    core/segmented_control_state.h core/segmented_control_state.cpp
    core/smooth_rotation_state.h core/smooth_rotation_state.cpp
    core/no_bounce_scroll_behavior.h core/no_bounce_scroll_behavior.cpp
    core/readable_texts.h core/readable_texts.cpp
    core/keyboard_navigation.h core/keyboard_navigation.cpp
)
set_source_files_properties(core/ui/Sheets.qml
    PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
qt_target_qml_sources(App QML_FILES
    core/ui/Sheets.qml
    core/ui/AppImage.qml
    core/ui/AppBarButton.qml
    core/ui/FocusRing.qml
    core/ui/AppScaffold.qml
    core/ui/PresentedScreen.qml
    core/ui/OverlayTransition.qml
    core/ui/RoundedClip.qml
    core/ui/RoundedTopMask.qml
    core/ui/OverlayDialog.qml
    core/ui/BlurredBackdrop.qml
    core/ui/ProgressHud.qml
    core/ui/HudBox.qml
    core/ui/AppWebView.qml
    core/ui/RetryPanel.qml
    core/ui/FluidSegmentedControl.qml
    core/ui/SmoothRotation.qml
    core/ui/WhiteSheetAction.qml
    core/ui/ActionSheet.qml
    core/ui/SimpleAlert.qml
    core/ui/AlertBox.qml
)

# The route kit: route values, route maps, argument records and the
# registry that builds, opens and presents the page of a route.
target_include_directories(App PRIVATE ${CMAKE_CURRENT_LIST_DIR}/navigation)
target_sources(App PRIVATE
    core/navigation/app_route.h core/navigation/app_route.cpp
    core/navigation/route_args.h core/navigation/route_args.cpp
    core/navigation/route_map.h core/navigation/route_map.cpp
    core/navigation/app_routes.h core/navigation/app_routes.cpp
    core/navigation/navigator.h core/navigation/navigator.cpp
    core/navigation/app_orientation.h core/navigation/app_orientation.cpp
)
qt_target_qml_sources(App QML_FILES
    core/navigation/PlaceholderScreen.qml
)
