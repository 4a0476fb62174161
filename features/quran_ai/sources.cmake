# The Quran assistant: start page, chat room, history, their store, the
# model client and the assistant's kit.
target_include_directories(App PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(App PRIVATE
    features/quran_ai/chat_types.h features/quran_ai/chat_types.cpp
    features/quran_ai/chat_manager.h features/quran_ai/chat_manager.cpp
    features/quran_ai/gemini_manager.h features/quran_ai/gemini_manager.cpp
    features/quran_ai/quran_ai_kit.h features/quran_ai/quran_ai_kit.cpp
    features/quran_ai/chat_rows_model.h features/quran_ai/chat_rows_model.cpp
    features/quran_ai/typewriter_state.h features/quran_ai/typewriter_state.cpp
    features/quran_ai/chat_room_state.h features/quran_ai/chat_room_state.cpp
    features/quran_ai/quran_ai_screen_state.h features/quran_ai/quran_ai_screen_state.cpp
    features/quran_ai/history_state.h features/quran_ai/history_state.cpp
)
qt_target_qml_sources(App QML_FILES
    features/quran_ai/QuranAIScreen.qml
    features/quran_ai/ChatRoomScreen.qml
    features/quran_ai/HistoryScreen.qml
    features/quran_ai/QuranAIHudBox.qml
    features/quran_ai/QuranAIToast.qml
    features/quran_ai/QuranAINavigationView.qml
    features/quran_ai/QuranAIKeyboardToolbar.qml
    features/quran_ai/QuranAISystemButton.qml
    features/quran_ai/QuranAIActivityIndicator.qml
)
# The suggested questions, reached as :/assets/data/Questions.json.
qt_add_resources(App "sumavel_questions" PREFIX / BASE ${CMAKE_SOURCE_DIR}
    FILES ${CMAKE_SOURCE_DIR}/assets/data/Questions.json)
