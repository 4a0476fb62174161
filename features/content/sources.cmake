# The content feature: supplications, kalimas, the 99 names, Ramadan
# greetings, the book library and its PDF pages.
target_include_directories(App PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(App PRIVATE
    features/content/content_common.h features/content/content_common.cpp
    features/content/dua_screen.h features/content/dua_screen.cpp
    features/content/dua_detail_screen.h features/content/dua_detail_screen.cpp
    features/content/kalima_screen.h features/content/kalima_screen.cpp
    features/content/kalima_detail_screen.h features/content/kalima_detail_screen.cpp
    features/content/names_of_allah_screen.h features/content/names_of_allah_screen.cpp
    features/content/ramadan_wishes_screen.h features/content/ramadan_wishes_screen.cpp
    features/content/book_screen.h features/content/book_screen.cpp
    features/content/pdf_pages_view.h features/content/pdf_pages_view.cpp
)
qt_target_qml_sources(App QML_FILES
    features/content/ContentListenable.qml
    features/content/ContentCard.qml
    features/content/ContentEmptyText.qml
    features/content/DuaScreen.qml
    features/content/DuaDetailScreen.qml
    features/content/KalimaScreen.qml
    features/content/KalimaDetailScreen.qml
    features/content/NamesOfAllahScreen.qml
    features/content/RamadanWishesScreen.qml
    features/content/BookScreen.qml
    features/content/PdfThumbnail.qml
    features/content/PdfPagesView.qml
    features/content/PdfViewerScreen.qml
)
