# Headers of QML types are included by file name from the generated registration.
target_include_directories(App PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(App PRIVATE
    screens/dashboard/dashboard_state.h screens/dashboard/dashboard_state.cpp
    screens/dashboard/promo_image_cache.h screens/dashboard/promo_image_cache.cpp
    screens/dashboard/promo_popup_state.h screens/dashboard/promo_popup_state.cpp
)
qt_target_qml_sources(App QML_FILES
    screens/dashboard/DashboardScreen.qml
    screens/dashboard/RamadanModeHeader.qml
    screens/dashboard/DashboardBannerCell.qml
    screens/dashboard/DisplayModeDialog.qml
    screens/dashboard/PromoPopup.qml
    screens/dashboard/OfferPopup.qml
)
