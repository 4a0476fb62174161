# The account feature: sign-in, sign-up, verification, password reset,
# profile, profile editing and account deletion.
target_include_directories(App PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(App PRIVATE
    features/account/account_support.h features/account/account_support.cpp
    features/account/account_kit.h features/account/account_kit.cpp
    features/account/hud.h features/account/hud.cpp
    features/account/account_alerts.h features/account/account_alerts.cpp
    features/account/account_flow.h features/account/account_flow.cpp
    features/account/account_data_removal.h features/account/account_data_removal.cpp
    features/account/verification_email_cooldown.h features/account/verification_email_cooldown.cpp
    features/account/google_auth.h features/account/google_auth.cpp
    features/account/login_state.h features/account/login_state.cpp
    features/account/signup_state.h features/account/signup_state.cpp
    features/account/forgot_password_state.h features/account/forgot_password_state.cpp
    features/account/email_verification_state.h features/account/email_verification_state.cpp
    features/account/profile_entry_state.h features/account/profile_entry_state.cpp
    features/account/profile_state.h features/account/profile_state.cpp
    features/account/edit_profile_state.h features/account/edit_profile_state.cpp
)
qt_target_qml_sources(App QML_FILES
    features/account/AccountSymbol.qml
    features/account/AccountHud.qml
    features/account/AccountAlert.qml
    features/account/AccountInputBox.qml
    features/account/AccountPrimaryButton.qml
    features/account/AccountFormBody.qml
    features/account/ProfilePhoto.qml
    features/account/LoginScreen.qml
    features/account/SignupScreen.qml
    features/account/ForgotPasswordScreen.qml
    features/account/EmailVerificationScreen.qml
    features/account/ProfileEntryScreen.qml
    features/account/ProfileScreen.qml
    features/account/EditProfileScreen.qml
    features/account/PhotoLibraryDialog.qml
)
