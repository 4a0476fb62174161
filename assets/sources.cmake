# Raster images are rendered at build time from our own SVG drawings.
add_executable(svg_render assets/tools/svg_render.cpp)
target_link_libraries(svg_render PRIVATE Qt6::Gui Qt6::Svg)
set_target_properties(svg_render PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

# sumavel_render_png(<svg under assets/svg> <png path under assets/> <width> <height>)
# Renders into the build tree and adds the PNG to App's resources at :/assets/<png path>.
function(sumavel_render_png svg png width height)
    set(out ${CMAKE_BINARY_DIR}/rendered/${png})
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/rendered/images
        COMMAND svg_render ${CMAKE_SOURCE_DIR}/assets/svg/${svg} ${out} ${width} ${height}
        DEPENDS svg_render ${CMAKE_SOURCE_DIR}/assets/svg/${svg}
        COMMENT "Rendering ${png}")
    set_source_files_properties(${out} PROPERTIES QT_RESOURCE_ALIAS assets/${png} GENERATED TRUE)
    set_property(GLOBAL APPEND PROPERTY SUMAVEL_RENDERED_PNGS ${out})
endfunction()

sumavel_render_png(splash_logo.svg images/splash_logo.png 720 720)

get_property(_rendered GLOBAL PROPERTY SUMAVEL_RENDERED_PNGS)
qt_add_resources(App "sumavel_rendered" PREFIX / FILES ${_rendered})

# Assets shipped as they are, reached as :/assets/...
file(GLOB _l10n_tables CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/l10n/*.json)
if(_l10n_tables)
    qt_add_resources(App "sumavel_l10n" PREFIX / BASE ${CMAKE_SOURCE_DIR} FILES ${_l10n_tables})
endif()

# The offline gazetteer of the desktop reverse geocoder (see assets/README.md).
qt_add_resources(App "sumavel_geo" PREFIX / BASE ${CMAKE_SOURCE_DIR} FILES assets/geo/cities.bin)
# The content database and the English translation of each chapter, built by
# scripts/build_content_db.py and committed. Kept as ordinary (compressed)
# resources: :/assets/data/nuravel.sqlite3 and :/assets/quran/en_translation_<n>.json.
file(GLOB _quran_translations CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/quran/en_translation_*.json)
qt_add_resources(App "sumavel_content" PREFIX / BASE ${CMAKE_SOURCE_DIR}
    FILES ${CMAKE_SOURCE_DIR}/assets/data/nuravel.sqlite3 ${_quran_translations})
